// Number text in both directions: the general format, the PRINT formats and the
// number scanner.
#include "values/number_format.hpp"
#include "values/runtime_error.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace basalt;

// At most precision significant digits are written. The output moves to an exponent form with no
// plus sign or padding below 0.0001, or when the integer part needs more digits than that:
// 1234567890 at 9 digits becomes 1.23456789E9, and 999999999.5 rounds up to ten digits and so
// becomes 1E9.
TEST(GeneralFormat, MatchesTheLanguage)
{
    struct Case {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {100, 9, "100"},           {1.0 / 3, 9, "0.333333333"}, {0.0001, 9, "0.0001"},
        {0.00001, 9, "1E-5"},      {1e10, 9, "1E10"},           {123456789012.0, 9, "1.23456789E11"},
        {2.5, 9, "2.5"},           {-0.5, 9, "-0.5"},           {0, 9, "0"},
        {123456789, 9, "123456789"}, {1234567890, 9, "1.23456789E9"}, {0.1, 15, "0.1"},
        {1.5e20, 15, "1.5E20"},    {-1e-7, 15, "-1E-7"},        {999999999.5, 9, "1E9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_general(c.value, c.precision, '.'), c.text) << c.value;
    // The third argument is the decimal separator.
    EXPECT_EQ(format_general(2.5, 9, ','), "2,5");
}

// Whole numbers within 32 bits print as integers, and other values print with nine decimals. A
// whole number past 32 bits, or infinity, goes to a sixteen-character right-aligned form, while
// format_plain gives the short form without padding.
TEST(PrintFormat, IntegersFixedAndFallback)
{
    EXPECT_EQ(format_print(3, '.'), "3");
    EXPECT_EQ(format_print(-42, '.'), "-42");
    EXPECT_EQ(format_print(2.5, '.'), "2.500000000");
    EXPECT_EQ(format_print(0.5, '.'), "0.500000000");
    EXPECT_EQ(format_print(-0.25, '.'), "-0.250000000");
    EXPECT_EQ(format_print(3000000000.0, '.'), "    3000000000.0");
    EXPECT_EQ(format_print(-2147483648.0, '.'), "-2147483648");
    EXPECT_EQ(format_print(std::numeric_limits<double>::infinity(), '.'), "            +Inf");
    EXPECT_EQ(format_plain(3000000000.0, '.'), "3000000000");
    EXPECT_EQ(format_plain(0.1, '.'), "0.1");
    EXPECT_EQ(format_plain(7, '.'), "7");
}

// Blanks anywhere are skipped, and scanning stops at the first character that cannot continue the
// number, so "1.2.3" gives 1.2. Text with no number gives 0, but a sign, exponent or point left
// without digits is an error.
TEST(NumberScanner, AcceptsThePrefixAndRejectsIncompleteNumbers)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 12 34", 1234}, {"1.5e3xyz", 1500}, {"abc", 0}, {"e5", 0}, {"", 0}, {"-7", -7}, {".5", 0.5}, {"3.", 3},
        {"1e+2", 100},    {"1.2.3", 1.2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(scan_number(c.text, '.'), c.value) << c.text;
    for (const char* bad : {"-", "--5", "1e", "1e-", "."}) {
        try {
            scan_number(bad, '.');
            ADD_FAILURE() << bad << " was accepted";
        } catch (const RuntimeError& error) {
            EXPECT_NE(std::string(error.what()).find("is not a valid floating point value"), std::string::npos);
        }
    }
    EXPECT_DOUBLE_EQ(scan_number("2,5", ','), 2.5);
}

// Scientific pads its exponent to digits places and signs it; General does not. Fixed rounds ties
// away from zero, drops the sign of a result that rounds to zero, and keeps precision significant
// digits: 1/3 at precision 5 gives 0.33333, padded to 8 decimals. When the integer part needs more
// than precision digits, Fixed falls back to scientific form: 999.99 at precision 3 rounds to 1000
// and becomes 1.00E+3. A precision below 2 is raised to 2.
TEST(NumberFormats, EveryFormatWithRoundingAndFallback)
{
    const double inf = std::numeric_limits<double>::infinity();
    using F = NumberFormat;
    struct Case {
        double value;
        F format;
        int precision, digits;
        const char* text;
    } cases[] = {
        {1234.5678, F::General, 6, 0, "1234.57"},
        {1234.5678, F::Scientific, 4, 2, "1.235E+03"},
        {-0.00012345, F::Scientific, 3, 0, "-1.23E-4"},
        {0, F::Scientific, 3, 1, "0.00E+0"},
        {1234.5678, F::Fixed, 15, 2, "1234.57"},
        {2.5, F::Fixed, 15, 0, "3"},          // ties away from zero
        {-2.5, F::Fixed, 15, 0, "-3"},
        {0.125, F::Fixed, 15, 2, "0.13"},
        {-0.001, F::Fixed, 15, 2, "0.00"},    // no sign on a zero result
        {1.0 / 3, F::Fixed, 5, 8, "0.33333000"},
        {1e20, F::Fixed, 15, 2, "1.00000000000000E+20"},
        {999.99, F::Fixed, 3, 2, "1.00E+3"},
        {1234567.891, F::Thousands, 15, 2, "1,234,567.89"},
        {-999.5, F::Thousands, 15, 0, "-1,000"},
        {123, F::Thousands, 15, 1, "123.0"},
        {1234.5, F::Currency, 15, 2, "$1,234.50"},
        {-0.5, F::Currency, 15, 2, "-$0.50"},
        {1e-300, F::Fixed, 15, 3, "0.000"},
        {1.7976931348623157e308, F::General, 18, 0, "1.79769313486231571E308"},
        {5e-324, F::General, 2, 0, "4.9E-324"},
        {inf, F::Fixed, 15, 2, "INF"},
        {-inf, F::Currency, 15, 2, "-INF"},
        {12.5, F::General, 1, 0, "13"},       // precision is at least 2
    };
    NumberStyle style;
    for (const auto& c : cases)
        EXPECT_EQ(format_number(c.value, c.format, c.precision, c.digits, style), c.text) << c.value;
    // With ',' as the decimal, the thousands separator stays ',' as well, so the two run together.
    style.decimal = ',';
    EXPECT_EQ(format_number(1234.5, F::Thousands, 15, 1, style), "1,234,5");
}

// Gives the fewest digits that read back as the same double, using exponent form below 0.0001 and
// for 1e22.
TEST(ShortestDigits, ReadBackAsTheSameDouble)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"}, {0.1 + 0.2, "0.30000000000000004"}, {1.0 / 3, "0.3333333333333333"},
        {1e22, "1E22"}, {123456789012345.0, "123456789012345"}, {5e-324, "5E-324"},
        {-2.5, "-2.5"}, {0.001, "0.001"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_shortest(c.value, '.'), c.text) << c.value;
}

// The digit engine against the C library on random doubles: the library is
// exact for these, and ties (where the rules differ) do not occur at 17 digits
// of a random value in practice.
TEST(DigitEngine, AgreesWithExactConversionsOnRandomDoubles)
{
    // Xorshift with shifts 13, 7 and 17 from a fixed seed, so every run draws the same 5000 bit
    // patterns. Each pattern is read as a double, and infinities, NaNs and zeros are skipped.
    uint64_t state = 0x9E3779B97F4A7C15u;
    NumberStyle style;
    for (int n = 0; n < 5000; ++n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double x;
        std::memcpy(&x, &state, sizeof x);
        if (!std::isfinite(x) || x == 0)
            continue;
        // Exact ties at the 18th digit round differently (half away from zero
        // here, half to even in the library): skip them.
        char exact[128];
        // With 60 decimals, the library writes the exact value. After any sign, index 18 is the
        // 18th significant digit, and the 43 characters from there are the ones checked for an
        // exact tie.
        std::snprintf(exact, sizeof exact, "%.60E", x);
        const std::string tail = std::string(exact).substr((exact[0] == '-' ? 1 : 0) + 18, 43);
        // A tie is a 5 followed only by zeros.
        if (tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string::npos)
            continue;
        char expected[64];
        // %.16E gives 17 significant digits, the same count that precision 17 gives ours.
        std::snprintf(expected, sizeof expected, "%.16E", x);
        std::string ours = format_number(x, NumberFormat::Scientific, 17, 0, style);
        // "%.16E" writes at least two exponent digits; ours writes them as they are.
        std::string theirs = expected;
        // The exponent after 'E' and its sign loses leading zeros but keeps at least one digit, so
        // E+005 becomes E+5.
        const size_t e = theirs.find('E');
        std::string exponent = theirs.substr(e + 2);
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        theirs = theirs.substr(0, e + 2) + exponent;
        ASSERT_EQ(ours, theirs) << x;

        // The shortest form must parse back to exactly x.
        const std::string shortest = format_shortest(x, '.');
        double back = 0;
        ASSERT_TRUE(parse_strict_number(shortest, '.', back)) << shortest;
        ASSERT_EQ(back, x) << shortest;
        char chars[64];
        // Without a precision, to_chars gives the shortest round-trip digits. The mantissa digit
        // count is the length before 'e' less a sign and a point, so -1.5e+20 counts 2.
        const auto result = std::to_chars(chars, chars + sizeof chars, x, std::chars_format::scientific);
        const std::string library(chars, result.ptr);
        const size_t mantissa_digits = library.find('e') - (library[0] == '-' ? 1 : 0) - (library.find('.') != std::string::npos ? 1 : 0);
        // Our digits come from the mantissa alone, with leading and trailing zeros dropped, so
        // 0.001 counts the single digit 1. The count must equal the library's.
        std::string digits;
        for (char c : shortest.substr(0, shortest.find('E')))
            if (c >= '0' && c <= '9')
                digits += c;
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        ASSERT_EQ(digits.size(), mantissa_digits) << shortest << " vs " << library;
    }
}
