/*
 * Builds key events from a typed byte or a scan code, and maps events back to the key reader's
 * code and to a virtual-key code. key_for_character finds a byte's scan code by its position in
 * two aligned rows of characters, whose index also picks the entry of the scan table. key_for_scan
 * adds the enhanced bit to the arrow and editing keys. key_code and virtual_key then read events
 * built this way, whether they come from the key decoder or from a key script.
 */
#include "console/key_event.hpp"

#include <string_view>

namespace basalt::console {

namespace {

// Scan codes of a US keyboard by character: unshifted row, then shifted row.
constexpr std::string_view kUnshifted = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
// Aligned position by position with the unshifted row, so a character and its shifted form share
// one index and one scan code.
constexpr std::string_view kShifted = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
constexpr uint8_t kScans[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16, 17, 18, 19,
                              20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37,
                              38, 39, 40, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
// The three tables must stay the same length, because an index found in either string is used to
// index kScans.
static_assert(sizeof kScans == kUnshifted.size() && kUnshifted.size() == kShifted.size());

// Only the keys listed here get EnhancedKey from key_for_scan; the centre key and the function
// keys do not.
bool is_enhanced(uint16_t scan)
{
    switch (scan) {
    case ScanHome: case ScanUp: case ScanPageUp: case ScanLeft: case ScanRight:
    case ScanEnd: case ScanDown: case ScanPageDown: case ScanInsert: case ScanDelete:
        return true;
    default:
        return false;
    }
}

}

KeyEvent key_for_character(uint8_t character)
{
    switch (character) {
    // Delete (127) is made Backspace, so both bytes a terminal may send for that key give
    // character 8.
    case 8: case 127: return {8, ScanBackspace, 0};
    case 9: return {9, ScanTab, 0};
    case 13: return {13, ScanEnter, 0};
    case 27: return {27, ScanEscape, 0};
    case ' ': return {' ', ScanSpace, 0};
    case 0: return {0, 3, LeftCtrl}; // Ctrl+@ (Ctrl+2)
    default: break;
    }
    // For example, 3 gives 'c', whose index in the unshifted row gives the scan code, with
    // LeftCtrl. Bytes 28 to 31 have no character in that row and get scan code 0.
    if (character < 32) {
        // Ctrl+letter: the letter's scan code.
        const size_t at = kUnshifted.find(static_cast<char>(character + 'a' - 1));
        return {character, static_cast<uint16_t>(at == std::string_view::npos ? 0 : kScans[at]), LeftCtrl};
    }
    // The unshifted row is tried first, so lower-case letters and digits carry no Shift. 'A'
    // misses this row and is found in the shifted row at the index of 'a'.
    if (size_t at = kUnshifted.find(static_cast<char>(character)); at != std::string_view::npos)
        return {character, kScans[at], 0};
    if (size_t at = kShifted.find(static_cast<char>(character)); at != std::string_view::npos)
        return {character, kScans[at], Shift};
    // Bytes in neither row, such as those from 128 up, get no scan code and no state.
    return {character, 0, 0};
}

KeyEvent key_for_scan(uint16_t scan_code, uint16_t modifiers)
{
    return {0, scan_code, static_cast<uint16_t>(modifiers | (is_enhanced(scan_code) ? EnhancedKey : 0))};
}

int16_t key_code(const KeyEvent& event, bool report_modifiers)
{
    const int a = event.character;
    const int s = event.scan_code;
    const auto minus_scan = static_cast<int16_t>(-s);
    // An unmodified key gives its character, or minus its scan code when it types nothing: F1
    // gives -59.
    if (event.state == 0)
        return a != 0 ? static_cast<int16_t>(a) : minus_scan;
    if (event.state == EnhancedKey)
        return minus_scan;
    // With any modifier the character still wins, so Ctrl+C gives 3.
    if (a != 0)
        return static_cast<int16_t>(a);
    if (report_modifiers)
        return minus_scan;
    // A lone modifier or lock key reads as 0 here, so the program does not see it as a key.
    switch (s) {
    case ScanCtrl: case ScanLeftShift: case ScanRightShift: case ScanAlt:
    case ScanCapsLock: case ScanNumLock: case ScanScrollLock:
        return 0;
    default:
        return minus_scan;
    }
}

int virtual_key(const KeyEvent& event)
{
    const uint8_t c = event.character;
    // Lower-case letters become their capitals: 'q' (113) gives 81.
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
        return c;
    switch (c) {
    case 8: return 8;   // Backspace
    case 9: return 9;   // Tab
    case 13: return 13; // Enter
    case 27: return 27; // Esc
    default: break;
    }
    // 8, 9 and 13 are matched just above, so only the other control characters reach this line; 3
    // gives 'C' (67).
    if (c >= 1 && c <= 26)
        return 'A' + c - 1; // a control character is its letter with Ctrl
    if (c != 0)
        return 0;
    const uint16_t scan = event.scan_code;
    // F1 … F10 are contiguous, so they give 112 … 121; F11 and F12 have separate scan codes and
    // are matched below.
    if (scan >= ScanF1 && scan < ScanF1 + 10)
        return 112 + (scan - ScanF1);
    switch (scan) {
    case ScanEscape: return 27;
    case ScanBackspace: return 8;
    case ScanTab: return 9;
    case ScanEnter: return 13;
    case ScanLeftShift:
    case ScanRightShift: return 16;
    case ScanCtrl: return 17;
    case ScanAlt: return 18;
    case ScanCapsLock: return 20;
    case ScanPageUp: return 33;
    case ScanPageDown: return 34;
    case ScanEnd: return 35;
    case ScanHome: return 36;
    case ScanLeft: return 37;
    case ScanUp: return 38;
    case ScanRight: return 39;
    case ScanDown: return 40;
    case ScanInsert: return 45;
    case ScanDelete: return 46;
    case ScanNumLock: return 144;
    case ScanScrollLock: return 145;
    case ScanF11: return 122;
    case ScanF12: return 123;
    default: return 0;
    }
}

}
