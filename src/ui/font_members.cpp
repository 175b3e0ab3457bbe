// The font members: kind 34, and members 200 … 213 of forms, paint boxes and
// bitmaps, which apply the same rows to their own font.
#include "ui/ui_members.hpp"

namespace basalt::ui {
namespace {

// Style-set lists: a marker byte before each item, the byte 11 at the end.
int read_style_list(MemberCall& call)
{
    CodeStream& code = call.interpreter.code();
    int bits = 0;
    // Each item is preceded by a marker byte; reading an 11 in place of a marker ends the list, so
    // an empty list is the single byte 11 and yields 0.
    while (code.read_u8() != 11) {
        const int32_t element = operand_n(call);
        // Only items 0 to 3 become bits and any other value is skipped; the items 0 and 2 give 1 |
        // 4 = 5.
        if (element >= 0 && element < 4)
            bits |= 1 << element;
    }
    return bits;
}

}

void font_color(MemberCall& call) { write_property<Property::FontColor>(call); }
void font_name(MemberCall& call) { write_text<TextProperty::FontName>(call); }
void font_size(MemberCall& call) { write_property<Property::FontSize>(call); }
void font_handle(MemberCall& call) { write_property<Property::FontHandle>(call); }
void font_charset(MemberCall& call) { write_property<Property::FontCharset>(call); }
void font_pitch(MemberCall& call) { write_property<Property::FontPitch>(call); }

void font_add_styles(MemberCall& call)
{
    // The list is read from the stream before the object is checked, so the operands are consumed
    // first; the bits are ORed into the current style, so styles already set stay set.
    const int bits = read_style_list(call);
    check_object(call);
    Backend& ui = ui_of(call);
    ui.set(self(call), Property::FontStyle, ui.get(self(call), Property::FontStyle) | bits);
}

void font_remove_styles(MemberCall& call)
{
    const int bits = read_style_list(call);
    check_object(call);
    Backend& ui = ui_of(call);
    // Clears with AND NOT: a style of 5 with the list {0} becomes 4, and listed bits that were not
    // set stay clear.
    ui.set(self(call), Property::FontStyle, ui.get(self(call), Property::FontStyle) & ~bits);
}

// Evaluates one expression and discards its value, only to move the stream past that operand;
// font_ignore_two does the same for two.
void font_ignore_one(MemberCall& call) { call.interpreter.evaluate_last(); }

void font_ignore_two(MemberCall& call)
{
    call.interpreter.evaluate_last();
    call.interpreter.evaluate_last();
}

void read_font_color(MemberCall& call, EvalStacks& stacks) { read_property<Property::FontColor>(call, stacks); }
void read_font_name(MemberCall& call, EvalStacks& stacks) { read_text<TextProperty::FontName>(call, stacks); }
void read_font_size(MemberCall& call, EvalStacks& stacks) { read_property<Property::FontSize>(call, stacks); }
void read_font_handle(MemberCall& call, EvalStacks& stacks) { read_property<Property::FontHandle>(call, stacks); }
void read_font_charset(MemberCall& call, EvalStacks& stacks) { read_property<Property::FontCharset>(call, stacks); }
void read_font_pitch(MemberCall& call, EvalStacks& stacks) { read_property<Property::FontPitch>(call, stacks); }

// Pushes the interpreter's last numeric result, not a value read from the font.
void read_last_number(MemberCall& call, EvalStacks& stacks) { stacks.push_number(call.interpreter.state().last_number); }

void read_font_count(MemberCall& call, EvalStacks& stacks) { stacks.push_number(ui_of(call).font_count()); }

void read_installed_font(MemberCall& call, EvalStacks& stacks)
{
    // The operand is rounded to an integer and passed as is to the backend, which gives the name
    // of the installed font at that position.
    const int32_t n = operand_rounded(call);
    stacks.push_string(ui_of(call).font_name(n));
}

namespace {

// The shared font rows, numbered from 0 for the font kind itself; forms and paint boxes include
// the same rows from 200.
constexpr StatementMember kFontStatements[] = {BASALT_FONT_STATEMENT_ROWS(0)};
constexpr ReadMember kFontReads[] = {BASALT_FONT_READ_ROWS(0)};

std::unique_ptr<ObjectInstance> create_font(Interpreter& interpreter, int32_t index)
{
    // The backend object is created under the font kind and the given index before an empty
    // FontInstance is returned for the caller to own.
    backend(interpreter).create(kFont, index);
    return std::make_unique<FontInstance>();
}

}

const KindMembers& font_kind_members()
{
    // Built once on the first call and shared by every later call.
    static const KindMembers members{member_table<kFontStatements>(), member_table<kFontReads>(), create_font};
    return members;
}

}
