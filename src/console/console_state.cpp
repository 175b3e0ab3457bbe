/*
 * Keeps the console's shadow screen, spare pages and key queue, and sends text either to the plain
 * standard output stream or, once the screen is taken on a terminal, to a flusher thread that
 * renders the shadow screen at most kFlushInterval after a change. While the console is active the
 * shadow screen follows the stream from the start, so taking the screen or writing the dump shows
 * earlier output. m_screen_lock guards shared state only after the flusher starts, which guard()
 * reflects. configure comes first; finish, also run by the destructor, stops the thread, draws the
 * rest, releases the terminal and writes the dump.
 */
#include "console/console_state.hpp"

#include "console/cp437.hpp"
#include "loader/file_access.hpp"
#include "values/runtime_error.hpp"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace basalt::console {

namespace {

// Output reaches the terminal at most this long after it was written.
constexpr auto kFlushInterval = std::chrono::milliseconds(8);
// How often an idle flusher looks for a resize or a return from Ctrl+Z.
constexpr auto kIdleLook = std::chrono::milliseconds(50);
// How long the rest of an escape sequence may take to arrive after its Esc.
constexpr int kEscapeTimeoutMs = 25;

int64_t now_precise_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Page 0 stands for the screen in copy_page, so spare pages are numbered from 1.
bool valid_page(int32_t page) { return page >= 1 && page <= kPages; }

}

ConsoleState::ConsoleState() = default;

ConsoleState::Page& ConsoleState::writable_page(int32_t page)
{
    // All pages are allocated together on the first write; the array has kPages + 1 entries so a
    // page number indexes it directly. The caller must pass a page already checked.
    if (!m_pages) {
        // The pages start zero-filled: character 0 in attribute 0.
        m_pages = std::make_unique<std::array<Page, kPages + 1>>();
        for (auto& each : *m_pages)
            each.fill(Cell{0, 0});
    }
    return (*m_pages)[static_cast<size_t>(page)];
}

const Cell& ConsoleState::page_cell(int page, int index) const
{
    static const Cell kZero{0, 0};
    // Reading never allocates: before any page was written, every cell reads as zero, the same as
    // a fresh page.
    return m_pages ? (*m_pages)[static_cast<size_t>(page)][static_cast<size_t>(index)] : kZero;
}

ConsoleState::~ConsoleState() { finish(); }

void ConsoleState::configure(const RuntimeState& state)
{
    // Set before the inactive return, so console_of configures each record once even when the
    // console stays inactive.
    m_configured = true;
    m_mode = state.mode;
    m_devices = state.console_devices;
    if (!active())
        return;
    if (m_devices == ConsoleDevices::Process)
        m_terminal.emplace();
    if (const char* keys = std::getenv("BASALT_KEYS"); keys && *keys) {
        try {
            m_script = parse_key_script(keys);
        } catch (const std::invalid_argument& error) {
            m_script_error = std::string("BASALT_KEYS: ") + error.what();
        }
    }
    if (const char* dump = std::getenv("BASALT_SCREEN_DUMP"); dump && *dump)
        m_dump_path = dump;
}

// ---- output -----------------------------------------------------------------

void ConsoleState::write_stream(std::string_view text, bool buffered, Flush flush)
{
    // Colours chosen by the program travel in the plain stream as escape
    // sequences when it goes to a terminal.
    std::string with_colour;
    // m_stream_attribute is the attribute the stream last switched to, so an escape is sent only
    // on a change and never without text to follow it.
    if (m_colour_stream && m_stream_attribute != m_attribute && !text.empty()) {
        Renderer::append_attribute(m_attribute, with_colour);
        m_stream_attribute = m_attribute;
        with_colour.append(text);
        text = with_colour;
    }
    if (buffered) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            (flush == Flush::Now && std::fflush(stdout) != 0)) [[unlikely]]
            throw RuntimeError(std::string("I/O error writing to standard output: ") + std::strerror(errno));
    } else {
        // The result of the unbuffered write is not checked.
        Terminal::write_all(text);
    }
}

void ConsoleState::print(std::string_view text) { write_text(text, true); }

void ConsoleState::print_line(std::string_view text)
{
    // This text is not flushed, so the line end's write flushes both together.
    write_text(text, true, Flush::Later);
    write_text("\r\n", true);
}

void ConsoleState::write_unbuffered(std::string_view text) { write_text(text, false); }

