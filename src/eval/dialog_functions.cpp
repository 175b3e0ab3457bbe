// MessageBox and MessageDialog: the dialogs that give their answer back.
#include "eval/function_handlers.hpp"
#include "ui/dialogs.hpp"
#include "values/numeric.hpp"

namespace basalt {

void fn_message_box(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    // Each evaluate_last leaves its string in LastString, so the text is copied out before the
    // caption's evaluation overwrites it; the arguments are read in the order text, caption,
    // style.
    const std::string text = state.last_string;
    interpreter.evaluate_last();
    const std::string caption = state.last_string;
    const int32_t style = trunc32(interpreter.evaluate_number());
    stacks.push_number(show_system_message_box(state, text, caption, static_cast<uint32_t>(style)));
}

void fn_message_dialog(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    const std::string text = state.last_string;
    // The three numbers go through round32 here, where MessageBox passes its style through
    // trunc32; they are read in the order type, buttons, help.
    const int32_t type = round32(interpreter.evaluate_number());
    const int32_t buttons = round32(interpreter.evaluate_number());
    const int32_t help = round32(interpreter.evaluate_number());
    stacks.push_number(show_message_dialog(state, text, type, buttons, help));
}

}
