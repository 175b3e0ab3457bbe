// Number text in both directions: the general format, the PRINT formats and the
// number scanner.
#include "values/number_format.hpp"
#include "values/runtime_error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace basalt;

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
    EXPECT_EQ(format_general(2.5, 9, ','), "2,5");
}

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
    style.decimal = ',';
    EXPECT_EQ(format_number(1234.5, F::Thousands, 15, 1, style), "1,234,5");
}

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
