// The glyphs of the text screen's character set (code page 437) in UTF-8, and
// the way back from a typed Unicode character to that character set.
#pragma once

#include <cstdint>
#include <string_view>

namespace basalt::console {

// The UTF-8 text of the glyph a text screen shows for the byte; the control
// characters 1 … 31 and 127 have their pictures too, and 0 shows as a blank.
std::string_view cp437_glyph(uint8_t byte);

// The byte of code page 437 for a Unicode code point, or -1 when the character
// set has none.
int cp437_from_unicode(char32_t code_point);

}
