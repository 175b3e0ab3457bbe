/*
 * Puts standard input into raw, non-blocking termios mode and writes to standard output. It
 * records what it changed in sig_atomic_t globals, so restore_terminal can undo it from the atexit
 * hook, from the signal handlers or from release. Terminal's methods set those flags and the
 * handlers only read them. After a stop, the SIGTSTP handler takes the terminal again and, like
 * SIGWINCH, raises a flag that take_redraw consumes. lend and take_back switch between the saved
 * modes and the raw modes around a child process.
 */
#include "console/terminal.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace basalt::console {

namespace {

// What the way out must undo. Plain globals read by signal handlers: each is
// written before the flag that makes a handler look at it.
struct termios g_saved_modes;
// Kept so that the SIGTSTP handler and take_back can reapply raw mode without calling tcgetattr
// again.
struct termios g_raw_modes;
volatile sig_atomic_t g_modes_saved = 0;
volatile sig_atomic_t g_screen_taken = 0;
volatile sig_atomic_t g_cursor_shaped = 0;
volatile sig_atomic_t g_colours_written = 0;
// The 1-based row where the way out leaves the cursor; while it is 0, restore_terminal writes only
// a line break.
volatile sig_atomic_t g_end_row = 0;
// The height last reported by size(), which restore_terminal uses to keep the end row on the
// screen; 0 when it is not known.
volatile sig_atomic_t g_terminal_rows = 0;
// Set by SIGWINCH and after a continue from Ctrl+Z; cleared only by take_redraw.
volatile sig_atomic_t g_redraw = 0;
// A plain bool is enough, since only install_handlers touches it and it is never read inside a
// handler.
bool g_handlers_installed = false;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Retries after EINTR and resumes after a partial write; on any other error it returns, and the
// bytes left are not written.
void write_raw(const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Builds and writes the sequences that undo the screen's changes; only
// async-signal-safe calls, no allocation.
void restore_terminal()
{
    // Both add and the digit loop stop at the end of this buffer instead of running past it.
    char out[96];
    size_t n = 0;
    const auto add = [&](const char* text) {
        while (*text && n < sizeof out)
            out[n++] = *text++;
    };
    if (g_screen_taken || g_colours_written)
        add("\x1b[0m");
    if (g_screen_taken) {
        add("\x1b[?7h\x1b[?25h");
        if (g_cursor_shaped)
            add("\x1b[0 q");
        // For example, an end row of 27 on a 24-row terminal gives ESC[24;1H and then \r\n, which
        // scrolls the terminal by one line.
        int row = g_end_row;
        // Below the last line of a terminal no taller than the picture, a
        // line feed makes room.
        const bool scroll = g_terminal_rows > 0 && row > g_terminal_rows;
        if (scroll)
            row = g_terminal_rows;
        if (row > 0) {
            char digits[12];
            int count = 0;
            do {
                digits[count++] = static_cast<char>('0' + row % 10);
                row /= 10;
            } while (row > 0);
            add("\x1b[");
            while (count > 0 && n < sizeof out)
                out[n++] = digits[--count];
            add(";1H");
            if (scroll)
                add("\r\n");
        } else {
            add("\r\n");
        }
    }
    write_raw(out, n);
    // The modes come back after the bytes are queued; TCSADRAIN lets that output drain first.
    if (g_modes_saved)
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
}

void on_ending_signal(int signal_number)
{
    // errno is saved because write and tcsetattr may change it under the code that the signal
    // interrupted.
    const int saved_errno = errno;
    restore_terminal();
    // End as the signal would have ended the program.
    ::signal(signal_number, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal_number);
    errno = saved_errno;
}

// Raising SIGTSTP with the default action stops the process inside this handler, and execution
// continues here after SIGCONT.
void on_stop(int)
{
    const int saved_errno = errno;
    restore_terminal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(SIGTSTP);
    // Continued: take the terminal again and draw the screen anew.
    ::signal(SIGTSTP, on_stop);
    if (g_modes_saved)
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_raw_modes);
    g_redraw = 1;
    errno = saved_errno;
}

// Only the flag is set here; the new size is read by size() outside the handler.
void on_resize(int) { g_redraw = 1; }

void restore_at_exit() { restore_terminal(); }

// Installs the handlers once; SA_RESTART lets most calls interrupted by a resize resume instead of
// failing.
void install_handlers()
{
    if (g_handlers_installed)
        return;
    g_handlers_installed = true;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : kEndingSignals) {
        struct sigaction previous {};
        ::sigaction(signal_number, nullptr, &previous);
        // A signal the parent told us to ignore stays ignored.
        if (previous.sa_handler == SIG_IGN)
            continue;
        action.sa_handler = on_ending_signal;
        ::sigaction(signal_number, &action, nullptr);
    }
    // Stop and resize handlers are installed whatever the parent set for those signals.
    action.sa_handler = on_stop;
    ::sigaction(SIGTSTP, &action, nullptr);
    action.sa_handler = on_resize;
    ::sigaction(SIGWINCH, &action, nullptr);
    // The atexit hook covers exit() and a normal return; after release, restore_terminal writes
    // nothing there.
    std::atexit(restore_at_exit);
}

}

