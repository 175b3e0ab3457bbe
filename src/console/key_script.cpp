/*
 * Turns a key script into a list of script items. Each plain character becomes the key that types
 * it, with a newline typed as Enter. Text in braces is either a wait of so many milliseconds or a
 * key name, which may carry ctrl+, alt+ and shift+ prefixes. The names are looked up
 * case-insensitively. A malformed brace, an unknown name or a bad wait throws
 * std::invalid_argument with a message naming the text.
 */
#include "console/key_script.hpp"

#include <cctype>
#include <charconv>
#include <string>

namespace basalt::console {

namespace {

// The cast to unsigned char keeps bytes above 127 within the range std::tolower accepts.
std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

struct Named {
    std::string_view name;
    KeyEvent key;
};

// The lookup tries the table first, then F1 … F12, then a single character. The single character
// is taken from the name as written, not lowered, so "A" keeps its capital and its Shift.
bool named_key(std::string_view name, KeyEvent& key)
{
    // Built on first use: a program without a key script never needs it.
    static const Named kNames[] = {
        {"enter", key_for_character('\r')},
        {"esc", key_for_character(27)},
        {"escape", key_for_character(27)},
        {"tab", key_for_character('\t')},
        {"backspace", key_for_character(8)},
        {"bs", key_for_character(8)},
        {"space", key_for_character(' ')},
        {"up", key_for_scan(ScanUp, 0)},
        {"down", key_for_scan(ScanDown, 0)},
        {"left", key_for_scan(ScanLeft, 0)},
        {"right", key_for_scan(ScanRight, 0)},
        {"home", key_for_scan(ScanHome, 0)},
        {"end", key_for_scan(ScanEnd, 0)},
        {"pgup", key_for_scan(ScanPageUp, 0)},
        {"pgdn", key_for_scan(ScanPageDown, 0)},
        {"ins", key_for_scan(ScanInsert, 0)},
        {"insert", key_for_scan(ScanInsert, 0)},
        {"del", key_for_scan(ScanDelete, 0)},
        {"delete", key_for_scan(ScanDelete, 0)},
        {"shift", {0, ScanLeftShift, Shift}},
        {"ctrl", {0, ScanCtrl, LeftCtrl}},
        {"alt", {0, ScanAlt, LeftAlt}},
        {"capslock", {0, ScanCapsLock, CapsLock}},
        {"numlock", {0, ScanNumLock, NumLock}},
        {"scrolllock", {0, ScanScrollLock, ScrollLock}},
    };
    const std::string wanted = lower(name);
    for (const auto& entry : kNames)
        if (entry.name == wanted) {
            key = entry.key;
            return true;
        }
    // "f" alone is too short to match here and falls through to the single character 'f'. "f0",
    // "f13" and "f1x" fail, and "f11" maps to ScanF11 because F11 and F12 are not contiguous with
    // F1 … F10.
    if (wanted.size() >= 2 && wanted[0] == 'f') {
        int number = 0;
        const auto [end, error] = std::from_chars(wanted.data() + 1, wanted.data() + wanted.size(), number);
        if (error == std::errc() && end == wanted.data() + wanted.size() && number >= 1 && number <= 12) {
            key = key_for_scan(static_cast<uint16_t>(number <= 10 ? ScanF1 + number - 1 : ScanF11 + number - 11), 0);
            return true;
        }
    }
    if (name.size() == 1) {
        key = key_for_character(static_cast<uint8_t>(name[0]));
        return true;
    }
    return false;
}

// Prefixes are stripped in any order until an unknown word or a '+' that ends the text. So
// "ctrl++" takes ctrl and then the key '+', while "win+a" reaches named_key whole and throws.
KeyEvent braced_key(std::string_view body)
{
    uint16_t modifiers = 0;
    std::string_view rest = body;
    for (;;) {
        const size_t plus = rest.find('+');
        if (plus == std::string_view::npos || plus + 1 == rest.size())
            break;
        const std::string prefix = lower(rest.substr(0, plus));
        if (prefix == "ctrl")
            modifiers |= LeftCtrl;
        else if (prefix == "alt")
            modifiers |= LeftAlt;
        else if (prefix == "shift")
            modifiers |= Shift;
        else
            break;
        rest.remove_prefix(plus + 1);
    }
    KeyEvent key;
    if (!named_key(rest, key))
        throw std::invalid_argument("unknown key name {" + std::string(body) + "}");
    // Ctrl+a: 'a' becomes 'A' (65), and 65 & 0x1F is 1, which is rebuilt as the control character
    // with a's scan code and LeftCtrl; Ctrl+@ gives 0.
    if (modifiers & LeftCtrl && key.character >= '@' && key.character <= '~' && key.character != '\r' &&
        key.character != '\t' && key.character != 8 && key.character != 27) {
        // Ctrl with a letter types its control character.
        key = key_for_character(static_cast<uint8_t>(std::toupper(key.character) & 0x1F));
    }
    // Only letters change their character with Shift; other keys keep their character and just
    // gain the Shift bit below.
    if (modifiers & Shift && key.character >= 'a' && key.character <= 'z')
        key = key_for_character(static_cast<uint8_t>(key.character - 'a' + 'A'));
    // The modifiers are added to whatever state the rebuilt key already carries.
    key.state |= modifiers;
    return key;
}

}

std::vector<ScriptItem> parse_key_script(std::string_view script)
{
    std::vector<ScriptItem> items;
    size_t at = 0;
    while (at < script.size()) {
        const char c = script[at];
        if (c != '{') {
            items.push_back({key_for_character(static_cast<uint8_t>(c == '\n' ? '\r' : c))});
            ++at;
            continue;
        }
        // "{}}" is a closing brace; otherwise the name runs to the next "}".
        size_t close = script.find('}', at + 2);
        // "{}" followed by anything but '}' leaves close at npos, and the script is rejected.
        if (at + 1 < script.size() && script[at + 1] == '}')
            close = at + 2 < script.size() && script[at + 2] == '}' ? at + 2 : std::string_view::npos;
        if (close == std::string_view::npos)
            throw std::invalid_argument("'{' without its '}' at character " + std::to_string(at + 1));
        const std::string_view body = script.substr(at + 1, close - at - 1);
        at = close + 1;
        const std::string name = lower(body);
        // Accepts "wait 250" or "wait:250". The rest must be all digits, so "wait 25x" or an empty
        // count throws; the item carries an all-zero key and the delay.
        if (name.starts_with("wait ") || name.starts_with("wait:")) {
            int ms = -1;
            const std::string digits = name.substr(5);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
            if (error != std::errc() || end != digits.data() + digits.size() || ms < 0)
                throw std::invalid_argument("{" + std::string(body) + "} needs a number of milliseconds");
            items.push_back({KeyEvent{}, ms});
            continue;
        }
        // Any other braced text is a key name; braced_key throws when it cannot resolve it.
        items.push_back({braced_key(body)});
    }
    return items;
}

}
