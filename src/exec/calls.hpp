// Calls of the program's own subroutines and functions: argument passing by
// value and by reference, entering and leaving call levels, variable argument
// lists, and the call operands of expressions.
#pragma once

#include "exec/interpreter.hpp"
#include "values/numeric.hpp"

namespace basalt {

// Statements.
bool call_subroutine(Interpreter&);
bool call_at_address(Interpreter&);
bool call_with_varargs(Interpreter&);
bool call_at_address_with_varargs(Interpreter&);
bool assign_argument(Interpreter&);

// Expression operands.
void token_user_function(Interpreter&, EvalStacks&);
void token_vararg_function(Interpreter&, EvalStacks&);
void token_indirect_function(Interpreter&, EvalStacks&);
void token_indirect_vararg_function(Interpreter&, EvalStacks&);

// Built-in functions over the arguments of calls.
void fn_vararg_number_count(Interpreter&, EvalStacks&);
void fn_vararg_string_count(Interpreter&, EvalStacks&);
void fn_vararg_number(Interpreter&, EvalStacks&);
void fn_vararg_string(Interpreter&, EvalStacks&);
void fn_next_param_number(Interpreter&, EvalStacks&);
void fn_next_param_string(Interpreter&, EvalStacks&);
void fn_function_result(Interpreter&, EvalStacks&);

// After a call (of a subroutine, a function or a library function), a byte 33
// runs the executor once more from the byte after it.
void run_continuation(Interpreter&);

// Compiled calls: the value or the reference of argument slot `slot` of the
// next call level, and a call of a function with a numeric result whose
// arguments are in place (the code position is the resume position after the
// arguments).
inline void store_argument(RuntimeState& state, uint32_t slot, double value)
{
    state.param_values[state.next_level_slot(slot)] = value;
}
inline void store_reference(RuntimeState& state, uint32_t slot, ParamRef reference)
{
    state.param_kinds[state.next_level_slot(slot)] = reference;
}
double call_numeric_function(Interpreter&, uint32_t entry, size_t resume);

// The stored value of numeric parameter `number` of the running call (0 for a
// slot never written); outside a call the read is a run-time error.
[[noreturn]] void raise_parameter_outside(uint32_t number);
[[gnu::always_inline]] inline double parameter_slot(RuntimeState& state, uint32_t number)
{
    if (number < state.level_slots()) [[likely]]
        return state.level_values()[number];
    if (state.call_depth <= 0) [[unlikely]]
        raise_parameter_outside(number);
    return 0;
}

// StoreParameterSum: an Integer/Long parameter plus a whole 32-bit constant
// (exact: no fault) into the next level's argument slot, LastNumber first.
[[gnu::always_inline]] inline void store_parameter_sum(RuntimeState& state, const CompiledOperation& operation)
{
    const double sum = round32(parameter_slot(state, operation.offset)) + operation.value;
    state.last_number = sum;
    store_argument(state, operation.count, sum);
}

// Stores a number into argument slot `number` of the running call (inside a
// call), converted for the argument's kind as an assignment to it does.
void store_parameter(RuntimeState&, uint8_t kind, unsigned number, double value);

// The reference slot of parameter `number` of the running call.
ParamRef& parameter_reference(RuntimeState&, unsigned number);

// Resolves a reference given as an array of variants or structures plus the
// subscripts that follow to the element's variant or structure number.
int32_t resolve_element_reference(Interpreter&, uint8_t code, uint8_t form, int32_t array_number);

}
