/*
 * Builds and throws the run-time errors raised by round32, trunc32 and checked, defined out of
 * line from those inlined conversions.
 */
#include "values/numeric.hpp"

#include <cstdio>
#include <string>

namespace basalt {

void raise_out_of_range(double value)
{
    char text[128];
    // %.17g prints enough digits to tell the faulty double from its neighbours.
    std::snprintf(text, sizeof text, "Invalid floating point operation: %.17g does not fit a 32-bit integer", value);
    throw RuntimeError(text);
}

void raise_float_fault(double a, double b, double result, const char* operation)
{
    // Operands that were already infinite or NaN only pass on what they hold.
    if (!std::isfinite(a) || !std::isfinite(b))
        throw RuntimeError(std::string("Invalid floating point operation in ") + operation);
    // A NaN from finite operands, as 0/0 gives, is an invalid operation. Otherwise "division" by
    // zero is a division by zero, and any other infinity is an overflow.
    if (std::isnan(result))
        throw RuntimeError(std::string("Invalid floating point operation in ") + operation);
    if (std::string_view(operation) == "division" && b == 0)
        throw RuntimeError("Floating point division by zero");
    throw RuntimeError(std::string("Floating point overflow in ") + operation);
}

}
