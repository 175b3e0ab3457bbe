// Numbers to text and text to numbers, as the language writes and reads them:
// the general format, the PRINT formats, and the number scanner with its strict
// conversion. The decimal separator is the program's (a setting of the state).
#pragma once

#include <string>
#include <string_view>

namespace basalt {

// At most `precision` significant digits, trailing zeros removed; fixed notation
// for decimal exponents −3 … precision, else scientific ("1E-5", "1.5E20").
std::string format_general(double value, int precision, char separator);

// PRINT: an integral value as a plain integer, any other as fixed with nine
// decimals in at least nine characters; a value whose conversion faults (out of
// the 32-bit range, infinite, NaN) as fixed with one decimal in sixteen.
std::string format_print(double value, char separator);

// The unbuffered write: an integral value as a plain integer, any other (and any
// that faults) in the shortest general form of up to 15 digits.
std::string format_plain(double value, char separator);

// The strict conversion: the whole text must be one number. Empty result on
// failure.
bool parse_strict_number(std::string_view text, char separator, double& value);

// The number scanner: copies the acceptable prefix of the text (spaces skipped)
// and converts it strictly; a prefix that is not a complete number is a run-time
// error "'…' is not a valid floating point value". Nothing acceptable gives 0.
double scan_number(std::string_view text, char separator);

}
