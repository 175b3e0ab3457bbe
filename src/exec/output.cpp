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
    std::string number;
    const bool is_string = interpreter.evaluate_last() == String;
    if (!is_string)
        number = format_print(state.last_number, state.decimal_separator);
    const std::string_view text = is_string ? std::string_view(state.last_string) : std::string_view(number);
    // The text and its line end leave in one write. Without the byte that
    // says which, the text is printed before reading it fails.
    CodeStream& code = interpreter.code();
    if (code.at_end()) [[unlikely]]
        console_print(state, text);
    if (code.read_u8() != kStayOnLine)
        console_print_line(state, text);
    else
        console_print(state, text);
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
