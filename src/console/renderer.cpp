#include "console/renderer.hpp"

#include "console/cp437.hpp"

#include <algorithm>

namespace basalt::console {

namespace {

void append_number(int n, std::string& out)
{
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0)
        out += digits[--count];
}

// The console numbers its colours blue = 1, green = 2, red = 4; the terminal
// red = 1, green = 2, blue = 4.
int terminal_colour(int console_colour) { return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2); }

uint32_t packed(const Cell& cell) { return cell.character | static_cast<uint32_t>(cell.attribute) << 8; }

}

void Renderer::append_attribute(uint16_t attribute, std::string& out)
{
    if (attribute == kDefaultAttribute) {
        out += "\x1b[0m";
        return;
    }
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 15;
    out += "\x1b[0;";
    append_number((foreground & 8 ? 90 : 30) + terminal_colour(foreground), out);
    out += ';';
    append_number((background & 8 ? 100 : 40) + terminal_colour(background), out);
    if (attribute & 0x8000)
        out += ";4";
    if (attribute & 0x4000)
        out += ";7";
    out += 'm';
}

void Renderer::resize(int columns, int rows)
{
    if (columns <= 0 || rows <= 0)
        columns = kColumns, rows = kRows;
    if (columns != m_columns || rows != m_rows) {
        m_columns = columns;
        m_rows = rows;
        m_clear = true;
    }
}

void Renderer::move_to(int column, int row, std::string& out)
{
    if (column == m_at_column && row == m_at_row)
        return;
    if (row == m_at_row && column > m_at_column && m_at_column >= 0 && column - m_at_column <= 4) {
        // A short hop right is shorter as a cursor-forward sequence.
        out += "\x1b[";
        if (column - m_at_column > 1)
            append_number(column - m_at_column, out);
        out += 'C';
    } else {
        out += "\x1b[";
        append_number(row + 1, out);
        out += ';';
        append_number(column + 1, out);
        out += 'H';
    }
    m_at_column = column;
    m_at_row = row;
}

void Renderer::render(const TextScreen& screen, int scrolled, const CursorLook& cursor, std::string& out)
{
    const int rows = std::min(m_rows, kRows);
    const int columns = std::min(m_columns, kColumns);
    if (m_clear) {
        // Autowrap off: a character in the terminal's last column must not move
        // the rest of the picture.
        out += "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
        m_drawn.fill(packed(Cell{}));
        m_attribute = kDefaultAttribute;
        m_at_column = 0;
        m_at_row = 0;
        m_cursor_look = -1;
        m_clear = false;
    } else if (scrolled > 0) {
        if (scrolled < kRows && m_rows >= kRows) {
            // Scroll the terminal's top 25 lines as the screen scrolled: line
            // feeds at the bottom of a scrolling region, which every VT
            // terminal knows. The lines that come in are drawn like any other.
            out += "\x1b[0m\x1b[1;25r\x1b[25;1H";
            out.append(static_cast<size_t>(scrolled), '\n');
            out += "\x1b[r";
            m_attribute = kDefaultAttribute;
            m_at_column = m_at_row = -1;
            std::copy(m_drawn.begin() + scrolled * kColumns, m_drawn.end(), m_drawn.begin());
            std::fill(m_drawn.end() - scrolled * kColumns, m_drawn.end(), kUnknown);
        } else {
            m_drawn.fill(kUnknown);
        }
    }

    const Cell* cells = screen.cells();
    for (int row = 0; row < rows; ++row) {
        const int base = row * kColumns;
        for (int column = 0; column < columns; ++column) {
            const Cell& cell = cells[base + column];
            const uint32_t look = packed(cell);
            if (m_drawn[static_cast<size_t>(base + column)] == look)
                continue;
            move_to(column, row, out);
            if (m_attribute != cell.attribute) {
                append_attribute(cell.attribute, out);
                m_attribute = cell.attribute;
            }
            out += cp437_glyph(cell.character);
            m_drawn[static_cast<size_t>(base + column)] = look;
            // In the last column the cursor stays put (autowrap is off).
            if (column + 1 < m_columns)
                ++m_at_column;
            else
                m_at_column = -1;
        }
    }

    const int size = cursor.size;
    const bool inside = cursor.column >= 0 && cursor.column < columns && cursor.row >= 0 && cursor.row < rows;
    // 0 hidden, 1 the terminal's own shape, 2 an underline, 3 a block.
    const int look = !inside || size <= 0 ? 0 : !cursor.shaped ? 1 : size >= 50 ? 3 : 2;
    if (look > 0)
        move_to(cursor.column, cursor.row, out);
    if (look != m_cursor_look) {
        static constexpr const char* kLooks[] = {"\x1b[?25l", "\x1b[?25h", "\x1b[?25h\x1b[3 q", "\x1b[?25h\x1b[1 q"};
        out += kLooks[look];
        m_cursor_look = look;
    }
}

}
