// The console statements: COLOR, LOCATE, CLS, the title, page copies, pokes,
// PRINT into a page and the key reporting mode.
#include "console/console.hpp"
#include "console/console_handlers.hpp"
#include "console/console_state.hpp"
#include "exec/interpreter.hpp"
#include "values/number_format.hpp"
#include "values/numeric.hpp"

#include <cstring>

namespace basalt {

namespace {

constexpr uint8_t kOmitted = 11; // marker of a missing operand, and PRINT's "stay on the line"
// The marker that may follow LOCATE's row: the column is left out but a cursor shape comes next.
constexpr uint8_t kColumnOmitted = 2;

// Every operand in this file is read through here, in the order the statement's expressions appear
// in the code stream, and is converted with trunc32.
int32_t number_operand(Interpreter& interpreter) { return trunc32(interpreter.evaluate_number()); }

void cursor_shape_operand(Interpreter& interpreter, console::ConsoleState& console)
{
    console.set_cursor_shape(number_operand(interpreter));
}

// Both coordinates are narrowed to uint8_t, so 257 arrives as 1 and -1 as 255; the arguments are
// passed column first.
void locate(console::ConsoleState& console, int32_t column, int32_t row)
{
    console.locate(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

}

// With COLOR ,3 the first byte is the omitted marker and only the background changes. Otherwise
// the foreground is set and a second marker byte decides whether a background follows.
bool console_color(Interpreter& interpreter)
{
    auto& console = console_of(interpreter.state());
    CodeStream& code = interpreter.code();
    if (code.read_u8() == kOmitted) {
        console.set_background(static_cast<uint8_t>(number_operand(interpreter)));
        return false;
    }
    console.set_foreground(static_cast<uint8_t>(number_operand(interpreter)));
    if (code.read_u8() != kOmitted)
        console.set_background(static_cast<uint8_t>(number_operand(interpreter)));
    return false;
}

// Marker bytes in the code stream decide which of row, column and cursor shape are present. Any
// coordinate that is left out is filled from the console's current cursor.
bool console_locate(Interpreter& interpreter)
{
    auto& console = console_of(interpreter.state());
    CodeStream& code = interpreter.code();
    if (code.read_u8() == kOmitted) {
        // No row: the cursor shape alone, or a column that keeps the row.
        if (code.read_u8() == kOmitted) {
            cursor_shape_operand(interpreter, console);
            return false;
        }
        const int32_t column = number_operand(interpreter);
        locate(console, column, console.cursor_row());
        if (code.read_u8() != kOmitted)
            cursor_shape_operand(interpreter, console);
        return false;
    }
    const int32_t row = number_operand(interpreter);
    // One byte chooses among three cases: the row alone, the row plus a shape with no column, or a
    // column expression next.
    const uint8_t marker = code.read_u8();
    if (marker == kOmitted) {
        locate(console, console.cursor_column(), row);
        return false;
    }
    if (marker == kColumnOmitted) {
        locate(console, console.cursor_column(), row);
        cursor_shape_operand(interpreter, console);
        return false;
    }
    const int32_t column = number_operand(interpreter);
    locate(console, column, row);
    if (code.read_u8() != kOmitted)
        cursor_shape_operand(interpreter, console);
    return false;
}

bool console_cls(Interpreter& interpreter)
{
    console_of(interpreter.state()).clear_screen();
    return false;
}

bool console_title(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    console_of(state).set_title(state.last_string);
    return false;
}

// The source is tested before conversion, so only an exact 0 selects the visible screen as the
// source.
bool console_page_copy(Interpreter& interpreter)
{
    auto& console = console_of(interpreter.state());
    const double source = interpreter.evaluate_number();
    const int32_t destination = number_operand(interpreter);
    if (source == 0.0)
        console.copy_screen_to_page(destination);
    else
        console.copy_page(trunc32(source), destination);
    return false;
}

// The offset is narrowed to 16 bits, while the value keeps its full 32 bits.
bool console_poke(Interpreter& interpreter)
{
    auto& console = console_of(interpreter.state());
    const int32_t offset = number_operand(interpreter);
    const int32_t value = number_operand(interpreter);
    console.screen_poke(static_cast<uint16_t>(offset), value);
    return false;
}

// A page number above kPages falls back to 0, the screen. The screen takes format_print output and
// "\r\n", while other pages take format_plain output and next_page_line.
bool console_print_page(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    auto& console = console_of(state);
    uint8_t page = static_cast<uint8_t>(number_operand(interpreter));
    if (page > console::kPages)
        page = 0;
    const bool is_string = interpreter.evaluate_last() == String;
    const bool line_end = interpreter.code().read_u8() != kOmitted;
    if (page == 0) {
        // The screen: exactly as PRINT.
        if (is_string)
            console.print(state.last_string);
        else
            console.print(format_print(state.last_number, state.decimal_separator));
        if (line_end)
            console.print("\r\n");
        return false;
    }
    if (is_string)
        console.print_to_page(page, state.last_string);
    else
        console.print_to_page(page, format_plain(state.last_number, state.decimal_separator));
    if (line_end)
        console.next_page_line();
    return false;
}

// The page is reduced modulo 8 first, so 9 pokes page 1 and 8 pokes the screen.
bool console_poke_page(Interpreter& interpreter)
{
    auto& console = console_of(interpreter.state());
    const int32_t page = number_operand(interpreter) % 8;
    const int32_t offset = number_operand(interpreter);
    const int32_t value = number_operand(interpreter);
    if (page == 0)
        console.screen_poke(static_cast<uint16_t>(offset), value);
    else
        console.page_poke(page, static_cast<uint16_t>(offset), value);
    return false;
}

// The mode is the byte stored in the code stream itself; no expression is evaluated.
bool console_key_mode(Interpreter& interpreter)
{
    console_of(interpreter.state()).set_report_modifiers(interpreter.code().read_u8());
    return false;
}

}
