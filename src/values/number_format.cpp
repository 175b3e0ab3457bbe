/*
 * Converts doubles to text and text to doubles without the C library's number formatting.
 * exact_decimal expands the binary value exactly into decimal digits, using DecimalInteger for the
 * big products. round_to rounds those digits half away from zero, and the layout_ helpers place
 * them in general, scientific or fixed notation. The public formatters choose a rounding count and
 * a layout, and format_shortest searches for the fewest digits that read back unchanged. Reading
 * goes the other way: scan_number collects an acceptable prefix, and parse_strict_number checks
 * its grammar and hands a '.'-normalised copy to std::from_chars.
 */
#include "values/number_format.hpp"

#include "values/numeric.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace basalt {

namespace {

// A finite double as an exact decimal: value = 0.d1d2… × 10^exponent, the
// digits without leading or trailing zeros (none at all for zero).
struct Decimal {
    // An empty string means zero whatever the other fields hold. −0.0 comes back with negative set
    // and no digits, which is why callers test is_zero before writing a '-'. For example, 1234.5
    // is digits "12345" with exponent 4.
    std::string digits;
    int exponent = 0;
    bool negative = false;

    bool is_zero() const { return digits.empty(); }
};

// An unsigned integer in limbs of nine decimal digits, least significant first:
// just enough arithmetic to expand m × 2^e or m × 5^k exactly.
class DecimalInteger {
public:
    // The do-while gives 0 one limb, so text() can always read back().
    explicit DecimalInteger(uint64_t value)
    {
        do {
            m_limbs.push_back(static_cast<uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    // Each step computes limb × factor + carry, with the limb below 10^9 and the factor below
    // 2^32, so the product fits in 64 bits for any uint32_t factor.
    void multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (uint32_t& limb : m_limbs) {
            const uint64_t t = static_cast<uint64_t>(limb) * factor + carry;
            limb = static_cast<uint32_t>(t % kBase);
            carry = t / kBase;
        }
        while (carry != 0) {
            m_limbs.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    std::string text() const
    {
        // Only the top limb is written without padding; every lower limb becomes exactly nine
        // digits, so limbs (1, 1) give "1000000001".
        std::string out = std::to_string(m_limbs.back());
        char group[10];
        for (size_t i = m_limbs.size() - 1; i-- > 0;) {
            uint32_t limb = m_limbs[i];
            for (int k = 8; k >= 0; --k) {
                group[k] = static_cast<char>('0' + limb % 10);
                limb /= 10;
            }
            out.append(group, 9);
        }
        return out;
    }

private:
    static constexpr uint64_t kBase = 1000000000;
    std::vector<uint32_t> m_limbs;
};

Decimal exact_decimal(double value)
{
    Decimal d;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    d.negative = (bits >> 63) != 0;
    // Decodes the IEEE-754 fields so that value = mantissa × 2^exponent. Subnormals (biased 0)
    // have no implicit bit and exponent −1074; normals add bit 52 and use biased − 1075.
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    // Zero of either sign returns with no digits.
    if (mantissa == 0)
        return d;
    // Dropping trailing zero bits shortens the 5^k expansion below. For 1.0 (2^52 × 2^−52) it
    // leaves mantissa 1 and exponent 0.
    while ((mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        ++exponent;
    }
    std::string text;
    int point = 0; // decimal places of the expanded integer
    // A mantissa of at most 53 bits shifted by up to 10 stays under 2^63, so small positive
    // exponents need no big-integer arithmetic.
    if (exponent >= 0 && exponent < 11) {
        text = std::to_string(mantissa << exponent);
    } else if (exponent >= 0) {
        DecimalInteger n(mantissa);
        // Multiplies in steps of 2^31, the largest power of two a uint32_t factor holds, then by
        // the remaining power.
        for (; exponent >= 31; exponent -= 31)
            n.multiply(uint32_t{1} << 31);
        n.multiply(uint32_t{1} << exponent);
        text = n.text();
    } else {
        // m × 2^−k = m × 5^k / 10^k
        int k = -exponent;
        point = k;
        DecimalInteger n(mantissa);
        // 5^13 is the largest power of five below 2^32, so k is used up in steps of 13, and the
        // remaining 5^k for k < 13 still fits a uint32_t.
        for (; k >= 13; k -= 13)
            n.multiply(1220703125); // 5^13
        uint32_t rest = 1;
        while (k-- > 0)
            rest *= 5;
        n.multiply(rest);
        text = n.text();
    }
    // The expanded integer has `point` implied decimals, so the value is 0.text × 10^(size −
    // point). For 0.5, text is "5" and point is 1, which gives exponent 0.
    d.exponent = static_cast<int>(text.size()) - point;
    // The text is non-zero here, so find_last_not_of never returns npos.
    const size_t last = text.find_last_not_of('0');
    text.resize(last + 1);
    d.digits = std::move(text);
    return d;
}

void strip_trailing_zeros(Decimal& d)
{
    const size_t last = d.digits.find_last_not_of('0');
    if (last == std::string::npos)
        d.digits.clear();
    else
        d.digits.resize(last + 1);
}

// Keeps `count` significant digits, rounding half away from zero.
void round_to(Decimal& d, int count)
{
    if (d.is_zero() || count >= static_cast<int>(d.digits.size()))
        return;
    // A negative count means every digit lies below the rounding position, so the value becomes
    // zero. Count 0 still rounds: 0.6 (digits "6", exponent 0) becomes digits "1", exponent 1,
    // that is 1.
    if (count < 0) {
        d.digits.clear();
        return;
    }
    // Only the first dropped digit decides. A carry through nines, as in "999" rounded to 2
    // digits, ends as "100" with the exponent one higher, which is then stripped to "1".
    const bool up = d.digits[static_cast<size_t>(count)] >= '5';
    d.digits.resize(static_cast<size_t>(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
            d.digits[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    strip_trailing_zeros(d);
}

std::string non_finite_text(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// The exponent part: 'E', the sign ('+' only when asked), at least
// `min_digits` digits.
void append_exponent(std::string& out, int exponent, bool plus, int min_digits)
{
    out += 'E';
    if (exponent < 0)
        out += '-';
    else if (plus)
        out += '+';
    std::string number = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(number.size()) < min_digits)
        out.append(static_cast<size_t>(min_digits) - number.size(), '0');
    out += number;
}

// The general layout of rounded digits: fixed for exponents −3 … max_fixed,
// else scientific; no trailing zeros.
std::string layout_general(const Decimal& d, int max_fixed, char separator)
{
    if (d.is_zero())
        return "0";
    std::string out;
    if (d.negative)
        out += '-';
    const std::string& digits = d.digits;
    const int e = d.exponent;
    // e is the number of integer digits. When e ≤ 0 the text is "0." plus −e zeros (0.001 is
    // digits "1", e −2). When e is at or past the digit count, zeros pad the integer; otherwise
    // the point splits the digits.
    if (e >= -3 && e <= max_fixed) {
        if (e <= 0) {
            out += '0';
            out += separator;
            out.append(static_cast<size_t>(-e), '0');
            out += digits;
        } else if (static_cast<size_t>(e) >= digits.size()) {
            out += digits;
            out.append(static_cast<size_t>(e) - digits.size(), '0');
        } else {
            out.append(digits, 0, static_cast<size_t>(e));
            out += separator;
            out.append(digits, static_cast<size_t>(e), std::string::npos);
        }
    } else {
        // Scientific notation has one digit before the point, so its exponent is e − 1: digits
        // "15" with e 21 give "1.5E20".
        out += digits[0];
        if (digits.size() > 1) {
            out += separator;
            out.append(digits, 1, std::string::npos);
        }
        append_exponent(out, e - 1, false, 0);
    }
    return out;
}

// d.ddd…E+xx with exactly `precision` digits.
std::string layout_scientific(Decimal d, int precision, int exponent_digits, char separator)
{
    // The rounded digits are padded back to exactly `precision`. Zero is written with exponent 0
    // and no sign.
    round_to(d, precision);
    std::string mantissa = d.digits;
    mantissa.resize(static_cast<size_t>(precision), '0');
    std::string out;
    if (d.negative && !d.is_zero())
        out += '-';
    out += mantissa[0];
    if (precision > 1) {
        out += separator;
        out.append(mantissa, 1, std::string::npos);
    }
    append_exponent(out, d.is_zero() ? 0 : d.exponent - 1, true, exponent_digits);
    return out;
}

// Fixed notation with `decimals` decimals (already rounded), the integer part
// grouped by threes when a thousands separator is given. No sign.
std::string layout_fixed(const Decimal& d, int decimals, char separator, char thousands)
{
    std::string integer;
    const int e = d.exponent;
    if (d.is_zero() || e <= 0) {
        integer = "0";
    } else {
        // The integer part is the first e digits, with zeros past their end, so digits "12" with e
        // 4 give "1200".
        for (int i = 0; i < e; ++i)
            integer += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
    }
    std::string out;
    if (thousands) {
        const size_t n = integer.size();
        for (size_t i = 0; i < n; ++i) {
            // A separator goes before each digit that has a multiple of three digits after it, so
            // "1234567" becomes "1,234,567".
            if (i > 0 && (n - i) % 3 == 0)
                out += thousands;
            out += integer[i];
        }
    } else {
        out = std::move(integer);
    }
    if (decimals > 0) {
        out += separator;
        for (int j = 0; j < decimals; ++j) {
            // Decimal j is digit e + j; a negative or past-the-end index gives '0'. Digits "5"
            // with e −1 and two decimals give "05", that is 0.05.
            const int index = e + j;
            out += !d.is_zero() && index >= 0 && index < static_cast<int>(d.digits.size())
                       ? d.digits[static_cast<size_t>(index)]
                       : '0';
        }
    }
    return out;
}

}

std::string format_general(double value, int precision, char separator)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    Decimal d = exact_decimal(value);
    // Rounding first means the layout sees the rounded exponent. At 3 digits, 999.99 becomes
    // digits "1" with e 4, which is past max_fixed 3, so it prints "1E3".
    round_to(d, precision);
    return layout_general(d, precision, separator);
}

std::string format_shortest(double value, char separator)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    const Decimal exact = exact_decimal(value);
    // The trial text leaves out the sign and is compared with fabs(value), since Decimal keeps the
    // sign apart. Counts grow from 1, so the first that reads back is the fewest. Zero never gives
    // digits and ends at the 17-digit fallback, which prints "0".
    for (int count = 1; count < 17; ++count) {
        Decimal d = exact;
        round_to(d, count);
        if (d.is_zero())
            continue;
        std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        if (result.ec == std::errc() && back == std::fabs(value))
            return layout_general(d, 15, separator);
    }
    Decimal d = exact;
    round_to(d, 17);
    return layout_general(d, 15, separator);
}

std::string format_number(double value, NumberFormat format, int precision, int digits, const NumberStyle& style)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    // The clamp applies to every format, General included.
    precision = std::clamp(precision, 2, 18);
    const Decimal exact = exact_decimal(value);
    switch (format) {
    case NumberFormat::General:
        return format_general(value, precision, style.decimal);
    case NumberFormat::Scientific:
        return layout_scientific(exact, precision, std::clamp(digits, 0, 4), style.decimal);
    case NumberFormat::Fixed:
    case NumberFormat::Thousands:
    case NumberFormat::Currency:
        break;
    }
    digits = std::clamp(digits, 0, 18);
    // Rounds to `precision` first to test for fixed notation. With precision 5, the value 123456
    // rounds to digits "12346" with exponent 6 > 5, so it is written "1.2346E+5".
    Decimal check = exact;
    round_to(check, precision);
    if (check.exponent > precision)
        return layout_scientific(exact, precision, 0, style.decimal);
    Decimal d = exact;
    // This rounds at the `digits`-th decimal but keeps at most `precision` significant digits.
    // With precision 18 and 2 decimals, 1234.5678 keeps 6 digits and prints "1234.57". The value
    // 0.004 gets count 0 and becomes zero, and 0.006 becomes 0.01.
    round_to(d, std::min(precision, d.exponent + digits));
    // '\0' tells layout_fixed not to group, so only Thousands and Currency get separators.
    const char thousands = format == NumberFormat::Fixed ? '\0' : style.thousands;
    std::string body = layout_fixed(d, digits, style.decimal, thousands);
    // The sign is tested after rounding, so −0.004 with two decimals prints "0.00".
    const bool negative = d.negative && !d.is_zero();
    if (format == NumberFormat::Currency)
        return std::string(negative ? "-" : "") + std::string(style.currency) + body;
    return negative ? "-" + body : body;
}

std::string format_print(double value, char separator)
{
    char buffer[32];
    if (std::isfinite(value)) {
        if (value == std::trunc(value)) {
            // These bounds keep exactly the integers −2^31 … 2^31−1.
            if (value > -2147483649.0 && value < 2147483648.0)
                return std::to_string(static_cast<int32_t>(value));
        } else {
            // Every value with a fraction is written here, whatever its size. Rounding to exponent
            // + 9 significant digits rounds at the ninth decimal.
            Decimal d = exact_decimal(value);
            round_to(d, d.exponent + 9);
            std::string text = layout_fixed(d, 9, separator, '\0');
            if (d.negative && !d.is_zero())
                text.insert(0, 1, '-');
            if (text.size() < 9)
                text.insert(0, 9 - text.size(), ' ');
            return text;
        }
        // Out of the 32-bit range: one decimal in sixteen characters.
        Decimal d = exact_decimal(value);
        round_to(d, d.exponent + 1);
        std::string text = layout_fixed(d, 1, separator, '\0');
        if (d.negative && !d.is_zero())
            text.insert(0, 1, '-');
        if (text.size() < 16)
            text.insert(0, 16 - text.size(), ' ');
        return text;
    }
    // Non-finite values are written as words, right-aligned in sixteen characters by %16s.
    const char* word = std::isnan(value) ? "Nan" : value < 0 ? "-Inf" : "+Inf";
    std::snprintf(buffer, sizeof buffer, "%16s", word);
    return buffer;
}

std::string format_plain(double value, char separator)
{
    // Uses the same integer test as format_print. Every other value, non-finite ones included,
    // goes to format_shortest, which writes NAN, INF or -INF.
    if (std::isfinite(value) && value == std::trunc(value) && value > -2147483649.0 && value < 2147483648.0)
        return std::to_string(static_cast<int32_t>(value));
    return format_shortest(value, separator);
}

bool parse_strict_number(std::string_view text, char separator, double& value)
{
    // sign? digits [sep digits] [e sign? digits], at least one mantissa digit.
    size_t i = 0;
    const size_t n = text.size();
    std::string work;
    bool negative = false;
    // The sign is kept out of `work` because from_chars rejects a leading '+'; it is applied to
    // the result at the end.
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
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
    // Digits on either side of the separator count, so ".5" and "5." are accepted, but "." and
    // "e5" are not.
    if (mantissa_digits == 0)
        return false;
    bool negative_exponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        work += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negative_exponent = text[i] == '-';
            work += text[i++];
        }
        size_t exponent_digits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            work += text[i++];
            ++exponent_digits;
        }
        // An 'e' needs at least one digit after it, so "1e" and "1e+" fail.
        if (exponent_digits == 0)
            return false;
    }
    if (i != n)
        return false;
    // from_chars reads the same text on every machine and in every locale.
    double result = 0;
    const auto parsed = std::from_chars(work.data(), work.data() + work.size(), result);
    // An out-of-range result is split by the exponent's sign: "1e999" fails, while "1e-999" gives
    // 0.
    if (parsed.ec == std::errc::result_out_of_range) {
        if (!negative_exponent)
            return false; // overflow
        result = 0;       // underflow reads as zero
    } else if (parsed.ec != std::errc() || parsed.ptr != work.data() + work.size()) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

double scan_number(std::string_view text, char separator)
{
    std::string copied;
    bool sign_allowed = true, separator_seen = false, exponent_seen = false;
    for (char c : text) {
        // The copy stops at 32768 characters, which bounds both the work and the error message.
        if (copied.size() >= 32768)
            break;
        // Spaces are skipped and never copied, so "1 000" reads as 1000.
        if (c == ' ')
            continue;
        // The separator is taken once and only before the exponent. A sign is allowed only at the
        // start or right after 'e', and an 'e' needs something copied before it. The first
        // character outside these rules ends the prefix: "12abc" gives 12 and "1-2" gives 1.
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
    // A prefix that is only part of a number, such as "-" or "1e", is not empty, so it reaches the
    // strict conversion and fails there.
    if (copied.empty())
        return 0;
    double value = 0;
    if (!parse_strict_number(copied, separator, value))
        throw RuntimeError("'" + copied + "' is not a valid floating point value");
    return value;
}

}
