// Brings a VT terminal up to date with the text screen: it remembers what the
// terminal shows and writes escape sequences for the cells that changed only,
// scrolling the terminal when the screen scrolled, into one batch of bytes.
#pragma once

#include "console/text_screen.hpp"

#include <array>
#include <string>

namespace basalt::console {

// The terminal cursor as the program left it.
struct CursorLook {
    int column = 0;
    int row = 0;
    int size = 25; // 0: hidden; 1 … 49 an underline, 50 and more a block
    bool shaped = false; // the program chose a size: the terminal's shape follows it
};

class Renderer {
public:
    // The terminal's size; a change redraws everything.
    void resize(int columns, int rows);
    int terminal_rows() const { return m_rows; }

    // Forget what the terminal shows: the next render clears it and draws
    // every cell.
    void invalidate() { m_clear = true; }

    // Appends to `out` what turns the terminal's picture into the screen's.
    // `scrolled` lines went off the top since the last render.
    void render(const TextScreen& screen, int scrolled, const CursorLook& cursor, std::string& out);

    // Appends the select-graphic-rendition sequence of an attribute (the
    // default attribute 7 is the terminal's own colours).
    static void append_attribute(uint16_t attribute, std::string& out);

private:
    void move_to(int column, int row, std::string& out);

    static constexpr uint32_t kUnknown = 0xFFFFFFFF;
    // What each cell of the terminal shows: character | attribute << 8, or
    // kUnknown. Filled by the first render (m_clear starts true), so a
    // program that never draws never touches it.
    std::array<uint32_t, kScreenCells> m_drawn;
    bool m_clear = true;
    int m_columns = kColumns;
    int m_rows = kRows;
    // The terminal's own cursor and colours; -1 when not known.
    int m_at_column = -1;
    int m_at_row = -1;
    int32_t m_attribute = -1;
    int m_cursor_look = -1;
};

}
