// Built-in functions over the process environment: the command line.
#include "eval/function_handlers.hpp"
#include "values/numeric.hpp"

namespace basalt {

void fn_arg_count(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(static_cast<double>(interpreter.state().command_line_args.size()) - 1);
}

void fn_arg_str(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t n = trunc32(interpreter.evaluate_number());
    const auto& args = interpreter.state().command_line_args;
    stacks.push_string(n >= 0 && static_cast<size_t>(n) < args.size() ? std::string_view(args[static_cast<size_t>(n)])
                                                                        : std::string_view());
}

}
