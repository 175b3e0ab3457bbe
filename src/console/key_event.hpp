// A key as the console's key reader sees it: the character it typed, the
// keyboard's scan code and the state of the modifier and lock keys.
#pragma once

#include <cstdint>

namespace basalt::console {

// Control-key state bits of a key event.
enum ControlKeyState : uint16_t {
    RightAlt = 0x01,
    LeftAlt = 0x02,
    RightCtrl = 0x04,
    LeftCtrl = 0x08,
    Shift = 0x10,
    NumLock = 0x20,
    ScrollLock = 0x40,
    CapsLock = 0x80,
    EnhancedKey = 0x100,
};

struct KeyEvent {
    uint8_t character = 0; // 0 for keys that type nothing
    uint16_t scan_code = 0;
    uint16_t state = 0;
    bool operator==(const KeyEvent&) const = default;
};

// Scan codes of the keys that type nothing.
enum ScanCode : uint16_t {
    ScanEscape = 1,
    ScanBackspace = 14,
    ScanTab = 15,
    ScanEnter = 28,
    ScanCtrl = 29,
    ScanLeftShift = 42,
    ScanRightShift = 54,
    ScanAlt = 56,
    ScanSpace = 57,
    ScanCapsLock = 58,
    ScanF1 = 59, // F1 … F10 are 59 … 68
    ScanNumLock = 69,
    ScanScrollLock = 70,
    ScanHome = 71,
    ScanUp = 72,
    ScanPageUp = 73,
    ScanLeft = 75,
    ScanCentre = 76,
    ScanRight = 77,
    ScanEnd = 79,
    ScanDown = 80,
    ScanPageDown = 81,
    ScanInsert = 82,
    ScanDelete = 83,
    ScanF11 = 87,
    ScanF12 = 88,
};

// The event of a key that types the byte (a US keyboard's scan code; shift
// for capitals and shifted symbols, control for control characters).
KeyEvent key_for_character(uint8_t character);

// The event of an extended key (arrows, the editing keys; enhanced) or a
// function key, with modifiers.
KeyEvent key_for_scan(uint16_t scan_code, uint16_t modifiers);

// The key reader's code for an event: the character, minus the scan code for
// keys without one, or 0 for a lone modifier or lock key unless they are
// reported.
int16_t key_code(const KeyEvent& event, bool report_modifiers);

// The virtual-key code of an event as the Windows key-state calls name keys
// (letters as upper-case ASCII, digits as ASCII, Enter 13, Esc 27, the
// arrows 37-40, F1 112 …), or 0 for a key without one here (punctuation).
int virtual_key(const KeyEvent& event);

}
