// The dialog statements: the one-button message box, the system message box
// and the message dialog. The dialogs' answers are discarded here; the built-in
// functions of the same names give them back.
#include "exec/statement_handlers.hpp"
#include "ui/dialogs.hpp"
#include "values/numeric.hpp"

namespace basalt {

bool show_message_statement(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    show_message(state, state.last_string);
    return false;
}

bool message_box_statement(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    const std::string text = state.last_string;
    interpreter.evaluate_last();
    const std::string caption = state.last_string;
    const int32_t style = trunc32(interpreter.evaluate_number());
    show_system_message_box(state, text, caption, static_cast<uint32_t>(style));
    return false;
}

bool message_dialog_statement(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    const std::string text = state.last_string;
    const int32_t type = round32(interpreter.evaluate_number());
    const int32_t buttons = round32(interpreter.evaluate_number());
    const int32_t help = round32(interpreter.evaluate_number());
    show_message_dialog(state, text, type, buttons, help);
    return false;
}

}
