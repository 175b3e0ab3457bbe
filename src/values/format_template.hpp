// The template formatter behind FormatStr: a template with '%' specifiers
// filled with integer, floating and string values.
#pragma once

#include "values/number_format.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace basalt {

struct FormatArgument {
    enum class Type : uint8_t { Integer, Float, String };
    Type type = Type::Integer;
    int32_t integer = 0;
    double number = 0;
    std::string text;
};

// The type each value takes from the template: every '%' opens a specifier
// and the next type letter closes it (d x: integer; e f g n m: float; s:
// string). Values past the last specifier are integers.
FormatArgument::Type template_argument_type(std::string_view pattern, size_t value_index);

// Fills the template. Specifiers: '%' [index ':'] ['-'] [width] ['.' precision]
// type, where index, width and precision may be '*' (taken from the values),
// and "%%" is a '%'. Types: d decimal, x upper-case hexadecimal (precision: the
// least number of digits), e scientific and g general (precision: significant
// digits, 15 by default), f fixed, n with thousands separators (precision:
// decimals, 2 by default), m currency (the style's decimals by default), s
// string (precision: the most characters). A specifier that does not match its
// value, or a missing value, is a run-time error
// "Format '<template>' invalid or incompatible with argument".
std::string format_template(std::string_view pattern, std::span<const FormatArgument> values, const NumberStyle& style);

}
