// Scripted keys (the BASALT_KEYS setting): text typed as it stands, plus key
// names in braces: {Enter} {Esc} {Tab} {Backspace} {Space} {Up} {Down} {Left}
// {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1} … {F12}, the lone
// modifiers {Shift} {Ctrl} {Alt} {CapsLock} {NumLock} {ScrollLock}, prefixes
// {Ctrl+…} {Alt+…} {Shift+…} (as in {Ctrl+C} or {Shift+F5}), {{} and {}} for
// the braces, and {wait N}: the keys after it arrive N milliseconds after the
// program has read every key before it.
#pragma once

#include "console/key_event.hpp"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace basalt::console {

struct ScriptItem {
    KeyEvent key;
    int wait_ms = -1; // a pause instead of a key when 0 or more
};

// The items of a script; std::invalid_argument naming what is wrong.
std::vector<ScriptItem> parse_key_script(std::string_view script);

}
