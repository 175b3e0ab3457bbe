// The console's parts on their own: the key decoder (bytes of many terminals
// to key strings), the shadow screen's console-style output and the renderer's
// escape sequences.
#include "console/cp437.hpp"
#include "console/key_decoder.hpp"
#include "console/key_script.hpp"
#include "console/renderer.hpp"
#include "console/text_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace basalt::console;

namespace {

// The key function's strings for the keys in the bytes: a character as itself,
// a key that types nothing as Esc + its scan code, nothing for a lone modifier.
std::string key_strings(std::string_view bytes, bool more_input = false, bool report = false)
{
    KeyDecoder decoder;
    decoder.feed(bytes);
    std::deque<KeyEvent> keys;
    decoder.decode(keys, more_input);
    std::string result;
    for (const KeyEvent& key : keys) {
        const int16_t code = key_code(key, report);
        if (code > 0)
            result += static_cast<char>(code);
        else if (code < 0)
            result += std::string("\x1b") + static_cast<char>(-code & 255);
        result += '|';
    }
    return result;
}

struct DecodeCase {
    const char* bytes;
    const char* keys;
};

}

TEST(KeyDecoder, SequencesOfCommonTerminals)
{
    const DecodeCase cases[] = {
        {"a", "a|"},
        {"\r", "\r|"},
        {"\x7f", "\b|"},
        {"\b", "\b|"},
        {"\t", "\t|"},
        {"\x03", "\x03|"},
        // xterm and kin: CSI and SS3 cursor keys, with and without modifiers
        {"\x1b[A\x1b[B\x1b[C\x1b[D", "\x1bH|\x1bP|\x1bM|\x1bK|"},
        {"\x1bOA\x1bOB\x1bOC\x1bOD", "\x1bH|\x1bP|\x1bM|\x1bK|"},
        {"\x1b[1;5A\x1b[1;2B\x1b[1;3C\x1b[1;8D", "\x1bH|\x1bP|\x1bM|\x1bK|"},
        {"\x1b[H\x1b[F\x1bOH\x1bOF", "\x1bG|\x1bO|\x1bG|\x1bO|"},
        // VT220 editing keys, rxvt's Home and End and their modifier forms
        {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~", "\x1bG|\x1bR|\x1bS|\x1bO|\x1bI|\x1bQ|\x1bG|\x1bO|"},
        {"\x1b[3;5~\x1b[5^\x1b[6$\x1b[2@", "\x1bS|\x1bI|\x1bQ|\x1bR|"},
        // function keys: SS3 F1-F4, VT220 numbers, the Linux console, modifiers
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", "\x1b;|\x1b<|\x1b=|\x1b>|"},
        {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", "\x1b;|\x1b?|\x1b@|\x1b\x44|\x1bW|\x1bX|"},
        {"\x1b[[A\x1b[[E", "\x1b;|\x1b?|"},
        {"\x1b[1;2P\x1b[15;5~\x1bO5S", "\x1b;|\x1b?|\x1b>|"},
        // rxvt shifted and controlled arrows
        {"\x1b[a\x1bOd", "\x1bH|\x1bK|"},
        // Shift+Tab, Alt+key, CSI u, the keypad in application mode
        {"\x1b[Z", "\t|"},
        {"\x1bx\x1b\x7f", "x|\b|"},
        {"\x1b[97;5u\x1b[13;2u", "\x01|\r|"},
        {"\x1bOM\x1bOq", "\r|1|"},
        // UTF-8 into the screen's character set; bytes that are not UTF-8 as
        // they are
        {"\xc3\xa9\xe2\x95\x94", "\x82|\xc9|"},
        {"\xe9", "\xe9|"},
        // unknown sequences and reports are dropped whole
        {"\x1b[200~x\x1b[<0;1;2M\x1b[I", "x|"},
        // a lone Esc, and Esc before a sequence
        {"\x1b", "\x1b|"},
        {"\x1b\x1b[A", "\x1b|\x1bH|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key_strings(c.bytes), c.keys) << "bytes: " << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, WaitsForTheRestOfASequence)
{
    KeyDecoder decoder;
    std::deque<KeyEvent> keys;
    for (const char* part : {"\x1b", "[", "1;5", "A"}) {
        EXPECT_TRUE(keys.empty());
        decoder.feed(part);
        decoder.decode(keys, true);
    }
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].scan_code, ScanUp);
    EXPECT_FALSE(decoder.holds_partial());

    // With no more input coming, an unfinished sequence is an Esc and what
    // followed it as typed.
    decoder.feed("\x1b[");
    keys.clear();
    decoder.decode(keys, false);
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(key_strings("\xc3", true), "");
}

TEST(KeyEvents, ModifierKeysAreReportedOnlyWhenAskedFor)
{
    const KeyEvent shift{0, ScanLeftShift, Shift};
    EXPECT_EQ(key_code(shift, false), 0);
    EXPECT_EQ(key_code(shift, true), -42);
    const KeyEvent caps{0, ScanCapsLock, CapsLock};
    EXPECT_EQ(key_code(caps, false), 0);
    // An enhanced key with a modifier still gives its scan code.
    EXPECT_EQ(key_code(key_for_scan(ScanUp, LeftCtrl), false), -72);
    EXPECT_EQ(key_code(key_for_character('A'), false), 'A');
    EXPECT_EQ(key_for_character('A').state, Shift);
}

TEST(KeyScript, NamesWaitsAndErrors)
{
    const auto items = parse_key_script("x{Up}{wait 40}{Ctrl+a}{F12}{}}{{}\n");
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].key.character, 'x');
    EXPECT_EQ(items[1].key.scan_code, ScanUp);
    EXPECT_EQ(items[2].wait_ms, 40);
    EXPECT_EQ(items[3].key.character, 1);
    EXPECT_EQ(items[4].key.scan_code, ScanF12);
    EXPECT_EQ(items[5].key.character, '}');
    EXPECT_EQ(items[6].key.character, '{');
    EXPECT_EQ(items[7].key.character, '\r');
    EXPECT_THROW(parse_key_script("{Up"), std::invalid_argument);
    EXPECT_THROW(parse_key_script("{wait x}"), std::invalid_argument);
    EXPECT_THROW(parse_key_script("{Hyper+a}"), std::invalid_argument);
}

TEST(TextScreen, WritesWrapsAndScrollsAsAConsole)
{
    TextScreen screen;
    screen.write("ab\rc", 0x1E);
    EXPECT_EQ(screen.cell(0).character, 'c');
    EXPECT_EQ(screen.cell(0).attribute, 0x1E);
    EXPECT_EQ(screen.cell(1).character, 'b');
    EXPECT_EQ(screen.cursor_column(), 1);

    // A full line wraps at once; a line feed also returns to column 0.
    screen.move_cursor(0, 1);
    screen.write(std::string(80, 'x'), 7);
    EXPECT_EQ(screen.cursor_column(), 0);
    EXPECT_EQ(screen.cursor_row(), 2);
    screen.write("\x01\n\ty\bz", 7);
    EXPECT_EQ(screen.cell(160).character, 1); // a control character is a cell
    EXPECT_EQ(screen.cell(240 + 8).character, 'z');

    // At the bottom the screen scrolls, filling the new line in the attribute.
    screen.move_cursor(79, 24);
    screen.write("!", 0x20);
    EXPECT_EQ(screen.take_scrolled(), 1);
    EXPECT_EQ(screen.cell(0).character, 'x'); // the first row went off the top
    EXPECT_EQ(screen.cell(80).character, 1);
    EXPECT_EQ(screen.cell(23 * 80 + 79).character, '!');
    EXPECT_EQ(screen.cell(24 * 80).attribute, 0x20);
    EXPECT_EQ(screen.cursor_row(), 24);
    screen.write("\a\a", 7);
    EXPECT_EQ(screen.take_bells(), 2);
}

TEST(Renderer, DrawsOnlyWhatChanged)
{
    TextScreen screen;
    Renderer renderer;
    renderer.resize(80, 25);
    CursorLook cursor;
    std::string out;
    renderer.render(screen, 0, cursor, out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);

    // Two changed cells: a move, the colours, the glyphs in UTF-8.
    screen.set_cell(5 * 80 + 10, Cell{0xC9, 0x1F});
    screen.set_cell(5 * 80 + 11, Cell{0xCD, 0x1F});
    out.clear();
    renderer.render(screen, 0, cursor, out);
    EXPECT_EQ(out, "\x1b[6;11H\x1b[0;97;44m\xe2\x95\x94\xe2\x95\x90\x1b[1;1H");

    out.clear();
    renderer.render(screen, 0, cursor, out);
    EXPECT_EQ(out, "");

    // A scroll moves the terminal's lines instead of drawing them again.
    screen.move_cursor(0, 24);
    screen.write("\n", 7);
    out.clear();
    renderer.render(screen, screen.take_scrolled(), cursor, out);
    EXPECT_NE(out.find("\x1b[1;25r"), std::string::npos);
    EXPECT_EQ(out.find("\xe2\x95\x94"), std::string::npos);

    // A terminal smaller than the screen gets its top-left part.
    renderer.resize(20, 3);
    screen.set_cell(2 * 80 + 30, Cell{'Q', 7});
    screen.set_cell(2 * 80 + 19, Cell{'P', 7});
    out.clear();
    renderer.render(screen, 0, cursor, out);
    EXPECT_EQ(out.find('Q'), std::string::npos);
    EXPECT_NE(out.find('P'), std::string::npos);
}

TEST(Renderer, ColoursAndCursor)
{
    std::string out;
    Renderer::append_attribute(0x07, out);
    Renderer::append_attribute(0x4E, out);
    Renderer::append_attribute(0x81, out);
    Renderer::append_attribute(0xC007, out);
    EXPECT_EQ(out, "\x1b[0m\x1b[0;93;41m\x1b[0;34;100m\x1b[0;37;40;4;7m");

    TextScreen screen;
    Renderer renderer;
    renderer.resize(80, 25);
    renderer.render(screen, 0, CursorLook{}, out);
    out.clear();
    renderer.render(screen, 0, CursorLook{3, 2, 0, true}, out);
    EXPECT_EQ(out, "\x1b[?25l");
    out.clear();
    renderer.render(screen, 0, CursorLook{3, 2, 100, true}, out);
    EXPECT_EQ(out, "\x1b[3;4H\x1b[?25h\x1b[1 q");
}

TEST(Cp437, GlyphsBothWays)
{
    EXPECT_EQ(cp437_glyph(0xDB), "\xe2\x96\x88");
    EXPECT_EQ(cp437_glyph(0x01), "\xe2\x98\xba");
    EXPECT_EQ(cp437_glyph('A'), "A");
    EXPECT_EQ(cp437_from_unicode(U'\u2588'), 0xDB);
    EXPECT_EQ(cp437_from_unicode(U'\u00e9'), 0x82);
    EXPECT_EQ(cp437_from_unicode(U'\u20ac'), -1);
}
