// The console's record in the RuntimeState: the shadow screen, the seven text
// pages, the current attribute, the page cursor, the key queue, and the
// terminal with its renderer. Every console statement and function works
// through it.
#pragma once

#include "console/key_decoder.hpp"
#include "console/key_script.hpp"
#include "console/renderer.hpp"
#include "console/terminal.hpp"
#include "console/text_screen.hpp"
#include "loader/runtime_state.hpp"

#include <array>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace basalt::console {

inline constexpr int kPages = 7;
inline constexpr int kPageCells = kScreenCells + 1; // the 80 x 25 image and one spare cell
inline constexpr uint32_t kLastOffset = 4000;       // the last poke and peek offset

// The console handles a console program reports (a windowed program's stay 0).
inline constexpr int kInputHandle = 3;
inline constexpr int kOutputHandle = 7;

class ConsoleState : public SubsystemState {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Console;

    ConsoleState();
    ~ConsoleState() override;

    // Reads the mode, the devices and the settings; once, on first use.
    void configure(const RuntimeState& state);
    bool configured() const { return m_configured; }
    bool active() const { return m_mode == ProgramMode::Console; }

    // Output of PRINT (through the buffered standard output) and of the
    // unbuffered write (straight to the descriptor): the plain text stream
    // until the screen is taken, the screen after.
    void print(std::string_view text);
    // PRINT's text and the line end after it, flushed together.
    void print_line(std::string_view text);
    void write_unbuffered(std::string_view text);

    // The screen operations.
    void set_cursor_shape(int32_t size);
    void locate(uint8_t column, uint8_t row);
    // A windowed program reads the zeroed scratch record: position 1, 1.
    int cursor_column() const { return active() ? m_screen.cursor_column() + 1 : 1; }
    int cursor_row() const { return active() ? m_screen.cursor_row() + 1 : 1; }
    void clear_screen();
    void set_foreground(uint8_t colour);
    void set_background(uint8_t colour);
    uint16_t text_attribute() const { return m_attribute; }
    void set_title(std::string_view text);
    void copy_screen_to_page(int32_t page);
    void copy_page(int32_t source, int32_t destination);
    void screen_poke(uint32_t offset, int32_t value);
    void page_poke(int32_t page, uint32_t offset, int32_t value);
    int32_t screen_peek(uint32_t offset) const;
    int32_t page_peek(int32_t page, uint32_t offset) const;
    int32_t screen_cell(int32_t row, int32_t column, int32_t flag) const;
    void print_to_page(int32_t page, std::string_view text);
    void next_page_line();
    void set_report_modifiers(uint8_t value) { m_report_modifiers = value; }

    // Keys.
    bool key_pending();
    int16_t read_key_code();
    // Whether a key with the virtual-key code waits in the queue or was read
    // since the last query that forgot it (the Windows key-state calls).
    bool key_pressed(int virtual_key, bool forget);

    int input_handle() const { return active() ? kInputHandle : 0; }
    int output_handle() const { return active() ? kOutputHandle : 0; }

    // Brings the terminal up to date now (before the program waits).
    void flush();

    // Around a child process that the program waits for: the terminal as it
    // was before the program, then the program's again, drawn anew (the
    // child may have written over it).
    void lend_terminal();
    void take_terminal_back();
    // After a read from standard input made while the terminal was lent: the
    // terminal's echo of the text, as a console echoes it, is on the screen.
    void take_terminal_back_after_input(std::string_view echoed);

    // Draws what is left, gives the terminal back and writes the screen dump;
    // the record does nothing visible afterwards.
    void finish();

    const TextScreen& screen() const { return m_screen; }
    const Cell& page_cell(int page, int index) const;

private:
    using Clock = std::chrono::steady_clock;

    void take_screen();
    // Holds the screen against the flusher while the caller changes it (a
    // lock only while the screen is drawn).
    std::unique_lock<std::mutex> guard();
    // With the screen held: notes a change; draws when the batch is old.
    void changed();
    void flush_held();
    void flusher();
    void stop_flusher();
    // The screen when it is taken, else the plain stream.
    enum class Flush { Now, Later };
    void write_text(std::string_view text, bool buffered, Flush flush = Flush::Now);
    void write_stream(std::string_view text, bool buffered, Flush flush);
    void pump_keys();
    void write_dump() const;
    int end_row() const;

    bool m_configured = false;
    bool m_finished = false;
    ProgramMode m_mode = ProgramMode::Console;
    ConsoleDevices m_devices = ConsoleDevices::Process;

    TextScreen m_screen;
    using Page = std::array<Cell, kPageCells>;
    // Pages 1 … 7, made (zero-filled) by the first write to any of them: most
    // programs never use them, and a page never written reads as zeros.
    Page& writable_page(int32_t page);
    std::unique_ptr<std::array<Page, kPages + 1>> m_pages;
    uint16_t m_attribute = kDefaultAttribute;
    uint16_t m_page_column = 0;
    uint16_t m_page_row = 0;
    uint8_t m_report_modifiers = 0;
    CursorLook m_cursor;

    // The terminal: whether the screen is taken, whether it is drawn, and the
    // attribute last written into the plain stream.
    std::optional<Terminal> m_terminal;
    Renderer m_renderer;
    bool m_screen_taken = false;
    bool m_drawing = false;
    bool m_dirty = false;
    Clock::time_point m_dirty_since;
    // The flusher thread draws a batch that nothing else flushes (the last
    // changes before a long computation) within the flush interval.
    std::thread m_flusher_thread;
    std::mutex m_screen_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_lent = false;
    uint16_t m_stream_attribute = kDefaultAttribute;
    bool m_colour_stream = false;
    std::string m_out;

    // Keys: the queue, the scripted keys and the decoder of typed bytes.
    std::deque<KeyEvent> m_keys;
    std::vector<ScriptItem> m_script;
    size_t m_script_at = 0;
    std::optional<int64_t> m_wait_until;
    std::string m_script_error;
    KeyDecoder m_decoder;
    std::string m_input;
    std::bitset<256> m_read_keys; // virtual keys read since their last query

    std::string m_dump_path;
};

}
