// Numbers to text and text to numbers, as the language writes and reads them:
// the general format, the PRINT formats, the number formats of FormatNum and
// FormatStr, and the number scanner with its strict conversion. The digits are
// computed here from the exact binary value, so the text is the same on every
// machine whatever the C library or the locale would do. The decimal separator
// is the program's (a setting of the state).
#pragma once

#include <string>
#include <string_view>

namespace basalt {

// The separators and the currency form used by the number formats. Thousands
// are grouped with ','; currency is written "$1,234.50" and "-$1,234.50".
struct NumberStyle {
    char decimal = '.';
    char thousands = ',';
    std::string_view currency = "$";
    int currency_decimals = 2;
};

// At most `precision` significant digits, trailing zeros removed; fixed notation
// for decimal exponents −3 … precision, else scientific ("1E-5", "1.5E20").
std::string format_general(double value, int precision, char separator);

// The fewest significant digits that read back as the same double, laid out
// as the general format (fixed notation for decimal exponents −3 … 15).
std::string format_shortest(double value, char separator);

// PRINT: an integral value as a plain integer, any other as fixed with nine
// decimals in at least nine characters; a value whose conversion faults (out of
// the 32-bit range, infinite, NaN) as fixed with one decimal in sixteen.
std::string format_print(double value, char separator);

// The unbuffered write: an integral value as a plain integer, any other (and any
// that faults) in the shortest general form.
std::string format_plain(double value, char separator);

// The number formats of FormatNum (and of FormatStr's e, f, g, n and m).
enum class NumberFormat { General = 0, Scientific = 1, Fixed = 2, Thousands = 3, Currency = 4 };

// `precision` significant digits (2 to 18); `digits` is the least number of
// exponent digits for Scientific (0 to 4) and the decimals for the fixed forms
// (0 to 18). The fixed forms fall back to scientific notation when the value
// has more integer digits than the precision. Values are rounded half away
// from zero on their exact decimal expansion.
std::string format_number(double value, NumberFormat format, int precision, int digits, const NumberStyle& style);

// The strict conversion: the whole text must be one number. False on failure.
bool parse_strict_number(std::string_view text, char separator, double& value);

// The number scanner: copies the acceptable prefix of the text (spaces skipped)
// and converts it strictly; a prefix that is not a complete number is a run-time
// error "'…' is not a valid floating point value". Nothing acceptable gives 0.
double scan_number(std::string_view text, char separator);

}