void ConsoleState::write_text(std::string_view text, bool buffered, Flush flush)
{
    // While active and unfinished, all text also goes into the shadow screen; once drawing has
    // started the renderer is the only path to the terminal and the stream is skipped.
    if (active() && !m_finished) {
        auto held = guard();
        m_screen.write(text, m_attribute);
        if (m_drawing) {
            changed();
            return;
        }
    }
    write_stream(text, buffered, flush);
}

void ConsoleState::take_screen()
{
    if (m_screen_taken || !active() || m_finished)
        return;
    m_screen_taken = true;
    // A screen taken without terminal output leaves m_drawing false, so text keeps flowing through
    // the plain stream.
    if (!m_terminal || !m_terminal->output_is_terminal())
        return; // nothing is drawn; the shadow screen is all there is
    std::fflush(stdout);
    m_drawing = true;
    // No echo of typed keys across the picture.
    m_terminal->raw_input();
    m_terminal->screen_taken(m_cursor.shaped);
    int columns = 0, rows = 0;
    m_terminal->size(columns, rows);
    m_renderer.resize(columns, rows);
    m_renderer.invalidate();
    m_dirty = true;
    m_dirty_since = Clock::now();
    // The thread is started last: guard() locks only once it is joinable, so everything above ran
    // unlocked and the flusher finds the renderer already sized.
    m_flusher_thread = std::thread([this] { flusher(); });
}

std::unique_lock<std::mutex> ConsoleState::guard()
{
    if (m_flusher_thread.joinable())
        return std::unique_lock<std::mutex>(m_screen_lock);
    return {};
}

void ConsoleState::changed()
{
    // Called with the lock held. The first change stamps the time and wakes the flusher, which
    // draws kFlushInterval later. Example: changes at 0, 3 and 9 ms: the first wakes the flusher,
    // the second only waits, the third finds 9 ms past the stamp and draws on the caller's thread.
    if (!m_dirty) {
        m_dirty = true;
        m_dirty_since = Clock::now();
        m_wake.notify_one();
    } else if (Clock::now() - m_dirty_since >= kFlushInterval) {
        // Continuous output: drawn as it goes, every interval.
        flush_held();
    }
}

void ConsoleState::flusher()
{
    // Signals are for the interpreter's thread.
    sigset_t all;
    // All signals are blocked here so that the process's signals reach the interpreter's thread.
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock<std::mutex> held(m_screen_lock);
    while (!m_stop) {
        // While lent or idle it wakes every kIdleLook so a pending redraw is noticed without any
        // output.
        if (m_lent || (!m_dirty && !m_terminal->redraw_pending())) {
            m_wake.wait_for(held, kIdleLook);
            continue;
        }
        const Clock::time_point due = m_dirty ? m_dirty_since + kFlushInterval : Clock::now();
        if (Clock::now() < due) {
            m_wake.wait_until(held, due);
            continue;
        }
        flush_held();
    }
}

