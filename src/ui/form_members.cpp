// Forms (kind 30): their statement members and reads.
#include "events/event_state.hpp"
#include "ui/ui_members.hpp"

namespace basalt::ui {
namespace {

// Looks up the form instance under the call's index; members that ignore its result call it so
// that the lookup happens before any backend work.
FormInstance& form_of(MemberCall& call) { return lookup<FormInstance>(call.interpreter.state(), KindForm, call.index); }

template <FormSlot Slot>
void attach(MemberCall& call)
{
    // The handler's code position comes from the 'h' operand and is stored at index Slot / 4 of
    // the form's slots, so a Slot value of 8 fills slots[2].
    const uint32_t position = operand_h(call);
    form_of(call).slots[Slot / 4] = position;
}

void show(MemberCall& call)
{
    form_of(call);
    UiState& ui = ui_state_of(call);
    // After the backend shows the window, raise_pending_exit is called on the UI state, as Close,
    // Visible, Repaint and ShowModal also do.
    ui_of(call).show(call.index);
    ui.raise_pending_exit();
}

// Shows the form modally; events run the program meanwhile and move the
// stream, which goes back afterwards.
int32_t show_modal_at_position(MemberCall& call)
{
    form_of(call);
    CodeStream& code = call.interpreter.code();
    const size_t back = code.position();
    Backend& ui = ui_of(call);
    // The backend returns the modal result once the form closes; read_show_modal pushes it as a
    // number and the ShowModal statement discards it.
    const int32_t result = ui.show_modal(call.index);
    code.seek(back);
    ui_state_of(call).raise_pending_exit();
    return result;
}

void show_modal(MemberCall& call)
{
    // The statement's one-byte operand is read and not used.
    operand_b(call);
    show_modal_at_position(call);
}

void read_show_modal(MemberCall& call, EvalStacks& stacks) { stacks.push_number(show_modal_at_position(call)); }

void icon(MemberCall& call)
{
    // evaluate_last reports the kind of the value it evaluated; only a string is used, as an icon
    // file name taken from last_string, and any other kind switches the form to the shared icon
    // without using the value.
    const uint8_t kind = call.interpreter.evaluate_last();
    form_of(call);
    if (kind == String)
        ui_of(call).set_icon_file(call.index, call.interpreter.state().last_string);
    else
        ui_of(call).use_shared_icon(call.index);
}

void read_icon(MemberCall& call, EvalStacks& stacks)
{
    form_of(call);
    // The backend's shared icon handle is pushed as a double.
    stacks.push_number(static_cast<double>(ui_of(call).share_icon(call.index)));
}

void icon_from_resource(MemberCall& call)
{
    // The byte operand selects a program resource whose raw bytes become the form icon.
    const uint8_t resource = operand_b(call);
    form_of(call);
    ui_of(call).set_icon_data(call.index, resource_bytes(call.interpreter, resource));
}

void center(MemberCall& call)
{
    form_of(call);
    ui_of(call).set(self(call), Property::Position, 4);
}

void close(MemberCall& call)
{
    form_of(call);
    // The backend closes the window, then the pending exit is raised as after Show.
    ui_of(call).close(call.index);
    ui_state_of(call).raise_pending_exit();
}

void visible(MemberCall& call)
{
    // The value is read before the form is looked up so the operand is consumed; unlike the plain
    // property writers, this member also raises the pending exit.
    const int32_t value = operand_n(call);
    form_of(call);
    ui_of(call).set(self(call), Property::Visible, value);
    ui_state_of(call).raise_pending_exit();
}

void ignore_expression(MemberCall& call) { call.interpreter.evaluate_last(); }

// The multiple-document members: Qt widgets have no MDI client window here,
// so a form is never an MDI parent with one, and the members only consume
// their byte.
void mdi_message(MemberCall& call) { operand_b(call); }

// Stores the close handler in the same slot attach<SlotClose> would use.
void on_close(MemberCall& call)
{
    const uint32_t position = operand_h(call);
    form_of(call).slots[SlotClose / 4] = position;
}

void parent_window(MemberCall& call)
{
    const basalt::ObjectRef owner = read_object_operand(call.interpreter);
    // The operand names a form whatever its kind byte says.
    lookup<FormInstance>(call.interpreter.state(), KindForm, owner.index);
    form_of(call);
    // The backend makes the named form this form's owner, both given by their form indexes.
    ui_of(call).set_owner(call.index, owner.index);
}

void popup_menu(MemberCall& call)
{
    // Popup menus come with the menu kinds; the operand is read and the
    // menu is not attached yet.
    read_object_operand(call.interpreter);
}

void hide_caption(MemberCall& call)
{
    form_of(call);
    ui_of(call).set_caption_visible(call.index, false);
}

void show_caption(MemberCall& call)
{
    form_of(call);
    ui_of(call).set_caption_visible(call.index, true);
}

// Same list format as the font styles: a marker byte before each item, 11 to end, items 0 to 3 as
// bits and any other item skipped.
int read_icon_list(MemberCall& call)
{
    CodeStream& code = call.interpreter.code();
    int bits = 0;
    while (code.read_u8() != 11) {
        const int32_t element = operand_n(call);
        if (element >= 0 && element < 4)
            bits |= 1 << element;
    }
    return bits;
}

void add_border_icons(MemberCall& call)
{
    const int bits = read_icon_list(call);
    form_of(call);
    Backend& ui = ui_of(call);
    // ORs the listed bits into the current border icons: icons 1 with the list {1, 3} give 1 | 2 |
    // 8 = 11.
    ui.set(self(call), Property::BorderIcons, ui.get(self(call), Property::BorderIcons) | bits);
}

void remove_border_icons(MemberCall& call)
{
    const int bits = read_icon_list(call);
    form_of(call);
    Backend& ui = ui_of(call);
    // Clears the listed bits: icons 11 with the list {0} give 10.
    ui.set(self(call), Property::BorderIcons, ui.get(self(call), Property::BorderIcons) & ~bits);
}

void repaint(MemberCall& call)
{
    form_of(call);
    UiState& state = ui_state_of(call);
    Backend& ui = ui_of(call);
    // The repaint request is followed by paint_now, after which the event state's form_closed_flag
    // is set to 0 and the pending exit raised.
    ui.repaint(self(call));
    ui.paint_now();
    call.interpreter.state().subsystem<EventState>().form_closed_flag = 0;
    state.raise_pending_exit();
}

void window_procedure_hook(MemberCall& call)
{
    const uint32_t position = operand_h(call);
    form_of(call).slots[SlotWindowProc / 4] = position;
    // Besides the slot, the UI state records this form as the hooked one; it holds a single index,
    // so a later WindowProc on another form takes its place.
    ui_state_of(call).hooked_form = call.index;
}

void on_hint(MemberCall& call)
{
    const uint32_t position = operand_h(call);
    // The hint handler is kept in the UI state, not in the form, so the last OnHint run on any
    // form is the one kept.
    ui_state_of(call).hint_handler = position;
}

void font(MemberCall& call)
{
    const basalt::ObjectRef source = read_object_operand(call.interpreter);
    // The operand must name a font instance before the backend assigns that font to this form.
    lookup<FontInstance>(call.interpreter.state(), KindFont, source.index);
    form_of(call);
    ui_of(call).assign_font(self(call), source.index);
}

void region(MemberCall& call)
{
    CodeStream& code = call.interpreter.code();
    // Marker 18 means the picture is a program resource whose number is the next byte; any other
    // marker means an expression follows whose string result is a file name.
    const uint8_t marker = code.read_u8();
    std::string picture;
    bool from_file = false;
    if (marker == 18)
        picture = resource_bytes(call.interpreter, code.read_u8());
    else {
        call.interpreter.evaluate_last();
        picture = call.interpreter.state().last_string;
        from_file = true;
    }
    const int32_t transparent = operand_n(call);
    form_of(call);
    Backend& ui = ui_of(call);
    // The picture is loaded into the shared bitmap slot, replacing what it held, and the form's
    // region is then built from that bitmap with the second operand, cast to unsigned, as the
    // transparent value.
    if (from_file)
        ui.load_bitmap_file(kSharedBitmap, picture);
    else
        ui.load_bitmap_data(kSharedBitmap, picture);
    ui.set_region_from_shared_bitmap(call.index, static_cast<uint32_t>(transparent));
}

void read_mdi_children(MemberCall& call, EvalStacks& stacks) { read_property<Property::MdiChildCount>(call, stacks); }

// Each row gives the member number, its name, its operand layout and its handler; numbers 50, 64
// and 65 have no statement because they are only read, and the font rows follow from 200.
constexpr StatementMember kFormStatements[] = {
    // no  name               layout            handler
    {0, "Caption", "expr", write_text<TextProperty::Caption>},
    {1, "Left", "expr", write_property<Property::Left>},
    {2, "Height", "expr", write_property<Property::Height>},
    {3, "Show", "", show},
    {4, "ShowModal", "b", show_modal},
    {5, "Top", "expr", write_property<Property::Top>},
    {6, "Width", "expr", write_property<Property::Width>},
    {7, "Icon", "expr", icon},
    {8, "Center", "", center},
    {9, "OnResize", "addr", attach<SlotResize>},
    {10, "ClientHeight", "expr", write_property<Property::ClientHeight>},
    {11, "ClientWidth", "expr", write_property<Property::ClientWidth>},
    {12, "Close", "", close},
    {13, "Color", "expr", write_property<Property::Color>},
    {14, "TextOut", "expr ',' expr ',' expr ',' expr ',' expr", canvas_text_out},
    {15, "Line", "expr ',' expr ',' expr ',' expr ',' expr", canvas_line},
    {16, "OnClick", "addr", attach<SlotClick>},
    {17, "BorderStyle", "expr", write_property<Property::BorderStyle>},
    {18, "FormStyle", "expr", write_property<Property::FormStyle>},
    {19, "WindowState", "expr", write_property<Property::WindowState>},
    {20, "TileMode", "expr", write_property<Property::TileMode>},
    {21, "Ignore", "expr", ignore_expression},
    {22, "ArrangeIcons", "b", mdi_message},
    {23, "Cascade", "b", mdi_message},
    {24, "Next", "b", mdi_message},
    {25, "Previous", "b", mdi_message},
    {26, "Tile", "b", mdi_message},
    {27, "OnClose", "addr", on_close},
    {28, "ParentWindow", "objref", parent_window},
    {29, "OnKeyPress", "addr", attach<SlotKeyPress>},
    {30, "OnShow", "addr", attach<SlotShow>},
    {31, "IconResource", "u8", icon_from_resource},
    {32, "OnKeyDown", "addr", attach<SlotKeyDown>},
    {33, "ModalResult", "expr", write_property<Property::ModalResult>},
    {34, "OnMouseDown", "addr", attach<SlotMouseDown>},
    {35, "OnMouseMove", "addr", attach<SlotMouseMove>},
    {36, "OnMouseUp", "addr", attach<SlotMouseUp>},
    {37, "Enabled", "expr", write_property<Property::Enabled>},
    {38, "Visible", "expr", visible},
    {39, "ShowHint", "expr", write_property<Property::ShowHint>},
    {40, "Hint", "expr", write_text<TextProperty::Hint>},
    {41, "PopupMenu", "objref", popup_menu},
    {42, "Cursor", "expr", write_property<Property::Cursor>},
    {43, "AutoScroll", "expr", write_property<Property::AutoScroll>},
    {44, "HideCaption", "", hide_caption},
    {45, "ShowCaption", "", show_caption},
    {46, "AddBorderIcons", "items", add_border_icons},
    {47, "RemoveBorderIcons", "items", remove_border_icons},
    {48, "OnPaint", "addr", attach<SlotPaint>},
    {49, "Repaint", "", repaint},
    {51, "WindowProc", "addr", window_procedure_hook},
    {52, "FloodFill", "expr ',' expr ',' expr ',' expr", canvas_flood_fill},
    {53, "Circle", "expr ',' expr ',' expr ',' expr ',' expr ',' expr", canvas_circle},
    {54, "FrameRect", "expr ',' expr ',' expr ',' expr ',' expr", canvas_frame_rect},
    {55, "PSet", "expr ',' expr ',' expr", canvas_pset},
    {56, "Pixel", "expr ',' expr ',' expr", canvas_pixel},
    {57, "FillRect", "expr ',' expr ',' expr ',' expr ',' expr", canvas_fill_rect},
    {58, "Draw", "expr ',' expr ',' expr", canvas_draw},
    {59, "CopyMode", "expr", write_property<Property::CopyMode>},
    {60, "CopyRect", "objrefplain ',' objrefk ',' objrefplain b", canvas_copy_rect},
    {61, "OnKeyUp", "addr", attach<SlotKeyUp>},
    {62, "StretchDraw", "objrefplain ',' b expr b", canvas_stretch_draw},
    {63, "TextOutClipped", "objrefplain ',' b expr ',' b expr ',' b expr ',' b expr ',' b expr b", canvas_text_out_clipped},
    {66, "KeyPreview", "expr", write_property<Property::KeyPreview>},
    {67, "OnHint", "addr", on_hint},
    {68, "Font", "objref", font},
    {69, "RoundRect", "expr ',' expr ',' expr ',' expr ',' expr ',' expr ',' expr", canvas_round_rect},
    {70, "Region", "picture ',' expr", region},
    BASALT_FONT_STATEMENT_ROWS(200),
};

// Read numbers match the statement numbers where both exist, except 21, which is Ignore as a
// statement and MDIChildCount as a read; reading ShowModal (4) shows the form modally and yields
// its result.
constexpr ReadMember kFormReads[] = {
    {0, "Caption", "", read_text<TextProperty::Caption>},
    {1, "Left", "", read_property<Property::Left>},
    {2, "Height", "", read_property<Property::Height>},
    {4, "ShowModal", "", read_show_modal},
    {5, "Top", "", read_property<Property::Top>},
    {6, "Width", "", read_property<Property::Width>},
    {7, "Icon", "", read_icon},
    {10, "ClientHeight", "", read_property<Property::ClientHeight>},
    {11, "ClientWidth", "", read_property<Property::ClientWidth>},
    {13, "Color", "", read_property<Property::Color>},
    {17, "BorderStyle", "", read_property<Property::BorderStyle>},
    {18, "FormStyle", "", read_property<Property::FormStyle>},
    {19, "WindowState", "", read_property<Property::WindowState>},
    {20, "TileMode", "", read_property<Property::TileMode>},
    {21, "MDIChildCount", "", read_mdi_children},
    {37, "Enabled", "", read_property<Property::Enabled>},
    {38, "Visible", "", read_property<Property::Visible>},
    {39, "ShowHint", "", read_property<Property::ShowHint>},
    {40, "Hint", "", read_text<TextProperty::Hint>},
    {42, "Cursor", "", read_property<Property::Cursor>},
    {43, "AutoScroll", "", read_property<Property::AutoScroll>},
    {50, "Handle", "", read_property<Property::WindowHandle>},
    {56, "Pixel", "expr ',' expr", read_canvas_pixel},
    {59, "CopyMode", "", read_property<Property::CopyMode>},
    {64, "TextHeight", "expr", read_text_height},
    {65, "TextWidth", "expr", read_text_width},
    {66, "KeyPreview", "", read_property<Property::KeyPreview>},
    BASALT_FONT_READ_ROWS(200),
};

std::unique_ptr<ObjectInstance> create_form(Interpreter& interpreter, int32_t index)
{
    // The backend window is created under the form kind and this index before the empty
    // FormInstance, which holds the handler slots, is returned.
    backend(interpreter).create(kForm, index);
    return std::make_unique<FormInstance>();
}

}

const KindMembers& form_kind_members()
{
    // Built once on the first call and shared by every later call.
    static const KindMembers members{member_table<kFormStatements>(), member_table<kFormReads>(), create_form};
    return members;
}

}
