#include "console/key_decoder.hpp"

#include "console/cp437.hpp"

#include <vector>

namespace basalt::console {

namespace {

enum class Parse { Done, Incomplete, Invalid };

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 control, 8 meta).
uint16_t modifiers_of(int parameter)
{
    if (parameter < 2)
        return 0;
    const int bits = parameter - 1;
    uint16_t state = 0;
    if (bits & 1)
        state |= Shift;
    if (bits & (2 | 8))
        state |= LeftAlt;
    if (bits & 4)
        state |= LeftCtrl;
    return state;
}

// Final letters shared by CSI and SS3 forms (xterm, VT100 cursor keys).
uint16_t scan_of_letter(char letter)
{
    switch (letter) {
    case 'A': return ScanUp;
    case 'B': return ScanDown;
    case 'C': return ScanRight;
    case 'D': return ScanLeft;
    case 'H': return ScanHome;
    case 'F': return ScanEnd;
    case 'E': return ScanCentre;
    case 'P': return ScanF1;
    case 'Q': return ScanF1 + 1;
    case 'R': return ScanF1 + 2;
    case 'S': return ScanF1 + 3;
    default: return 0;
    }
}

// VT220 ESC[n~ numbers (and rxvt's 7 and 8 for Home and End).
uint16_t scan_of_tilde(int n)
{
    switch (n) {
    case 1: case 7: return ScanHome;
    case 2: return ScanInsert;
    case 3: return ScanDelete;
    case 4: case 8: return ScanEnd;
    case 5: return ScanPageUp;
    case 6: return ScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint16_t>(ScanF1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint16_t>(ScanF1 + 5 + n - 17);
    case 23: return ScanF11;
    case 24: return ScanF12;
    default: return 0;
    }
}

void push_character(std::deque<KeyEvent>& out, uint8_t character, uint16_t modifiers)
{
    KeyEvent event = key_for_character(character);
    event.state |= modifiers;
    out.push_back(event);
}

// ESC [ … : parameters, then a final byte. Returns the bytes used.
Parse parse_csi(std::string_view text, std::deque<KeyEvent>& out, size_t& used)
{
    // text starts after "ESC [".
    if (!text.empty() && text[0] == '[') {
        // The Linux console's F1 … F5: ESC [ [ A … E.
        if (text.size() < 2)
            return Parse::Incomplete;
        used = 2;
        if (text[1] >= 'A' && text[1] <= 'E') {
            out.push_back(key_for_scan(static_cast<uint16_t>(ScanF1 + text[1] - 'A'), 0));
            return Parse::Done;
        }
        return Parse::Invalid;
    }
    std::vector<int> parameters{0};
    bool any_digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            parameters.back() = parameters.back() * 10 + (c - '0');
            if (parameters.back() > 0xFFFFF)
                parameters.back() = 0xFFFFF;
            any_digit = true;
            continue;
        }
        if (c == ';' || c == ':') {
            parameters.push_back(0);
            continue;
        }
        if ((c >= 0x20 && c <= 0x2F && !(c == '$' && any_digit)) || (c >= 0x3C && c <= 0x3F))
            continue; // intermediates and private markers: no key of ours uses them
        used = i + 1;
        if (!((c >= 0x40 && c <= 0x7E) || c == '$'))
            return Parse::Invalid;
        const int first = parameters[0];
        const uint16_t modifiers = parameters.size() > 1 ? modifiers_of(parameters[1]) : 0;
        switch (c) {
        case '~':
            if (uint16_t scan = scan_of_tilde(first))
                out.push_back(key_for_scan(scan, modifiers));
            return Parse::Done;
        case '$': case '^': case '@':
            // rxvt: the same numbers with shift ($), control (^) or both (@).
            if (uint16_t scan = scan_of_tilde(first))
                out.push_back(key_for_scan(scan, c == '$' ? Shift : c == '^' ? LeftCtrl : Shift | LeftCtrl));
            return Parse::Done;
        case 'Z':
            push_character(out, '\t', Shift);
            return Parse::Done;
        case 'a': case 'b': case 'c': case 'd':
            // rxvt: shifted arrows.
            out.push_back(key_for_scan(scan_of_letter(static_cast<char>(c - 'a' + 'A')), Shift));
            return Parse::Done;
        case 'u':
            // CSI u: a character with modifiers.
            if (first > 0) {
                const int byte = first == 127 ? 8 : cp437_from_unicode(static_cast<char32_t>(first));
                if (byte >= 0) {
                    uint16_t state = modifiers;
                    uint8_t character = static_cast<uint8_t>(byte);
                    if ((state & LeftCtrl) && character >= '@' && character <= '~')
                        character &= 0x1F; // Ctrl+letter types the control character
                    push_character(out, character, state);
                }
            }
            return Parse::Done;
        default:
            if (uint16_t scan = scan_of_letter(c))
                out.push_back(key_for_scan(scan, modifiers));
            return Parse::Done; // focus, mouse and other reports carry no key
        }
    }
    return Parse::Incomplete;
}

