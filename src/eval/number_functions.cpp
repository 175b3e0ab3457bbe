// Built-in functions over numbers: mathematics and the random generator.
// Floating-point faults (invalid operations, division by zero, overflow) are
// run-time errors, as they are for the operators.
#include "eval/function_handlers.hpp"
#include "eval/random_generator.hpp"
#include "eval/token_table.hpp"
#include "values/numeric.hpp"

#include <cmath>

namespace basalt {

namespace {

using Unary = double (*)(double);

// Evaluates one argument, applies F, and passes the result to checked along with the argument and
// the name.
template <Unary F> void unary(Interpreter& interpreter, EvalStacks& stacks, const char* name)
{
    const double x = interpreter.evaluate_number();
    stacks.push_number(checked(F(x), x, 0, name));
}

double abs_of(double x) { return std::fabs(x); }
double tan_of(double x) { return std::tan(x); }
double arctan_of(double x) { return std::atan(x); }
double exp_of(double x) { return std::exp(x); }
// Truncates toward zero: -2.7 gives -2.
double int_part_of(double x) { return std::trunc(x); }
// Keeps the sign of x: -2.7 gives about -0.7.
double frac_part_of(double x) { return x - std::trunc(x); }

// The processor's sine and cosine give up (here: 0) from 2^63 on.
constexpr double kTrigLimit = 9223372036854775808.0;

[[noreturn]] void invalid_argument(const char* name, double x)
{
    throw RuntimeError(std::string("Invalid floating point operation: ") + name + " of " +
                       std::to_string(x));
}

// 1 − x² for the arc functions; beyond ±1 there is no real root.
double arc_root(const char* name, double x)
{
    // NaN also fails the test below; x = 1.5 gives rest = -1.25 and an error.
    const double rest = 1 - x * x;
    if (!(rest >= 0))
        invalid_argument(name, x);
    return std::sqrt(rest);
}

}

void fn_abs(Interpreter& i, EvalStacks& s) { unary<abs_of>(i, s, "Abs"); }
void fn_tan(Interpreter& i, EvalStacks& s) { unary<tan_of>(i, s, "Tan"); }
void fn_arc_tan(Interpreter& i, EvalStacks& s) { unary<arctan_of>(i, s, "ArcTan"); }
void fn_exp(Interpreter& i, EvalStacks& s) { unary<exp_of>(i, s, "Exp"); }
// IntPart and Fix both report under the name "Int".
void fn_int_part(Interpreter& i, EvalStacks& s) { unary<int_part_of>(i, s, "Int"); }
void fn_frac_part(Interpreter& i, EvalStacks& s) { unary<frac_part_of>(i, s, "Frac"); }

void fn_cos(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    // Only finite values at or above 2^63 in size give 0; infinities and NaN still go through
    // std::cos and checked.
    stacks.push_number(std::fabs(x) >= kTrigLimit && std::isfinite(x) ? 0 : checked(std::cos(x), x, 0, "Cos"));
}

void fn_sin(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    stacks.push_number(std::fabs(x) >= kTrigLimit && std::isfinite(x) ? 0 : checked(std::sin(x), x, 0, "Sin"));
}

void fn_sqrt(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    // -0 passes, since -0 < 0 is false.
    if (x < 0)
        invalid_argument("square root", x);
    stacks.push_number(checked(std::sqrt(x), x, 0, "square root"));
}

void fn_ln(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    // Zero is reported as division by zero before the negative case is tested.
    if (x == 0)
        throw RuntimeError("Floating point division by zero in Ln(0)");
    if (x < 0)
        invalid_argument("logarithm", x);
    stacks.push_number(checked(std::log(x), x, 0, "logarithm"));
}

void fn_sign(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    // NaN gives 0, because both comparisons are false.
    stacks.push_number(x > 0 ? 1 : x < 0 ? -1 : 0);
}

void fn_round_half_up(Interpreter& interpreter, EvalStacks& stacks)
{
    // Adds 0.5 and then truncates toward zero: 2.5 gives 3, -2.5 gives -2, and -2.7 gives -2.
    stacks.push_number(trunc32(interpreter.evaluate_number() + 0.5));
}

void fn_arc_sin(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    // atan2(x, √(1−x²)) is the arcsine, and it avoids a division at the ends: x = 1 gives atan2(1,
    // 0) = π/2.
    stacks.push_number(checked(std::atan2(x, arc_root("ArcSin", x)), x, 0, "ArcSin"));
}

void fn_arc_cos(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    // With the arguments swapped this is the arccosine: x = -1 gives atan2(0, -1) = π.
    stacks.push_number(checked(std::atan2(arc_root("ArcCos", x), x), x, 0, "ArcCos"));
}

void fn_rgb(Interpreter& interpreter, EvalStacks& stacks)
{
    const uint32_t r = static_cast<uint32_t>(round32(interpreter.evaluate_number()));
    const uint32_t g = static_cast<uint32_t>(round32(interpreter.evaluate_number()));
    const uint32_t b = static_cast<uint32_t>(round32(interpreter.evaluate_number()));
    // Packs r in the low byte, then g and b: (255, 128, 0) gives 255 + 32768 = 33023.
    stacks.push_number(static_cast<int32_t>(r | g * 256u | b * 65536u));
}

void fn_ceiling(Interpreter& interpreter, EvalStacks& stacks)
{
    // Rounds toward +∞ and then truncates to 32 bits: 2.1 gives 3, -2.1 gives -2.
    const double x = std::ceil(interpreter.evaluate_number());
    stacks.push_number(trunc32(x));
}

void fn_floor(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = std::floor(interpreter.evaluate_number());
    stacks.push_number(trunc32(x));
}

void fn_random(Interpreter& interpreter, EvalStacks& stacks)
{
    RandomState& random = interpreter.state().subsystem<RandomState>();
    // This read consumes either the end byte, meaning no argument, or the separator that comes
    // before the argument.
    if (interpreter.code().read_u8() == kEndOfExpression) {
        // With no argument, the generator's next step divided by 2^32.
        stacks.push_number(random.step() / 4294967296.0);
        return;
    }
    const uint32_t n = static_cast<uint32_t>(round32(interpreter.evaluate_number()));
    // The top 32 bits of step × n scale the step down to n: a step of 2^31 with n = 10 gives 5.
    const uint64_t product = static_cast<uint64_t>(random.step()) * n;
    stacks.push_number(static_cast<int32_t>(static_cast<uint32_t>(product >> 32)));
}

}
