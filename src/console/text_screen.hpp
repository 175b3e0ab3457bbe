// The text screen as the program sees it: 80 x 25 cells of a character and an
// attribute, the cursor, and console-style text output (wrapping at column 80,
// scrolling at the bottom). Every screen operation works on this shadow; the
// renderer brings the terminal up to date from it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace basalt::console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kScreenCells = kColumns * kRows;

// Attribute bits: 1 blue, 2 green, 4 red, 8 intensity; the same shifted by 4
// for the background. Bits above 7 are kept (underscore 0x8000, reverse 0x4000).
inline constexpr uint16_t kDefaultAttribute = 0x07;

struct Cell {
    uint8_t character = ' ';
    uint16_t attribute = kDefaultAttribute;
    bool operator==(const Cell&) const = default;
};

class TextScreen {
public:
    TextScreen() { m_cells.fill(Cell{}); }

    const Cell& cell(int index) const { return m_cells[static_cast<size_t>(index)]; }
    const Cell* cells() const { return m_cells.data(); }
    void set_cell(int index, Cell value) { m_cells[static_cast<size_t>(index)] = value; }

    int cursor_column() const { return m_column; }
    int cursor_row() const { return m_row; }
    void move_cursor(int column, int row)
    {
        m_column = column;
        m_row = row;
    }

    // Writes text at the cursor as a console does: carriage return, line feed
    // (which also returns to column 0), backspace and tab move the cursor, a
    // bell is counted, every other byte is a character; the cursor wraps after
    // column 80 and the screen scrolls up from the bottom row.
    void write(std::string_view text, uint16_t attribute);

    // Every cell blank in the attribute; the cursor stays where it is.
    void fill(uint16_t attribute);

    // Lines scrolled off the top and bells rung since the last call.
    int take_scrolled()
    {
        const int n = m_scrolled;
        m_scrolled = 0;
        return n;
    }
    int take_bells()
    {
        const int n = m_bells;
        m_bells = 0;
        return n;
    }

private:
    void line_feed(uint16_t attribute);

    std::array<Cell, kScreenCells> m_cells;
    int m_column = 0;
    int m_row = 0;
    int m_scrolled = 0;
    int m_bells = 0;
};

}
