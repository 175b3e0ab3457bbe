#include "values/number_format.hpp"

#include "values/numeric.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace basalt {

namespace {

std::string with_separator(std::string text, char separator)
{
    if (separator != '.')
        for (char& c : text)
            if (c == '.')
                c = separator;
    return text;
}

std::string non_finite_text(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

}

std::string format_general(double value, int precision, char separator)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    if (value == 0)
        return "0";
    // The digits, rounded to the precision, with the decimal exponent.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    const char* p = buffer;
    std::string out;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    std::string digits;
    while (*p && *p != 'e') {
        if (*p != '.')
            digits += *p;
        ++p;
    }
    const int exponent = std::atoi(p + 1) + 1; // value = 0.d1d2… × 10^exponent
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (exponent >= -3 && exponent <= precision) {
        if (exponent <= 0) {
            out += '0';
            out += separator;
            out.append(static_cast<size_t>(-exponent), '0');
            out += digits;
        } else if (static_cast<size_t>(exponent) >= digits.size()) {
            out += digits;
            out.append(static_cast<size_t>(exponent) - digits.size(), '0');
        } else {
            out.append(digits, 0, static_cast<size_t>(exponent));
            out += separator;
            out.append(digits, static_cast<size_t>(exponent), std::string::npos);
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent - 1);
    }
    return out;
}

std::string format_print(double value, char separator)
{
    char buffer[400];
    if (std::isfinite(value)) {
        if (value == std::trunc(value)) {
            if (value > -2147483649.0 && value < 2147483648.0) {
                std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(value));
                return buffer;
            }
        } else {
            std::snprintf(buffer, sizeof buffer, "%9.9f", value);
            return with_separator(buffer, separator);
        }
        std::snprintf(buffer, sizeof buffer, "%16.1f", value);
        return with_separator(buffer, separator);
    }
    const char* word = std::isnan(value) ? "Nan" : value < 0 ? "-Inf" : "+Inf";
    std::snprintf(buffer, sizeof buffer, "%16s", word);
    return buffer;
}

std::string format_plain(double value, char separator)
{
    if (std::isfinite(value) && value == std::trunc(value) && value > -2147483649.0 && value < 2147483648.0)
        return std::to_string(static_cast<int32_t>(value));
    return format_general(value, 15, separator);
}

bool parse_strict_number(std::string_view text, char separator, double& value)
{
    // sign? digits [sep digits] [e sign? digits], at least one mantissa digit.
    size_t i = 0;
    const size_t n = text.size();
    std::string work;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        work += text[i++];
    size_t mantissa_digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        work += text[i++];
        ++mantissa_digits;
    }
    if (i < n && text[i] == separator) {
        work += '.';
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            work += text[i++];
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        work += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            work += text[i++];
        size_t exponent_digits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            work += text[i++];
            ++exponent_digits;
        }
        if (exponent_digits == 0)
            return false;
    }
    if (i != n)
        return false;
    value = std::strtod(work.c_str(), nullptr);
    return std::isfinite(value);
}

double scan_number(std::string_view text, char separator)
{
    std::string copied;
    bool sign_allowed = true, separator_seen = false, exponent_seen = false;
    for (char c : text) {
        if (copied.size() >= 32768)
            break;
        if (c == ' ')
            continue;
        if (c == separator && !separator_seen && !exponent_seen) {
            separator_seen = true;
            sign_allowed = false;
        } else if ((c == '+' || c == '-') && sign_allowed) {
            sign_allowed = false;
        } else if (c >= '0' && c <= '9') {
            sign_allowed = false;
        } else if ((c == 'e' || c == 'E') && !exponent_seen && !copied.empty()) {
            exponent_seen = true;
            sign_allowed = true;
        } else {
            break;
        }
        copied += c;
    }
    if (copied.empty())
        return 0;
    double value = 0;
    if (!parse_strict_number(copied, separator, value))
        throw RuntimeError("'" + copied + "' is not a valid floating point value");
    return value;
}

}
