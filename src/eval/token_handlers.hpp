// The handlers behind the token table, and the helpers operands share.
#pragma once

#include "exec/interpreter.hpp"
#include "values/hot_inline.hpp"
#include "values/numeric.hpp"

#include <cstdint>

namespace basalt {

// Operands.
void token_global_variable(Interpreter&, EvalStacks&);
void token_local_variable(Interpreter&, EvalStacks&);
void token_literal(Interpreter&, EvalStacks&);
void token_function_call(Interpreter&, EvalStacks&);
void token_parameter(Interpreter&, EvalStacks&);

// Operators.
void op_and(Interpreter&, EvalStacks&);
void op_or(Interpreter&, EvalStacks&);
void op_xor(Interpreter&, EvalStacks&);
void op_not(Interpreter&, EvalStacks&);
void op_add(Interpreter&, EvalStacks&);
void op_subtract(Interpreter&, EvalStacks&);
void op_multiply(Interpreter&, EvalStacks&);
void op_divide(Interpreter&, EvalStacks&);
void op_power(Interpreter&, EvalStacks&);
void op_mod(Interpreter&, EvalStacks&);
void op_equal(Interpreter&, EvalStacks&);
void op_not_equal(Interpreter&, EvalStacks&);
void op_greater(Interpreter&, EvalStacks&);
void op_less(Interpreter&, EvalStacks&);
void op_greater_equal(Interpreter&, EvalStacks&);
void op_less_equal(Interpreter&, EvalStacks&);
void op_shift_left(Interpreter&, EvalStacks&);
void op_shift_right(Interpreter&, EvalStacks&);
void op_mod_inverse(Interpreter&, EvalStacks&);
void op_negate(Interpreter&, EvalStacks&);
void op_int_divide(Interpreter&, EvalStacks&);
void op_char_at(Interpreter&, EvalStacks&);

// The numeric cores of the operators, shared by the handlers above and the
// compiled expressions. integer_operation applies the integer operators
// (And 50, Or 51, Xor 52, Not 53 on `a`, Mod 59, ShiftLeft 70, ShiftRight 71:
// Round of both operands, left first; IntDivide 74: Trunc of each plus 0.5).
double power_of(double a, double b);
// a \ b on whole numbers; division by zero and the one overflowing quotient
// are run-time errors.
[[noreturn]] void integer_division_fault(int32_t a, int32_t b);
BASALT_HOT_INLINE int32_t checked_quotient(int32_t a, int32_t b)
{
    if (b == 0 || (a == INT32_MIN && b == -1)) [[unlikely]]
        integer_division_fault(a, b);
    return a / b;
}
// MOD and IntDivide of two whole 32-bit values (IntDivide's Trunc(x + 0.5)
// of a whole x is x, or x + 1 below zero).
BASALT_HOT_INLINE int32_t whole_remainder(int32_t a, int32_t b)
{
    return a - checked_quotient(a, b) * b;
}
BASALT_HOT_INLINE int32_t whole_quotient(int32_t a, int32_t b)
{
    return checked_quotient(a < 0 ? a + 1 : a, b < 0 ? b + 1 : b);
}
// AND, OR, XOR, MOD, SHL and SHR on operands already rounded to 32 bits.
[[gnu::always_inline]] inline int32_t binary_integer_operator(uint8_t token, int32_t x, int32_t y)
{
    switch (token) {
    case 50: return x & y;
    case 51: return x | y;
    case 52: return x ^ y;
    case 59: return whole_remainder(x, y);
    case 70: return static_cast<int32_t>(static_cast<uint32_t>(x) << (static_cast<uint32_t>(y) & 31));
    case 71: return static_cast<int32_t>(static_cast<uint32_t>(x) >> (static_cast<uint32_t>(y) & 31));
    default: return 0;
    }
}

[[gnu::always_inline]] inline double integer_operation(uint8_t token, double a, double b)
{
    switch (token) {
    case 53: return ~round32(a);
    case 74: {
        const int32_t x = trunc32(a + 0.5);
        const int32_t y = trunc32(b + 0.5);
        return checked_quotient(x, y);
    }
    default: break;
    }
    // Left operand first: its Round fault is the one reported.
    const int32_t x = round32(a);
    const int32_t y = round32(b);
    return binary_integer_operator(token, x, y);
}

// Pushes a Variant by the variant rule: it takes the kind of the expression it
// joins.
void push_variant(Interpreter&, EvalStacks&, const Variant&);

}
