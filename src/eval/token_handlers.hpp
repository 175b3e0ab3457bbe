// The handlers behind the token table, and the helpers operands share.
#pragma once

#include "exec/interpreter.hpp"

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

// Pushes a Variant by the variant rule: it takes the kind of the expression it
// joins.
void push_variant(Interpreter&, EvalStacks&, const Variant&);

}
