/*
 * Expands a '%' template against a list of typed arguments. run() copies literal text, turns "%%"
 * into '%', and hands every other '%' to specifier(). specifier() reads an optional argument index
 * ending in ':', an optional '-', the width, '.' with a precision, and a type letter, then pads
 * the text that convert() returns. template_argument_type() makes a looser pass that predicts
 * which argument type a given position needs. A bad specifier, a missing argument or a type
 * mismatch throws RuntimeError.
 */
#include "values/format_template.hpp"

#include "values/runtime_error.hpp"

#include <cctype>

namespace basalt {

namespace {

bool is_type_letter(char c)
{
    // Type letters are case-insensitive: "%D" works like "%d".
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd': case 'x': case 'e': case 'f': case 'g': case 'n': case 'm': case 's': return true;
    default: return false;
    }
}

class TemplateWriter {
public:
    TemplateWriter(std::string_view pattern, std::span<const FormatArgument> values, const NumberStyle& style)
        : m_pattern(pattern), m_values(values), m_style(style)
    {
    }

    std::string run()
    {
        size_t i = 0;
        const size_t n = m_pattern.size();
        while (i < n) {
            const char c = m_pattern[i++];
            if (c != '%') {
                m_out += c;
                continue;
            }
            if (i < n && m_pattern[i] == '%') {
                m_out += '%';
                ++i;
                continue;
            }
            i = specifier(i);
        }
        return std::move(m_out);
    }

private:
    [[noreturn]] void invalid() const
    {
        throw RuntimeError("Format '" + std::string(m_pattern) + "' invalid or incompatible with argument");
    }

    const FormatArgument& next_value()
    {
        // A template that asks for more values than were given is an error, not an empty field.
        if (m_next >= m_values.size())
            invalid();
        return m_values[m_next++];
    }

