// The console's built-in functions: the key, the cursor position, screen and
// page peeks, the handles and single cells.
#include "console/console.hpp"
#include "console/console_handlers.hpp"
#include "console/console_state.hpp"
#include "exec/interpreter.hpp"
#include "values/numeric.hpp"

namespace basalt {

void fn_key_input(Interpreter& interpreter, EvalStacks& stacks)
{
    auto& console = console_of(interpreter.state());
    // A key code: a character, 0 for none, or minus a scan code for a key that
    // types nothing (given as Esc and the scan code).
    const int16_t code = console.key_pending() ? console.read_key_code() : 0;
    std::string& result = stacks.push_string_slot();
    result.clear();
    if (code > 0) {
        result += static_cast<char>(code);
    } else if (code < 0) {
        result += '\x1b';
        result += static_cast<char>(-code & 255);
    }
}

void fn_cursor_column(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last(); // an argument the function does not use
    stacks.push_number(console_of(interpreter.state()).cursor_column());
}

void fn_cursor_row(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(console_of(interpreter.state()).cursor_row());
}

void fn_screen_peek(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t offset = trunc32(interpreter.evaluate_number());
    stacks.push_number(console_of(interpreter.state()).screen_peek(static_cast<uint16_t>(offset)));
}

void fn_console_in_handle(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(console_of(interpreter.state()).input_handle());
}

void fn_page_peek(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t page = round32(interpreter.evaluate_number()) % 8;
    const int32_t offset = round32(interpreter.evaluate_number());
    auto& console = console_of(interpreter.state());
    stacks.push_number(page == 0 ? console.screen_peek(static_cast<uint16_t>(offset))
                                 : console.page_peek(page, static_cast<uint16_t>(offset)));
}

void fn_console_out_handle(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(console_of(interpreter.state()).output_handle());
}

void fn_screen_cell(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t row = trunc32(interpreter.evaluate_number());
    const int32_t column = trunc32(interpreter.evaluate_number());
    const int32_t flag = trunc32(interpreter.evaluate_number());
    stacks.push_number(console_of(interpreter.state()).screen_cell(row, column, flag));
}

}