// ESC O …: an optional modifier digit, then a letter.
Parse parse_ss3(std::string_view text, std::deque<KeyEvent>& out, size_t& used)
{
    size_t i = 0;
    int modifier = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        modifier = modifier * 10 + (text[i++] - '0');
    if (i == text.size())
        return Parse::Incomplete;
    const char c = text[i];
    used = i + 1;
    const uint16_t modifiers = modifiers_of(modifier);
    if (uint16_t scan = scan_of_letter(c)) {
        out.push_back(key_for_scan(scan, modifiers));
        return Parse::Done;
    }
    if (c >= 'a' && c <= 'd') {
        // rxvt: control with the arrows.
        out.push_back(key_for_scan(scan_of_letter(static_cast<char>(c - 'a' + 'A')), LeftCtrl));
        return Parse::Done;
    }
    if (c == 'M') {
        push_character(out, '\r', modifiers);
        return Parse::Done;
    }
    if (c >= 'j' && c <= 'y') {
        // The keypad in application mode: * + , - . / 0 … 9.
        push_character(out, static_cast<uint8_t>(c - 'j' + '*'), modifiers);
        return Parse::Done;
    }
    if (c == 'X') {
        push_character(out, '=', modifiers);
        return Parse::Done;
    }
    return Parse::Invalid;
}

// The length of the UTF-8 sequence a lead byte starts (0: not a lead byte).
size_t utf8_length(uint8_t lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}

void KeyDecoder::decode(std::deque<KeyEvent>& out, bool more_input)
{
    std::string_view text = m_pending;
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte == 0x1B) {
            if (at + 1 == text.size()) {
                if (more_input)
                    break;
                push_character(out, 27, 0);
                ++at;
                continue;
            }
            const char next = text[at + 1];
            size_t used = 0;
            Parse result = Parse::Invalid;
            if (next == '[')
                result = parse_csi(text.substr(at + 2), out, used);
            else if (next == 'O')
                result = parse_ss3(text.substr(at + 2), out, used);
            else if (next == 0x1B) {
                // Esc pressed twice, or an Alt prefix before a sequence: the
                // first is the Esc key.
                push_character(out, 27, 0);
                ++at;
                continue;
            } else {
                // Alt with a key: the key's character with the Alt state.
                push_character(out, static_cast<uint8_t>(next == 0x7F ? 8 : next), LeftAlt);
                at += 2;
                continue;
            }
            if (result == Parse::Incomplete) {
                if (more_input)
                    break;
                // Nothing more is coming: an Esc, then the bytes as typed.
                push_character(out, 27, 0);
                ++at;
                continue;
            }
            at += 2 + used; // a sequence we do not know is dropped whole
            continue;
        }
        if (byte >= 0x80) {
            const size_t length = utf8_length(byte);
            if (length > 0 && at + length > text.size() && more_input)
                break;
            bool valid = length > 0 && at + length <= text.size();
            char32_t code_point = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
            for (size_t i = 1; valid && i < length; ++i) {
                const auto continuation = static_cast<uint8_t>(text[at + i]);
                valid = (continuation & 0xC0) == 0x80;
                code_point = code_point << 6 | (continuation & 0x3F);
            }
            if (valid) {
                const int mapped = cp437_from_unicode(code_point);
                if (mapped >= 0)
                    push_character(out, static_cast<uint8_t>(mapped), 0);
                at += length;
            } else {
                // Not UTF-8: the byte itself, as a single-byte character set
                // sends it.
                push_character(out, byte, 0);
                ++at;
            }
            continue;
        }
        push_character(out, byte, 0);
        ++at;
    }
    m_pending.erase(0, at);
}

}
