// What the rest of the runtime calls in the console: the output of the PRINT
// statements, the flush before the program waits, and the end of the run.
// The statement and function handlers are in console_handlers.hpp.
#pragma once

#include "loader/runtime_state.hpp"

#include <string_view>

namespace basalt {

namespace console {
class ConsoleState;
}

// The console's record, configured on first use.
console::ConsoleState& console_of(RuntimeState& state);

// PRINT's text: the plain standard output stream until the program takes the
// screen, the screen after. Raises the I/O error when standard output fails.
void console_print(RuntimeState& state, std::string_view text);
// The same for a text and the line end after it, flushed once: one write.
void console_print_line(RuntimeState& state, std::string_view text);

// The unbuffered write's text (straight to the descriptor while the stream is
// plain).
void console_write_unbuffered(RuntimeState& state, std::string_view text);

// Brings the terminal up to date; statements that wait (sleeps, running a
// process, dialogs) call it first. Costs nothing when the console is unused.
void console_flush(RuntimeState& state);

// Around running a process and waiting for it: the child gets the terminal
// with the settings it had before the program; afterwards the program's screen
// is drawn again.
void console_lend_terminal(RuntimeState& state);
void console_take_terminal_back(RuntimeState& state);

// Around a read from standard input (the line input functions): the
// terminal's own line editing and echo while the program reads, then the
// program's settings again, with the echoed text on the screen as a console
// shows it.
void console_begin_input(RuntimeState& state);
void console_end_input(RuntimeState& state, std::string_view echoed);

// The Windows key-state calls: whether a key with the virtual-key code waits
// in the console's key queue or was read since the last query for it; Forget
// starts a new "since the last query" for that key.
enum class KeyQuery { Keep, Forget };
bool console_key_pressed(RuntimeState& state, int virtual_key, KeyQuery query);

// The end of the run, on every path: draws what is left, gives the terminal
// back, writes the screen dump (BASALT_SCREEN_DUMP). Called before a run-time
// error is reported so that the message lands below the screen.
void finish_console(RuntimeState& state);

}
