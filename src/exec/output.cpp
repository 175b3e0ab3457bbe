// PRINT to standard output, the unbuffered write, and the end of the program.
#include "values/number_format.hpp"
#include "exec/statement_handlers.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace basalt {

namespace {

void write_standard_output(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) [[unlikely]]
        throw RuntimeError(std::string("I/O error writing to standard output: ") + std::strerror(errno));
}

// The unbuffered write goes straight to the file descriptor, past the buffered
// output that PRINT uses (which is always flushed, so the two never interleave
// out of order).
void write_descriptor(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return; // the result of the system write is not checked
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
}

constexpr uint8_t kStayOnLine = 11;

}

bool print_line(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (interpreter.evaluate_last() == String)
        write_standard_output(state.last_string);
    else
        write_standard_output(format_print(state.last_number, state.decimal_separator));
    if (interpreter.code().read_u8() != kStayOnLine)
        write_standard_output("\r\n");
    return false;
}

bool write_unbuffered(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (interpreter.evaluate_last() == String) {
        // The text is handed over as a zero-terminated string: it ends at its
        // first NUL byte.
        const std::string& text = state.last_string;
        write_descriptor(std::string_view(text.data(), std::strlen(text.c_str())));
    } else
        write_descriptor(format_plain(state.last_number, state.decimal_separator));
    if (interpreter.code().read_u8() != kStayOnLine)
        write_descriptor("\n");
    return false;
}

bool end_program(Interpreter&) { throw ProgramExit{0}; }

}
