// Statements about processes: running command lines, pausing, the command-line
// items and the environment.
#include "console/console.hpp"
#include "exec/shell_process.hpp"
#include "exec/statement_handlers.hpp"
#include "values/numeric.hpp"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace basalt {

namespace {

// The most command-line items a program may make: enough for any real use,
// few enough that a wild index is an error rather than exhausted memory.
constexpr int32_t kMaxCommandLineItems = 1 << 20;

}

bool pause_statement(Interpreter& interpreter)
{
    // A negative time would be a wait of some 49 days as an unsigned count of
    // milliseconds; it does not wait at all.
    const int32_t milliseconds = trunc32(interpreter.evaluate_number() * 1000);
    if (milliseconds <= 0 || interpreter.state().sandboxed)
        return false;
    // The screen is up to date before the program sleeps.
    console_flush(interpreter.state());
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
    return false;
}

bool run_and_wait(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    if (state.sandboxed)
        return false;
    // The child gets the terminal as it was before the program, and the
    // program's screen is drawn again after it.
    console_lend_terminal(state);
    // A command line that cannot be started does nothing.
    if (const pid_t pid = start_shell(state.last_string); pid > 0)
        wait_for_process(pid);
    console_take_terminal_back(state);
    return false;
}

bool run_and_go_on(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    if (!state.sandboxed) {
        console_flush(state);
        start_shell_detached(state.last_string);
    }
    return false;
}

bool set_command_line_item(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    const int32_t index = trunc32(interpreter.evaluate_number());
    interpreter.evaluate_last();
    if (index < 0 || index >= kMaxCommandLineItems) [[unlikely]]
        throw RuntimeError("setarg: command-line item " + std::to_string(index) + " is outside 0 to " +
                           std::to_string(kMaxCommandLineItems - 1));
    auto& items = state.command_line_args;
    if (items.size() <= static_cast<size_t>(index))
        items.resize(static_cast<size_t>(index) + 1);
    items[static_cast<size_t>(index)] = state.last_string;
    return false;
}

bool set_environment_variable(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    const std::string& text = state.last_string;
    size_t split = text.find('=');
    if (split == std::string::npos)
        split = text.find(' ');
    std::string name, value;
    if (split == std::string::npos)
        value = text;
    else {
        name = text.substr(0, split);
        value = text.substr(split + 1);
    }
    // Both end at a zero byte; an empty name fails, and failure is ignored.
    if (!state.sandboxed)
        ::setenv(name.c_str(), value.c_str(), 1);
    return false;
}

}