void ConsoleState::stop_flusher()
{
    if (!m_flusher_thread.joinable())
        return;
    {
        // m_stop is set under the lock so the flusher cannot miss it between its check and its
        // wait.
        std::lock_guard<std::mutex> held(m_screen_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_flusher_thread.join();
}

void ConsoleState::flush()
{
    auto held = guard();
    flush_held();
}

void ConsoleState::flush_held()
{
    if (!m_drawing)
        return;
    // A pending redraw resizes the renderer to the terminal's current size and invalidates it, so
    // the whole screen is drawn even when nothing else changed.
    if (m_terminal->take_redraw()) {
        int columns = 0, rows = 0;
        m_terminal->size(columns, rows);
        m_renderer.resize(columns, rows);
        m_renderer.invalidate();
        m_dirty = true;
    }
    if (!m_dirty)
        return;
    m_out.clear();
    m_cursor.column = m_screen.cursor_column();
    m_cursor.row = m_screen.cursor_row();
    m_renderer.render(m_screen, m_screen.take_scrolled(), m_cursor, m_out);
    m_out.append(static_cast<size_t>(m_screen.take_bells()), '\a');
    Terminal::write_all(m_out);
    m_dirty = false;
    m_terminal->set_end_row(end_row());
}

void ConsoleState::lend_terminal()
{
    if (!m_terminal || m_finished)
        return;
    auto held = guard();
    // Pending output is drawn and the stdio buffer emptied before the child gets the terminal;
    // m_lent then keeps the flusher from drawing.
    flush_held();
    std::fflush(stdout);
    m_terminal->lend();
    m_stream_attribute = kDefaultAttribute; // lending reset the colours
    m_lent = true;
}

void ConsoleState::take_terminal_back_after_input(std::string_view echoed)
{
    if (!m_terminal || m_finished)
        return;
    {
        auto held = guard();
        if (active() && m_terminal->input_is_terminal())
            m_screen.write(echoed, m_attribute);
    }
    take_terminal_back();
}

void ConsoleState::take_terminal_back()
{
    if (!m_terminal || m_finished)
        return;
    auto held = guard();
    m_lent = false;
    m_terminal->take_back();
    if (m_drawing) {
        m_renderer.invalidate();
        m_dirty = true;
        flush_held();
    }
}

int ConsoleState::end_row() const
{
    // Below the last line that holds anything, and below the cursor.
    int last = m_screen.cursor_row();
    // Scans upward from the bottom row and stops at the first row below the cursor that is not
    // blank; a cell is blank when it holds a space or 0 in the default attribute. Example: the
    // cursor on row 3 and every row below it blank gives 5.
    for (int row = kRows - 1; row > last; --row) {
        bool blank = true;
        for (int column = 0; column < kColumns && blank; ++column) {
            const Cell& cell = m_screen.cell(row * kColumns + column);
            blank = (cell.character == ' ' || cell.character == 0) && cell.attribute == kDefaultAttribute;
        }
        if (!blank) {
            last = row;
            break;
        }
    }
    return last + 2;
}

void ConsoleState::finish()
{
    if (m_finished)
        return;
    // The flusher is stopped first so the last draw runs on this thread alone; m_dirty forces that
    // draw.
    stop_flusher();
    if (m_drawing) {
        m_dirty = true;
        // Exceptions are swallowed because finish runs from the destructor and before a run-time
        // error is reported.
        try {
            flush();
        } catch (...) {
        }
    }
    if (m_terminal)
        m_terminal->release();
    m_finished = true;
    m_drawing = false;
    if (!m_dump_path.empty() && active())
        write_dump();
}

void ConsoleState::write_dump() const
{
    // The text as UTF-8 lines (trailing blanks dropped), an empty line, then the
    // attributes in hexadecimal, 80 to a line.
    std::string text;
    for (int row = 0; row < kRows; ++row) {
        std::string line;
        for (int column = 0; column < kColumns; ++column)
            line += cp437_glyph(m_screen.cell(row * kColumns + column).character);
        // A line of spaces alone becomes empty: npos plus one wraps to 0.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    text += '\n';
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            char hex[8];
            std::snprintf(hex, sizeof hex, column ? " %02X" : "%02X", m_screen.cell(row * kColumns + column).attribute);
            text += hex;
        }
        text += '\n';
    }
    if (!write_whole_file(m_dump_path, text.data(), text.size()))
        std::fprintf(stderr, "basalt: cannot write the screen dump '%s'\n", m_dump_path.c_str());
}

// ---- screen operations --------------------------------------------------------

void ConsoleState::set_cursor_shape(int32_t size)
{
    if (!active())
        return;
    take_screen();
    auto held = guard();
    m_cursor.size = size <= 0 ? 0 : size;
    m_cursor.shaped = true;
    if (m_drawing)
        m_terminal->screen_taken(true);
    changed();
}

void ConsoleState::locate(uint8_t column, uint8_t row)
{
    if (!active())
        return;
    take_screen();
    auto held = guard();
    // The page cursor takes the position even off the screen: a column of 0 gives -1, which wraps
    // to 65535, so print_to_page then drops its text.
    m_page_column = static_cast<uint16_t>(column - 1);
    m_page_row = static_cast<uint16_t>(row - 1);
    // A position outside the screen leaves the cursor where it is, as the
    // console refuses it.
    if (column >= 1 && column <= kColumns && row >= 1 && row <= kRows) {
        m_screen.move_cursor(column - 1, row - 1);
        changed();
    }
}

void ConsoleState::clear_screen()
{
    if (!active())
        return;
    take_screen();
    auto held = guard();
    m_screen.fill(m_attribute);
    m_page_column = m_page_row = 0;
    m_screen.move_cursor(0, 0);
    changed();
}

void ConsoleState::set_foreground(uint8_t colour)
{
    if (!active())
        return;
    // The low four bits are the foreground, the high four the background: attribute 0x17 with
    // colour 14 becomes 0x1E. The first colour on terminal output turns on colours in the plain
    // stream.
    m_attribute = static_cast<uint16_t>((colour & 15) | (m_attribute & 0xF0));
    if (m_terminal && m_terminal->output_is_terminal() && !m_colour_stream) {
        m_colour_stream = true;
        m_terminal->colours_written();
    }
}

void ConsoleState::set_background(uint8_t colour)
{
    if (!active())
        return;
    m_attribute = static_cast<uint16_t>((colour * 16) | (m_attribute & 15));
    if (m_terminal && m_terminal->output_is_terminal() && !m_colour_stream) {
        m_colour_stream = true;
        m_terminal->colours_written();
    }
}

void ConsoleState::set_title(std::string_view text)
{
    if (!active() || !m_terminal || !m_terminal->output_is_terminal())
        return;
    // The title ends at its first NUL; control characters would end the
    // title sequence early or start another one, so they are left out.
    std::string sequence = "\x1b]0;";
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == 0)
            break;
        if (byte >= 32 && byte != 127)
            sequence += byte < 128 ? std::string_view(&c, 1) : cp437_glyph(byte);
    }
    sequence += '\a';
    auto held = guard();
    flush_held();
    std::fflush(stdout);
    Terminal::write_all(sequence);
}

