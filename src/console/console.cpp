/*
 * Entry points the rest of the runtime calls into the console record. Output and key queries
 * create and configure the record on first use through console_of, while flushing, lending the
 * terminal and taking it back act only on a record already started and do nothing otherwise.
 */
#include "console/console.hpp"

#include "console/console_state.hpp"

#include <cstdlib>

namespace basalt {

console::ConsoleState& console_of(RuntimeState& state)
{
    auto& console = state.subsystem<console::ConsoleState>();
    // configure runs once per record, on the first call that reaches it.
    if (!console.configured()) [[unlikely]]
        console.configure(state);
    return console;
}

void console_print(RuntimeState& state, std::string_view text) { console_of(state).print(text); }

void console_print_line(RuntimeState& state, std::string_view text) { console_of(state).print_line(text); }

void console_write_unbuffered(RuntimeState& state, std::string_view text) { console_of(state).write_unbuffered(text); }

void console_flush(RuntimeState& state)
{
    if (auto* console = state.subsystem_if_started<console::ConsoleState>())
        console->flush();
}

bool console_key_pressed(RuntimeState& state, int virtual_key, KeyQuery query)
{
    return console_of(state).key_pressed(virtual_key, query == KeyQuery::Forget);
}

void console_lend_terminal(RuntimeState& state)
{
    if (auto* console = state.subsystem_if_started<console::ConsoleState>())
        console->lend_terminal();
}

void console_take_terminal_back(RuntimeState& state)
{
    if (auto* console = state.subsystem_if_started<console::ConsoleState>())
        console->take_terminal_back();
}

// Beginning input is the same as lending the terminal; only the end differs, by putting the echoed
// text on the screen.
void console_begin_input(RuntimeState& state) { console_lend_terminal(state); }

void console_end_input(RuntimeState& state, std::string_view echoed)
{
    if (auto* console = state.subsystem_if_started<console::ConsoleState>())
        console->take_terminal_back_after_input(echoed);
}

void finish_console(RuntimeState& state)
{
    auto* console = state.subsystem_if_started<console::ConsoleState>();
    // A dump is written even for a program that never touched the console.
    if (!console && state.mode == ProgramMode::Console && std::getenv("BASALT_SCREEN_DUMP"))
        console = &console_of(state);
    if (console)
        console->finish();
}

}
