// Helpers shared by the member tables of the windowing kinds: the object a
// member works on, operands, the canvas operations (which read their own
// operands) and the font members that forms, paint boxes, bitmaps and fonts
// share.
#pragma once

#include "objects/object_access.hpp"
#include "objects/object_tables.hpp"
#include "ui/ui_state.hpp"

#include <string>

namespace basalt::ui {

inline Backend& ui_of(MemberCall& call) { return backend(call.interpreter); }
inline UiState& ui_state_of(MemberCall& call) { return call.interpreter.state().subsystem<UiState>(); }
inline ui::ObjectRef self(const MemberCall& call) { return ui::ObjectRef{call.kind, call.index}; }

// Checks that the object exists (ObjectLookup) before the backend is asked.
void check_object(MemberCall& call);

// The bytes of resource r of the program (the stream goes back to where it was).
std::string resource_bytes(Interpreter& interpreter, uint8_t resource);

// Property members: a number written (N) or read.
template <Property P>
void write_property(MemberCall& call)
{
    const int32_t value = operand_n(call);
    check_object(call);
    ui_of(call).set(self(call), P, value);
}
template <Property P>
void read_property(MemberCall& call, EvalStacks& stacks)
{
    check_object(call);
    stacks.push_number(static_cast<double>(ui_of(call).get(self(call), P)));
}
template <TextProperty P>
void write_text(MemberCall& call)
{
    const std::string text = operand_s(call);
    check_object(call);
    ui_of(call).set_text(self(call), P, text);
}
template <TextProperty P>
void read_text(MemberCall& call, EvalStacks& stacks)
{
    check_object(call);
    stacks.push_string(ui_of(call).get_text(self(call), P));
}

// The canvas operations.
void canvas_text_out(MemberCall&);
void canvas_text_out_clipped(MemberCall&);
void canvas_line(MemberCall&);
void canvas_flood_fill(MemberCall&);
void canvas_circle(MemberCall&);
void canvas_frame_rect(MemberCall&);
void canvas_fill_rect(MemberCall&);
void canvas_round_rect(MemberCall&);
void canvas_pset(MemberCall&);
void canvas_pixel(MemberCall&); // the member-level pixel write: truncated operands
void canvas_draw(MemberCall&);
void canvas_stretch_draw(MemberCall&);
void canvas_copy_rect(MemberCall&);
void canvas_rotate(MemberCall&);
void read_canvas_pixel(MemberCall&, EvalStacks&);
void read_text_width(MemberCall&, EvalStacks&);
void read_text_height(MemberCall&, EvalStacks&);

// Font members 0 … 13 (also 200 … 213 of forms, paint boxes and bitmaps,
// applied to their font).
void font_color(MemberCall&);
void font_name(MemberCall&);
void font_size(MemberCall&);
void font_add_styles(MemberCall&);
void font_remove_styles(MemberCall&);
void font_ignore_one(MemberCall&);
void font_ignore_two(MemberCall&);
void font_handle(MemberCall&);
void font_charset(MemberCall&);
void font_pitch(MemberCall&);
// Font members 10 … 13: F ≠ 0 adds the style, 0 removes it.
template <int Bit>
void font_style_flag(MemberCall& call)
{
    const double value = operand_f(call);
    check_object(call);
    Backend& ui = ui_of(call);
    const int64_t style = ui.get(self(call), Property::FontStyle);
    ui.set(self(call), Property::FontStyle, value != 0 ? (style | Bit) : (style & ~Bit));
}
void read_font_color(MemberCall&, EvalStacks&);
void read_font_name(MemberCall&, EvalStacks&);
void read_font_size(MemberCall&, EvalStacks&);
void read_last_number(MemberCall&, EvalStacks&);
void read_font_count(MemberCall&, EvalStacks&);
void read_installed_font(MemberCall&, EvalStacks&);
void read_font_handle(MemberCall&, EvalStacks&);
void read_font_charset(MemberCall&, EvalStacks&);
void read_font_pitch(MemberCall&, EvalStacks&);
template <int Bit>
void read_font_style_flag(MemberCall& call, EvalStacks& stacks)
{
    check_object(call);
    stacks.push_number((ui_of(call).get(self(call), Property::FontStyle) & Bit) ? 1 : 0);
}

// The font rows, numbered from `base` (0 for fonts, 200 for the others). A
// macro because each kind's rows must be one array of its own.
#define BASALT_FONT_STATEMENT_ROWS(base)                                                                  \
    {base + 0, "FontColor", "expr", font_color}, {base + 1, "FontName", "expr", font_name},                \
        {base + 2, "FontSize", "expr", font_size}, {base + 3, "AddFontStyles", "items", font_add_styles},   \
        {base + 4, "RemoveFontStyles", "items", font_remove_styles},                                        \
        {base + 5, "FontIgnore", "expr", font_ignore_one},                                                 \
        {base + 6, "FontIgnore2", "expr ',' expr", font_ignore_two},                                       \
        {base + 7, "FontHandle", "expr", font_handle}, {base + 8, "FontCharset", "expr", font_charset},    \
        {base + 9, "FontPitch", "expr", font_pitch}, {base + 10, "FontBold", "expr", font_style_flag<1>},  \
        {base + 11, "FontItalic", "expr", font_style_flag<2>},                                             \
        {base + 12, "FontUnderline", "expr", font_style_flag<4>},                                          \
        {base + 13, "FontStrikeOut", "expr", font_style_flag<8>}
#define BASALT_FONT_READ_ROWS(base)                                                                       \
    {base + 0, "FontColor", "", read_font_color}, {base + 1, "FontName", "", read_font_name},              \
        {base + 2, "FontSize", "", read_font_size}, {base + 3, "FontLast3", "", read_last_number},         \
        {base + 4, "FontLast4", "", read_last_number}, {base + 5, "FontCount", "", read_font_count},        \
        {base + 6, "InstalledFont", "expr", read_installed_font},                                          \
        {base + 7, "FontHandle", "", read_font_handle}, {base + 8, "FontCharset", "", read_font_charset},  \
        {base + 9, "FontPitch", "", read_font_pitch}, {base + 10, "FontBold", "", read_font_style_flag<1>}, \
        {base + 11, "FontItalic", "", read_font_style_flag<2>},                                            \
        {base + 12, "FontUnderline", "", read_font_style_flag<4>},                                         \
        {base + 13, "FontStrikeOut", "", read_font_style_flag<8>}

}