void ConsoleState::copy_screen_to_page(int32_t page)
{
    if (!active() || !valid_page(page))
        return;
    Page& cells = writable_page(page);
    for (int i = 0; i < kScreenCells; ++i)
        cells[static_cast<size_t>(i)] = m_screen.cell(i);
}

void ConsoleState::copy_page(int32_t source, int32_t destination)
{
    if (!active() || source < 0 || source > kPages || destination < 0 || destination > kPages)
        return;
    if (source == 0) {
        // Page 0 is the screen: the screen copied to a page.
        copy_screen_to_page(destination);
        return;
    }
    if (destination != 0) {
        // A page-to-page copy takes the whole page, its spare cells too; the first write of either
        // allocates all pages zero-filled.
        writable_page(destination) = writable_page(source);
        return;
    }
    take_screen();
    auto held = guard();
    for (int i = 0; i < kScreenCells; ++i)
        m_screen.set_cell(i, page_cell(source, i));
    changed();
}

void ConsoleState::screen_poke(uint32_t offset, int32_t value)
{
    if (!active() || offset >= kLastOffset)
        return; // offset 4000 would be the cell below the screen
    take_screen();
    auto held = guard();
    // Each cell takes two offsets, character then attribute: offset 161 is the attribute of cell
    // 80.
    const int index = static_cast<int>(offset / 2);
    Cell cell = m_screen.cell(index);
    if (offset % 2 == 0)
        cell.character = static_cast<uint8_t>(value);
    else
        cell.attribute = static_cast<uint16_t>(value);
    m_screen.set_cell(index, cell);
    changed();
}

void ConsoleState::page_poke(int32_t page, uint32_t offset, int32_t value)
{
    // Unlike the screen, a page also takes offset kLastOffset, which reaches its spare cell.
    if (!active() || !valid_page(page) || offset > kLastOffset)
        return;
    Cell& cell = writable_page(page)[offset / 2];
    if (offset % 2 == 0)
        cell.character = static_cast<uint8_t>(value);
    else
        cell.attribute = static_cast<uint16_t>(value);
}

int32_t ConsoleState::screen_peek(uint32_t offset) const
{
    if (!active() || offset >= kLastOffset)
        return 0;
    const Cell& cell = m_screen.cell(static_cast<int>(offset / 2));
    return offset % 2 == 0 ? cell.character : cell.attribute;
}

int32_t ConsoleState::page_peek(int32_t page, uint32_t offset) const
{
    if (!active() || !valid_page(page) || offset > kLastOffset)
        return 0;
    const Cell& cell = page_cell(page, static_cast<int>(offset / 2));
    return offset % 2 == 0 ? cell.character : cell.attribute;
}

