// Turns the bytes a terminal sends for key presses into key events: plain
// characters (UTF-8 into the screen's character set), control characters,
// Alt as an Esc prefix, and the escape sequences of xterm and its kin, VT220
// (ESC[n~), SS3 forms, the Linux console (ESC[[A), rxvt, tmux and screen, with
// xterm's modifier parameters (ESC[1;5A) and CSI u.
#pragma once

#include "console/key_event.hpp"

#include <deque>
#include <string>
#include <string_view>

namespace basalt::console {

class KeyDecoder {
public:
    void feed(std::string_view bytes) { m_pending.append(bytes); }

    // Decodes the complete keys among the bytes fed so far. A sequence that may
    // still be incomplete (a lone Esc, the start of an escape sequence or of a
    // UTF-8 character) stays buffered unless `more_input` is false: then it is
    // taken as it stands (a lone Esc is the Esc key).
    void decode(std::deque<KeyEvent>& out, bool more_input);

    // True while bytes wait that may be the start of a longer sequence.
    bool holds_partial() const { return !m_pending.empty(); }

private:
    std::string m_pending;
};

}
