// The template formatter behind FormatStr.
#include "values/format_template.hpp"
#include "values/runtime_error.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace basalt;

namespace {

// Only the value is set; the type stays at FormatArgument's default, which %d and %x accept.
FormatArgument integer(int32_t v)
{
    FormatArgument a;
    a.integer = v;
    return a;
}
FormatArgument real(double v)
{
    FormatArgument a;
    a.type = FormatArgument::Type::Float;
    a.number = v;
    return a;
}
FormatArgument text(const char* v)
{
    FormatArgument a;
    a.type = FormatArgument::Type::String;
    a.text = v;
    return a;
}

}

// By default, %f and %n give two decimals, %e gives fifteen significant digits with a signed
// three-digit exponent, and %g gives the shortest form with a bare exponent. %x writes uppercase,
// so -1 shows as FFFFFFFF. %.4d pads the digits after the sign. Exact ties round away from zero,
// so -1.25 gives -1.3, while 2.675 lies just below its tie and gives 2.67. %1:s picks an argument,
// and later plain specifiers continue after it. * takes the width or precision from the next
// argument.
TEST(FormatTemplate, EverySpecifier)
{
    struct Case {
        const char* pattern;
        std::vector<FormatArgument> values;
        const char* text;
    } cases[] = {
        {"%d items at %.2f", {integer(3), real(2)}, "3 items at 2.00"},
        {"[%5d|%-5d|%.4d|%d]", {integer(42), integer(42), integer(-7), integer(-2147483647 - 1)},
         "[   42|42   |-0007|-2147483648]"},
        {"%x %.4X %x", {integer(255), integer(10), integer(-1)}, "FF 000A FFFFFFFF"},
        {"%e|%.3e", {real(1234.5), real(-0.000125)}, "1.23450000000000E+003|-1.25E-004"},
        {"%g|%.3g|%g", {real(0.5), real(1234.5), real(1e-7)}, "0.5|1.23E3|1E-7"},
        {"%f|%.0f|%.1f", {real(2.675), real(0.5), real(-1.25)}, "2.67|1|-1.3"},
        {"%n|%.0n", {real(1234567.125), real(-1e6)}, "1,234,567.13|-1,000,000"},
        {"%m|%.0m", {real(-1234.5), real(7.5)}, "-$1,234.50|$8"},
        {"[%s|%6s|%-6s|%.2s]", {text("abc"), text("abc"), text("abc"), text("abc")}, "[abc|   abc|abc   |ab]"},
        {"%*d|%-*.*f", {integer(5), integer(42), integer(6), integer(1), real(2.25)}, "   42|2.3   "},
        {"%1:s %0:s %s", {text("a"), text("b")}, "b a b"},
        {"100%% %s", {text("sure")}, "100% sure"},
        {"no specifiers", {}, "no specifiers"},
    };
    // The default style supplies ',' for thousands, '.' for decimals and the '$' seen in the %m
    // results.
    NumberStyle style;
    for (const auto& c : cases)
        EXPECT_EQ(format_template(c.pattern, c.values, style), c.text) << c.pattern;
}

// Each mismatch gives the same message quoting the pattern: a wrong kind, too few arguments, an
// unknown letter or a specifier cut short.
TEST(FormatTemplate, MismatchesAreFormatErrors)
{
    struct Case {
        const char* pattern;
        std::vector<FormatArgument> values;
    } cases[] = {
        {"%d", {real(1)}}, {"%s", {integer(1)}}, {"%f", {integer(1)}}, {"%d %d", {integer(1)}},
        {"%q", {integer(1)}}, {"%5", {integer(1)}}, {"%*d", {real(1), integer(1)}},
    };
    NumberStyle style;
    for (const auto& c : cases) {
        try {
            format_template(c.pattern, c.values, style);
            ADD_FAILURE() << c.pattern << " was accepted";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(std::string(e.what()), "Format '" + std::string(c.pattern) + "' invalid or incompatible with argument");
        }
    }
}

// Arguments are counted per specifier, and an index past the last one (3 here) reads as Integer.
TEST(FormatTemplate, ValueTypesComeFromTheTemplate)
{
    using T = FormatArgument::Type;
    EXPECT_EQ(template_argument_type("%d items at %.2f for %s", 0), T::Integer);
    EXPECT_EQ(template_argument_type("%d items at %.2f for %s", 1), T::Float);
    EXPECT_EQ(template_argument_type("%d items at %.2f for %s", 2), T::String);
    EXPECT_EQ(template_argument_type("%d items at %.2f for %s", 3), T::Integer);
    EXPECT_EQ(template_argument_type("%-8.3E", 0), T::Float);
}
