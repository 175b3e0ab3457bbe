// The process's terminal: raw, non-blocking key input through termios, the
// size, writing batches to standard output, and giving everything back. The
// settings that were changed come back on every way out: the normal end, a
// run-time error, exit(), and the signals that end a program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, which then end it with their usual status); Ctrl+Z gives the
// terminal back while the program is stopped and takes it again after.
#pragma once

#include <string_view>

namespace basalt::console {

class Terminal {
public:
    Terminal();
    ~Terminal() { release(); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool output_is_terminal() const { return m_output_tty; }
    bool input_is_terminal() const { return m_input_tty; }

    // Switches the input terminal to raw, non-blocking mode (once).
    void raw_input();
    // Notes that the screen is drawn from now on: the way out puts the cursor
    // below it and resets colours, cursor and autowrap.
    void screen_taken(bool cursor_shaped);
    // Notes that colours were written into the plain text stream.
    void colours_written();

    // The terminal's size in cells (0 when unknown).
    void size(int& columns, int& rows) const;
    // Takes and clears the notes of a resize or of a return from Ctrl+Z.
    bool take_redraw();
    bool redraw_pending() const;

    // Writes all of the bytes to standard output.
    static void write_all(std::string_view bytes);

    // Reads what is waiting on standard input without blocking; false at the end
    // of the input. With a timeout, waits that long for the first byte.
    bool read_available(std::string& into, int timeout_ms);

    // Lends the terminal to a child process the program waits for: its own
    // settings and a plain cursor and colours; then takes it back.
    void lend();
    void take_back();

    // The 1-based row below the picture where the way out leaves the cursor.
    void set_end_row(int row);

    // Gives back everything changed.
    void release();

private:
    bool m_output_tty = false;
    bool m_input_tty = false;
    bool m_input_ended = false;
};

}
