// PRINT to standard output, the unbuffered write (both through the console,
// which keeps its screen true and draws it once the program has taken it), and
// the end of the program.
#include "console/console.hpp"
#include "values/number_format.hpp"
#include "exec/statement_handlers.hpp"

#include <cstring>

namespace basalt {

namespace {

constexpr uint8_t kStayOnLine = 11;

}

bool print_line(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (interpreter.evaluate_last() == String)
        console_print(state, state.last_string);
    else
        console_print(state, format_print(state.last_number, state.decimal_separator));
    if (interpreter.code().read_u8() != kStayOnLine)
        console_print(state, "\r\n");
    return false;
}

bool write_unbuffered(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (interpreter.evaluate_last() == String) {
        // The text is handed over as a zero-terminated string: it ends at its
        // first NUL byte.
        const std::string& text = state.last_string;
        console_write_unbuffered(state, std::string_view(text.data(), std::strlen(text.c_str())));
    } else
        console_write_unbuffered(state, format_plain(state.last_number, state.decimal_separator));
    if (interpreter.code().read_u8() != kStayOnLine)
        console_write_unbuffered(state, "\n");
    return false;
}

bool end_program(Interpreter&) { throw ProgramExit{0}; }

}