int32_t ConsoleState::screen_cell(int32_t row, int32_t column, int32_t flag) const
{
    if (!active() || row < 1 || row > kRows || column < 1 || column > kColumns)
        return 0;
    const Cell& cell = m_screen.cell((row - 1) * kColumns + column - 1);
    return flag != 0 ? cell.attribute : cell.character;
}

void ConsoleState::print_to_page(int32_t page, std::string_view text)
{
    if (!active() || !valid_page(page))
        return;
    // Text that would fall outside the page (past its spare cell, or at a page
    // cursor that LOCATE put at 0) is dropped; the page cursor moves on anyway.
    Page& cells = writable_page(page);
    // Computed in 64 bits so a wrapped page cursor gives a large index that fails the bound check.
    const int64_t start = int64_t{m_page_row} * kColumns + m_page_column;
    for (size_t i = 0; i < text.size(); ++i) {
        const int64_t index = start + static_cast<int64_t>(i);
        if (index >= 0 && index < kPageCells)
            cells[static_cast<size_t>(index)] = Cell{static_cast<uint8_t>(text[i]), m_attribute};
    }
    m_page_column = static_cast<uint16_t>(m_page_column + text.size());
}

void ConsoleState::next_page_line()
{
    ++m_page_row;
    m_page_column = 0;
}

// ---- keys ---------------------------------------------------------------------

void ConsoleState::pump_keys()
{
    // Scripted keys first; a pause starts when every key before it was read.
    while (m_script_at < m_script.size()) {
        // Items with a negative wait are keys and are queued at once; a pause sets its deadline on
        // its first call with the queue empty and returns early until it passes, so the terminal
        // is not read meanwhile. Example: a 200 ms pause reached at time t lets pump_keys go on to
        // the terminal only from t plus 200 ms.
        const ScriptItem& item = m_script[m_script_at];
        if (item.wait_ms < 0) {
            m_keys.push_back(item.key);
            ++m_script_at;
            continue;
        }
        if (!m_keys.empty())
            return;
        const int64_t now = now_precise_ns();
        if (!m_wait_until)
            m_wait_until = now + int64_t{item.wait_ms} * 1'000'000;
        if (now < *m_wait_until)
            return;
        m_wait_until.reset();
        ++m_script_at;
    }
    if (!m_terminal)
        return;
    m_terminal->raw_input();
    m_input.clear();
    bool more = m_terminal->read_available(m_input, 0);
    m_decoder.feed(m_input);
    m_decoder.decode(m_keys, true);
    // The rest of an escape sequence comes at once; an Esc alone is the key.
    for (int tries = 0; tries < 4 && more && m_decoder.holds_partial(); ++tries) {
        m_input.clear();
        more = m_terminal->read_available(m_input, kEscapeTimeoutMs);
        if (m_input.empty())
            break;
        m_decoder.feed(m_input);
        m_decoder.decode(m_keys, true);
    }
    // A partial sequence gets at most four further reads, each waiting up to kEscapeTimeoutMs and
    // stopping at the first empty one; if still partial, decode runs once more with false here.
    if (m_decoder.holds_partial())
        m_decoder.decode(m_keys, false);
}

bool ConsoleState::key_pending()
{
    if (!active() || m_finished)
        return false;
    // A bad BASALT_KEYS script, kept by configure, is raised here at the first key query.
    if (!m_script_error.empty()) [[unlikely]]
        throw RuntimeError(m_script_error);
    flush();
    pump_keys();
    return !m_keys.empty();
}

int16_t ConsoleState::read_key_code()
{
    if (!key_pending())
        return 0;
    const KeyEvent event = m_keys.front();
    m_keys.pop_front();
    // Each key read is remembered by its virtual-key code for key_pressed.
    if (const int key = virtual_key(event))
        m_read_keys.set(static_cast<size_t>(key));
    return key_code(event, m_report_modifiers != 0);
}

bool ConsoleState::key_pressed(int key, bool forget)
{
    if (key <= 0 || key > 255)
        return false;
    const auto bit = static_cast<size_t>(key);
    bool pressed = m_read_keys[bit];
    // key_pending takes in what the script and the terminal have ready.
    if (key_pending()) {
        for (const KeyEvent& event : m_keys)
            pressed = pressed || virtual_key(event) == key;
    }
    // Forgetting happens after the answer, so this call still reports a key read earlier; a key
    // only waiting in the queue is reported again next time.
    if (forget)
        m_read_keys.reset(bit);
    return pressed;
}

}