    // A number written in the template, or '*' for the next (integer) value;
    // -1 when neither is there.
    int read_count(size_t& i)
    {
        const size_t n = m_pattern.size();
        // "*" consumes the next argument as the count, so "%*d" with 5 and 42 pads 42 to width 5.
        if (i < n && m_pattern[i] == '*') {
            ++i;
            const FormatArgument& v = next_value();
            if (v.type != FormatArgument::Type::Integer)
                invalid();
            return v.integer;
        }
        if (i >= n || !std::isdigit(static_cast<unsigned char>(m_pattern[i])))
            return -1;
        long value = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(m_pattern[i]))) {
            value = value * 10 + (m_pattern[i++] - '0');
            // Limits counts to 1000000, so the value fits in an int and bounds the padding.
            if (value > 1000000)
                invalid();
        }
        return static_cast<int>(value);
    }

    size_t specifier(size_t i)
    {
        const size_t n = m_pattern.size();
        int count = read_count(i);
        // A count followed by ':' is an argument index, not a width: "%2:d" formats the third
        // argument, and "%:d" goes back to the first.
        if (i < n && m_pattern[i] == ':') {
            ++i;
            if (count < 0)
                count = 0;
            m_next = static_cast<size_t>(count);
            // Cleared so that the width is read again after the index and '-'.
            count = -1;
        }
        bool left = false;
        if (i < n && m_pattern[i] == '-') {
            left = true;
            ++i;
        }
        // With no ':', the first count is the width: "%5d" gives width 5. For "%-5d" the first
        // read finds '-' and returns -1, so the width is read here.
        int width = count >= 0 ? count : read_count(i);
        int precision = -1;
        if (i < n && m_pattern[i] == '.') {
            ++i;
            precision = read_count(i);
            if (precision < 0)
                precision = 0;
        }
        // A specifier that is cut off, or that ends in an unknown letter, is invalid.
        if (i >= n || !is_type_letter(m_pattern[i]))
            invalid();
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(m_pattern[i++])));
        // Taken after any '*' counts have consumed their arguments.
        const FormatArgument& value = next_value();
        std::string text = convert(type, value, precision);
        // Width pads and never truncates: 42 with "%5d" gives "   42", with "%-5d" gives "42   ".
        if (width > 0 && static_cast<size_t>(width) > text.size()) {
            if (left)
                text.append(static_cast<size_t>(width) - text.size(), ' ');
            else
                text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
        }
        m_out += text;
        return i;
    }

    std::string convert(char type, const FormatArgument& value, int precision)
    {
        using Type = FormatArgument::Type;
        switch (type) {
        case 'd':
        case 'x': {
            if (value.type != Type::Integer)
                invalid();
            std::string digits;
            bool negative = false;
            if (type == 'd') {
                const int64_t v = value.integer;
                negative = v < 0;
                // The sign is held apart so that precision zero-pads only the digits: -7 with
                // "%.4d" gives "-0007".
                digits = std::to_string(negative ? -v : v);
            } else {
                static const char kHex[] = "0123456789ABCDEF";
                // Hex uses the low 32 bits with upper-case digits: -1 gives "FFFFFFFF".
                uint32_t v = static_cast<uint32_t>(value.integer);
                do {
                    digits.insert(digits.begin(), kHex[v & 15]);
                    v >>= 4;
                } while (v != 0);
            }
            if (precision > 0 && static_cast<size_t>(precision) > digits.size())
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return negative ? "-" + digits : digits;
        }
        case 's':
            if (value.type != Type::String)
                invalid();
            // For strings, precision is a maximum length: "abcdef" with "%.3s" gives "abc".
            if (precision >= 0 && static_cast<size_t>(precision) < value.text.size())
                return value.text.substr(0, static_cast<size_t>(precision));
            return value.text;
        default:
            break;
        }
        // The letters left (e, f, g, n, m) all need a Float argument.
        if (value.type != Type::Float)
            invalid();
        switch (type) {
        case 'e':
            // For e and g the precision goes in the third argument, defaulting to 15. For f, n and
            // m it goes in the fourth, defaulting to 2, or to the style's currency_decimals for m.
            return format_number(value.number, NumberFormat::Scientific, precision < 0 ? 15 : precision, 3, m_style);
        case 'g':
            return format_number(value.number, NumberFormat::General, precision < 0 ? 15 : precision, 3, m_style);
        case 'f':
            return format_number(value.number, NumberFormat::Fixed, 18, precision < 0 ? 2 : precision, m_style);
        case 'n':
            return format_number(value.number, NumberFormat::Thousands, 18, precision < 0 ? 2 : precision, m_style);
        default: // 'm'
            return format_number(value.number, NumberFormat::Currency, 18,
                                 precision < 0 ? m_style.currency_decimals : precision, m_style);
        }
    }

    std::string_view m_pattern;
    std::span<const FormatArgument> m_values;
    // Held by reference, so the style must outlive the writer; format_template keeps the writer
    // alive for a single call only.
    const NumberStyle& m_style;
    // Index of the next argument; "n:" can set it backward, so one argument can be formatted
    // twice.
    size_t m_next = 0;
    std::string m_out;
};

}

FormatArgument::Type template_argument_type(std::string_view pattern, size_t value_index)
{
    size_t seen = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i++] != '%')
            continue;
        while (i < pattern.size() && !is_type_letter(pattern[i]))
            ++i;
        if (i >= pattern.size())
            break;
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i++])));
        if (seen++ == value_index) {
            if (type == 'd' || type == 'x')
                return FormatArgument::Type::Integer;
            if (type == 's')
                return FormatArgument::Type::String;
            return FormatArgument::Type::Float;
        }
    }
    // Asking for a position past the last specifier gives Integer.
    return FormatArgument::Type::Integer;
}

std::string format_template(std::string_view pattern, std::span<const FormatArgument> values, const NumberStyle& style)
{
    // Each call builds a fresh writer, so the argument position and the output start empty.
    return TemplateWriter(pattern, values, style).run();
}

}
