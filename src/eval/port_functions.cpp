// Reads of processor I/O ports. The only device behind them is the virtual
// PC speaker of the audio module; any other port stops the program.
#include "audio/audio.hpp"
#include "eval/function_handlers.hpp"
#include "values/numeric.hpp"

namespace basalt {

void fn_port_in_word(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t port = round32(interpreter.evaluate_number());
    stacks.push_number(audio::read_port_word(interpreter.state(), port));
}

void fn_port_in_byte(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t port = round32(interpreter.evaluate_number());
    stacks.push_number(audio::read_port_byte(interpreter.state(), port));
}

}