// Both streams are checked once, when the object is built; every later method relies on these two
// values.
Terminal::Terminal() : m_output_tty(::isatty(STDOUT_FILENO) == 1), m_input_tty(::isatty(STDIN_FILENO) == 1) {}

void Terminal::raw_input()
{
    // Does nothing for a non-terminal input or when raw mode is already on, so a second call keeps
    // the first saved modes.
    if (!m_input_tty || g_modes_saved)
        return;
    struct termios modes;
    if (::tcgetattr(STDIN_FILENO, &modes) != 0)
        return;
    g_saved_modes = modes;
    // Keys one at a time, unechoed, never waiting; Ctrl+C still interrupts, as
    // on a console, and Enter is the carriage return a console key gives.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    // With VMIN and VTIME both 0, read returns at once, possibly with no bytes; all waiting is
    // done by poll in read_available.
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    g_raw_modes = modes;
    install_handlers();
    // The flag is set only after both mode copies are filled and the handlers are in place, so a
    // signal can never restore from a half-written g_saved_modes.
    g_modes_saved = 1;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

void Terminal::screen_taken(bool cursor_shaped)
{
    if (!m_output_tty)
        return;
    // Handlers come before the flag, so a restore can be triggered as soon as the picture is
    // marked as drawn.
    install_handlers();
    g_cursor_shaped = cursor_shaped ? 1 : 0;
    g_screen_taken = 1;
}

void Terminal::colours_written()
{
    if (!m_output_tty || g_colours_written)
        return;
    install_handlers();
    g_colours_written = 1;
}

void Terminal::set_end_row(int row) { g_end_row = row; }

void Terminal::size(int& columns, int& rows) const
{
    struct winsize window {};
    // A window size with zero columns or rows counts as unknown, the same as a failed ioctl or a
    // non-terminal output.
    if (m_output_tty && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        columns = window.ws_col;
        rows = window.ws_row;
        g_terminal_rows = rows;
    } else {
        columns = rows = 0;
    }
}

// Resets colours, autowrap and the cursor, but keeps the flags, so a signal during the child still
// restores; take_back reapplies only the raw modes and writes nothing.
void Terminal::lend()
{
    if (g_screen_taken || g_colours_written)
        write_all(g_screen_taken ? "\x1b[0m\x1b[?7h\x1b[?25h" : "\x1b[0m");
    if (g_modes_saved)
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
}

void Terminal::take_back()
{
    if (g_modes_saved)
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_raw_modes);
}

bool Terminal::redraw_pending() const { return g_redraw != 0; }

bool Terminal::take_redraw()
{
    if (!g_redraw)
        return false;
    g_redraw = 0;
    return true;
}

void Terminal::write_all(std::string_view bytes) { write_raw(bytes.data(), bytes.size()); }

// Returns true for a timeout, for no data or for EINTR. It returns false once the input has ended,
// and on every call after that.
bool Terminal::read_available(std::string& into, int timeout_ms)
{
    if (m_input_ended)
        return false;
    struct pollfd input {STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&input, 1, timeout_ms);
    // An interruption, such as the one from SIGWINCH, counts as a timeout, so the caller can look
    // at the redraw flag.
    if (ready < 0 && errno == EINTR)
        ready = 0;
    if (ready <= 0)
        return true;
    if (input.revents & (POLLERR | POLLNVAL)) {
        m_input_ended = true;
        return false;
    }
    char buffer[256];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<size_t>(count));
        return true;
    }
    // On a terminal in this raw mode a read of 0 bytes only means nothing arrived; from a pipe or
    // a file it means the end.
    if (count == 0 && !m_input_tty) {
        m_input_ended = true; // the end of a pipe or a file
        return false;
    }
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
        m_input_ended = true;
        return false;
    }
    return true;
}

// Clearing the flags after the restore makes the destructor's second call and the atexit hook
// write nothing and leave the modes alone.
void Terminal::release()
{
    restore_terminal();
    g_modes_saved = 0;
    g_screen_taken = 0;
    g_colours_written = 0;
    g_cursor_shaped = 0;
}

}
