// Paint boxes (kind 50): their statement members and reads.
#include "ui/ui_members.hpp"

namespace basalt::ui {
namespace {

PaintBoxInstance& box_of(MemberCall& call)
{
    // Members call this before any backend work even where the result is unused, so the lookup
    // happens first.
    return lookup<PaintBoxInstance>(call.interpreter.state(), KindPaintBox, call.index);
}

template <PaintBoxSlot Slot>
void attach(MemberCall& call)
{
    const uint32_t position = operand_h(call);
    // Unlike the form's attach, the paint box uses the Slot value itself as the slot index.
    box_of(call).slots[Slot] = position;
}

void font(MemberCall& call)
{
    const basalt::ObjectRef source = read_object_operand(call.interpreter);
    // The operand must name a font instance before the backend assigns that font to this box.
    lookup<FontInstance>(call.interpreter.state(), KindFont, source.index);
    box_of(call);
    ui_of(call).assign_font(self(call), source.index);
}

void parent(MemberCall& call)
{
    const basalt::ObjectRef form = read_object_operand(call.interpreter);
    // The operand must name a form; the box is then parented to that form in the backend.
    lookup<FormInstance>(call.interpreter.state(), KindForm, form.index);
    box_of(call);
    ui_of(call).set_parent(call.index, form.index);
}

// Only consumes the object operand; no menu is attached.
void popup_menu(MemberCall& call) { read_object_operand(call.interpreter); }

// The device-context handle belongs to the windowing layer here; a value
// written by the program is accepted and changes nothing.
void canvas_handle(MemberCall& call) { operand_n(call); }

void invalidate(MemberCall& call)
{
    // The byte operand is read and not used; the box is only asked to repaint, with no paint_now
    // call as the form's Repaint makes.
    operand_b(call);
    box_of(call);
    ui_of(call).repaint(self(call));
}

void user_value(MemberCall& call)
{
    const int32_t value = operand_n(call);
    // Tag is kept in the instance, not in the backend, and read_user_value returns it unchanged.
    box_of(call).user_value = value;
}

void read_user_value(MemberCall& call, EvalStacks& stacks) { stacks.push_number(box_of(call).user_value); }

// Statement 29, Handle, reads a value and ignores it, while the read with the same number returns
// the backend's canvas handle; numbers 39 and 40 are read-only text measurements, and 23 and 24
// are absent from both tables.
constexpr StatementMember kPaintBoxStatements[] = {
    {0, "Left", "expr", write_property<Property::Left>},
    {1, "Height", "expr", write_property<Property::Height>},
    {2, "Top", "expr", write_property<Property::Top>},
    {3, "Width", "expr", write_property<Property::Width>},
    {4, "Font", "objref", font},
    {5, "OnPaint", "addr", attach<BoxPaint>},
    {6, "OnClick", "addr", attach<BoxClick>},
    {7, "OnDblClick", "addr", attach<BoxDblClick>},
    {8, "TextOut", "expr ',' expr ',' expr ',' expr ',' expr", canvas_text_out},
    {9, "Line", "expr ',' expr ',' expr ',' expr ',' expr", canvas_line},
    {10, "Parent", "objref", parent},
    {11, "FloodFill", "expr ',' expr ',' expr ',' expr", canvas_flood_fill},
    {12, "Circle", "expr ',' expr ',' expr ',' expr ',' expr ',' expr", canvas_circle},
    {13, "FrameRect", "expr ',' expr ',' expr ',' expr ',' expr", canvas_frame_rect},
    {14, "Enabled", "expr", write_property<Property::Enabled>},
    {15, "Visible", "expr", write_property<Property::Visible>},
    {16, "Color", "expr", write_property<Property::Color>},
    {17, "Hint", "expr", write_text<TextProperty::Hint>},
    {18, "ShowHint", "expr", write_property<Property::ShowHint>},
    {19, "OnMouseDown", "addr", attach<BoxMouseDown>},
    {20, "OnMouseMove", "addr", attach<BoxMouseMove>},
    {21, "OnMouseUp", "addr", attach<BoxMouseUp>},
    {22, "Cursor", "expr", write_property<Property::Cursor>},
    {25, "FillRect", "expr ',' expr ',' expr ',' expr ',' expr", canvas_fill_rect},
    {26, "PopupMenu", "objref", popup_menu},
    {27, "PSet", "expr ',' expr ',' expr", canvas_pset},
    {28, "Pixel", "expr ',' expr ',' expr", canvas_pixel},
    {29, "Handle", "expr", canvas_handle},
    {30, "Draw", "expr ',' expr ',' expr", canvas_draw},
    {31, "Invalidate", "b", invalidate},
    {32, "CopyMode", "expr", write_property<Property::CopyMode>},
    {33, "CopyRect", "objrefplain ',' objrefk ',' objrefplain b", canvas_copy_rect},
    {34, "Align", "expr", write_property<Property::Align>},
    {35, "ClientHeight", "expr", write_property<Property::ClientHeight>},
    {36, "ClientWidth", "expr", write_property<Property::ClientWidth>},
    {37, "StretchDraw", "objrefplain ',' b expr b", canvas_stretch_draw},
    {38, "TextOutClipped", "objrefplain ',' b expr ',' b expr ',' b expr ',' b expr ',' b expr b", canvas_text_out_clipped},
    {41, "Rotate", "expr ',' expr ',' expr", canvas_rotate},
    {42, "Tag", "expr", user_value},
    {43, "RoundRect", "expr ',' expr ',' expr ',' expr ',' expr ',' expr ',' expr", canvas_round_rect},
    BASALT_FONT_STATEMENT_ROWS(200),
};

// Cursor is read as 19 but written as 22, where statement 19 is OnMouseDown; the other shared
// members use the same number in both tables.
constexpr ReadMember kPaintBoxReads[] = {
    {0, "Left", "", read_property<Property::Left>},
    {1, "Height", "", read_property<Property::Height>},
    {2, "Top", "", read_property<Property::Top>},
    {3, "Width", "", read_property<Property::Width>},
    {14, "Enabled", "", read_property<Property::Enabled>},
    {15, "Visible", "", read_property<Property::Visible>},
    {16, "Color", "", read_property<Property::Color>},
    {17, "Hint", "", read_text<TextProperty::Hint>},
    {18, "ShowHint", "", read_property<Property::ShowHint>},
    {19, "Cursor", "", read_property<Property::Cursor>},
    {28, "Pixel", "expr ',' expr", read_canvas_pixel},
    {29, "Handle", "", read_property<Property::CanvasHandle>},
    {34, "Align", "", read_property<Property::Align>},
    {35, "ClientHeight", "", read_property<Property::ClientHeight>},
    {36, "ClientWidth", "", read_property<Property::ClientWidth>},
    {39, "TextHeight", "expr", read_text_height},
    {40, "TextWidth", "expr", read_text_width},
    {42, "Tag", "", read_user_value},
    BASALT_FONT_READ_ROWS(200),
};

std::unique_ptr<ObjectInstance> create_paint_box(Interpreter& interpreter, int32_t index)
{
    // The backend object is created under the paint box kind and this index, then an empty
    // PaintBoxInstance holding the slots and Tag is returned.
    backend(interpreter).create(kPaintBox, index);
    return std::make_unique<PaintBoxInstance>();
}

}

const KindMembers& paint_box_kind_members()
{
    // Built once on the first call and shared by every later call.
    static const KindMembers members{member_table<kPaintBoxStatements>(), member_table<kPaintBoxReads>(), create_paint_box};
    return members;
}

}
