// Built-in functions over strings and text conversion. Each argument is one
// expression evaluated into LastNumber / LastString.
#include "eval/function_handlers.hpp"
#include "values/number_format.hpp"

namespace basalt {

void fn_str_to_num(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    stacks.push_number(scan_number(state.last_string, state.decimal_separator));
}

void fn_num_to_str(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    const double x = interpreter.evaluate_number();
    stacks.push_string(format_general(x, 9, state.decimal_separator));
}

void fn_length(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last();
    stacks.push_number(static_cast<double>(interpreter.state().last_string.size()));
}

}
