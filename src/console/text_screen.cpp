/*
 * Keeps the 80 x 25 cell array and the cursor, and applies console control bytes as text is
 * written. line_feed scrolls the whole array up by one row, blanks the new bottom row in the
 * writing attribute and counts the scroll. The renderer reads that count through take_scrolled and
 * scrolls the terminal to match.
 */
#include "console/text_screen.hpp"

#include <algorithm>

namespace basalt::console {

void TextScreen::line_feed(uint16_t attribute)
{
    m_column = 0;
    if (m_row < kRows - 1) {
        ++m_row;
        return;
    }
    std::copy(m_cells.begin() + kColumns, m_cells.end(), m_cells.begin());
    std::fill(m_cells.end() - kColumns, m_cells.end(), Cell{' ', attribute});
    ++m_scrolled;
}

void TextScreen::write(std::string_view text, uint16_t attribute)
{
    // A cursor placed outside the screen (which LOCATE does not allow, but a
    // later change of rule might) is brought back before anything is written.
    m_column = std::clamp(m_column, 0, kColumns - 1);
    m_row = std::clamp(m_row, 0, kRows - 1);
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        switch (byte) {
        case '\r':
            m_column = 0;
            continue;
        case '\n':
            line_feed(attribute);
            continue;
        case '\b':
            if (m_column > 0)
                --m_column;
            continue;
        case '\t':
            // Moves to the next multiple of 8: column 13 goes to 16, while column 75 goes to 80,
            // which is off the row, so a line feed follows.
            m_column = (m_column / 8 + 1) * 8;
            if (m_column >= kColumns)
                line_feed(attribute);
            continue;
        case '\a':
            ++m_bells;
            continue;
        default:
            m_cells[static_cast<size_t>(m_row * kColumns + m_column)] = Cell{byte, attribute};
            // The wrap happens right after the 80th character, so the cursor is never left at
            // column 80.
            if (++m_column == kColumns)
                line_feed(attribute);
        }
    }
}

void TextScreen::fill(uint16_t attribute) { m_cells.fill(Cell{' ', attribute}); }

}
