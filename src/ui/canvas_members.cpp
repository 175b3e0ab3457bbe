// The canvas operations as members of forms, paint boxes and bitmaps: each
// reads its own operands (coordinates and colours rounded to nearest, ties to
// even, unless stated) and sets the pen, brush or font state it needs.
#include "objects/object_tables.hpp"
#include "objects/streams.hpp"
#include "ui/ui_members.hpp"
#include "values/numeric.hpp"

namespace basalt::ui {
namespace {

// Each call evaluates the next numeric expression in the code stream, so the order of these calls
// in a member is the order of its operands.
int32_t rounded(MemberCall& call) { return round32(call.interpreter.evaluate_number()); }
// Used where the operands are truncated instead of rounded: round_rect, pixel and draw.
int32_t truncated(MemberCall& call) { return trunc32(call.interpreter.evaluate_number()); }

// A rectangle operand: kind byte (68), reference form, then a parameter slot
// (form 12) or a u16 rectangle number; the rectangle record's four fields.
Rect read_rectangle(MemberCall& call)
{
    CodeStream& code = call.interpreter.code();
    RuntimeState& state = call.interpreter.state();
    // The kind byte is consumed without being checked.
    code.read_u8();
    const uint8_t form = code.read_u8();
    int32_t index = 0;
    if (form == kRefParameter) {
        const uint8_t slot = code.read_u8();
        // In the main code the slots of the first level are used.
        const int32_t depth = std::max<int32_t>(state.call_depth, 1);
        const size_t at = static_cast<size_t>(depth - 1) * kArgumentSlots + slot;
        if (at >= state.param_kinds.size())
            throw RuntimeError("rectangle parameter " + std::to_string(slot) + " has no argument");
        // The parameter slot holds the rectangle number in the index of its param_kinds entry.
        index = state.param_kinds[at].index;
    } else
        index = code.read_u16();
    // The four fields go into the Rect in their stored order.
    const RectRecord& r = rect_record(state, index);
    return Rect{r.field[0], r.field[1], r.field[2], r.field[3]};
}

// A picture source: one expression; the bitmap it named as a whole, or the
// shared scratch bitmap.
int32_t read_picture_source(MemberCall& call)
{
    // The evaluation leaves the object it named in the UI state, and that record is read next.
    call.interpreter.evaluate_last();
    const UiState& ui = ui_state_of(call);
    if (ui.last_object_ref_kind == KindBitmap) {
        // The result is discarded. The lookup is made only for its check of the bitmap index.
        lookup<BitmapInstance>(call.interpreter.state(), KindBitmap, ui.last_object_ref_index);
        return ui.last_object_ref_index;
    }
    // Any expression that did not name a bitmap draws from the shared scratch bitmap.
    return kSharedBitmap;
}

struct Colours {
    int64_t fore;
    int64_t back; // −1: a clear background
};

// With skip_bytes set, one code byte is skipped before each colour. The clipped text member uses
// this form.
Colours read_text_colours(MemberCall& call, bool skip_bytes)
{
    CodeStream& code = call.interpreter.code();
    if (skip_bytes)
        code.read_u8();
    const int64_t fore = rounded(call);
    if (skip_bytes)
        code.read_u8();
    const double back = call.interpreter.evaluate_number();
    // Only the background is tested for sign. For example, −5 gives −1 (clear) and 2.5 rounds to
    // 2, while a negative foreground passes through as rounded.
    return Colours{fore, back >= 0 ? static_cast<int64_t>(round32(back)) : -1};
}

}

// Every member calls this after reading all of its operands, so the code stream is already past
// them when the object is looked up.
void check_object(MemberCall& call) { lookup_instance(call.interpreter.state(), call.kind, call.index); }

// Reads one resource without moving the caller's read position. The table gives an offset, and at
// that offset a u32 length precedes the bytes.
std::string resource_bytes(Interpreter& interpreter, uint8_t resource)
{
    RuntimeState& state = interpreter.state();
    if (resource >= state.resource_count)
        throw RuntimeError("resource " + std::to_string(resource) + " does not exist");
    CodeStream& code = interpreter.code();
    const size_t back = code.position();
    code.seek(state.resource_table[resource]);
    const uint32_t length = code.read_u32();
    std::string bytes(code.read_bytes(length));
    // The caller goes on reading its own operands from the saved position.
    code.seek(back);
    return bytes;
}

void canvas_text_out(MemberCall& call)
{
    const int32_t x = rounded(call);
    const int32_t y = rounded(call);
    call.interpreter.evaluate_last();
    // The string is copied at once, before the colour expressions are evaluated.
    const std::string text = call.interpreter.state().last_string;
    const Colours colours = read_text_colours(call, false);
    check_object(call);
    ui_of(call).text_out(self(call), x, y, text, colours.fore, colours.back);
}

void canvas_text_out_clipped(MemberCall& call)
{
    CodeStream& code = call.interpreter.code();
    const Rect clip = read_rectangle(call);
    // Each operand of the clipped form is preceded by one code byte, and one more byte follows the
    // last.
    code.read_u8();
    const int32_t x = rounded(call);
    code.read_u8();
    const int32_t y = rounded(call);
    code.read_u8();
    call.interpreter.evaluate_last();
    const std::string text = call.interpreter.state().last_string;
    const Colours colours = read_text_colours(call, true);
    code.read_u8();
    check_object(call);
    ui_of(call).text_out_clipped(self(call), clip, x, y, text, colours.fore, colours.back);
}

void canvas_line(MemberCall& call)
{
    const int32_t x1 = rounded(call), y1 = rounded(call), x2 = rounded(call), y2 = rounded(call);
    const int32_t colour = rounded(call);
    check_object(call);
    ui_of(call).line(self(call), x1, y1, x2, y2, colour);
}

void canvas_flood_fill(MemberCall& call)
{
    const int32_t x = rounded(call), y = rounded(call), fill = rounded(call), surface = rounded(call);
    check_object(call);
    ui_of(call).flood_fill(self(call), x, y, fill, surface);
}

void canvas_circle(MemberCall& call)
{
    const int32_t x1 = rounded(call), y1 = rounded(call), x2 = rounded(call), y2 = rounded(call);
    const int32_t pen = rounded(call), fill = rounded(call);
    check_object(call);
    // A fill colour of −1 passes true as the last argument of ellipse.
    ui_of(call).ellipse(self(call), Rect{x1, y1, x2, y2}, pen, fill, fill == -1);
}

void canvas_frame_rect(MemberCall& call)
{
    const int32_t x1 = rounded(call), y1 = rounded(call), x2 = rounded(call), y2 = rounded(call);
    const int32_t colour = rounded(call);
    check_object(call);
    ui_of(call).frame_rect(self(call), Rect{x1, y1, x2, y2}, colour);
}

void canvas_fill_rect(MemberCall& call)
{
    const int32_t x1 = rounded(call), y1 = rounded(call), x2 = rounded(call), y2 = rounded(call);
    const int32_t colour = rounded(call);
    check_object(call);
    ui_of(call).fill_rect(self(call), Rect{x1, y1, x2, y2}, colour);
}

void canvas_round_rect(MemberCall& call)
{
    // Unlike the other rectangle members, every operand here is truncated.
    const int32_t x1 = truncated(call), y1 = truncated(call), x2 = truncated(call), y2 = truncated(call);
    const int32_t w = truncated(call), h = truncated(call), colour = truncated(call);
    check_object(call);
    ui_of(call).round_rect(self(call), Rect{x1, y1, x2, y2}, w, h, colour);
}

void canvas_pset(MemberCall& call)
{
    // Pset rounds and pixel truncates, with the same backend call. For 3.7, pset sets x 4 and
    // pixel sets x 3.
    const int32_t x = rounded(call), y = rounded(call), colour = rounded(call);
    check_object(call);
    ui_of(call).set_pixel(self(call), x, y, colour);
}

void canvas_pixel(MemberCall& call)
{
    const int32_t x = truncated(call), y = truncated(call), colour = truncated(call);
    check_object(call);
    ui_of(call).set_pixel(self(call), x, y, colour);
}

void canvas_draw(MemberCall& call)
{
    // The coordinates are truncated, and the source is read after them.
    const int32_t x = truncated(call), y = truncated(call);
    const int32_t source = read_picture_source(call);
    check_object(call);
    ui_of(call).draw(self(call), x, y, source);
}

void canvas_stretch_draw(MemberCall& call)
{
    CodeStream& code = call.interpreter.code();
    const Rect bounds = read_rectangle(call);
    // One byte separates the rectangle from the source, and one more follows it.
    code.read_u8();
    const int32_t source = read_picture_source(call);
    code.read_u8();
    check_object(call);
    ui_of(call).stretch_draw(self(call), bounds, source);
}

void canvas_copy_rect(MemberCall& call)
{
    // The operand order is destination rectangle, source object, source rectangle, then one
    // trailing byte.
    const Rect destination = read_rectangle(call);
    const basalt::ObjectRef source = read_kind_first_operand(call.interpreter);
    const Rect from = read_rectangle(call);
    call.interpreter.code().read_u8();
    // The kind is checked only after all operands are read. The source is then looked up before
    // the target object.
    if (source.kind != KindBitmap && source.kind != KindPaintBox)
        throw RuntimeError("CopyRect copies from a bitmap or a paint box, not from " +
                           describe_object(source.kind, source.index));
    lookup_instance(call.interpreter.state(), source.kind, source.index);
    check_object(call);
    ui_of(call).copy_rect(self(call), destination, ui::ObjectRef{source.kind, source.index}, from);
}

void canvas_rotate(MemberCall& call)
{
    // The three operands are read as numbers without rounding.
    const double angle = operand_f(call);
    const double p = operand_f(call);
    const double q = operand_f(call);
    check_object(call);
    ui_of(call).rotate(self(call), angle, p, q);
}

void read_canvas_pixel(MemberCall& call, EvalStacks& stacks)
{
    const int32_t x = rounded(call), y = rounded(call);
    check_object(call);
    // The pixel value from the backend goes onto the number stack.
    stacks.push_number(static_cast<double>(ui_of(call).get_pixel(self(call), x, y)));
}

void read_text_width(MemberCall& call, EvalStacks& stacks)
{
    const std::string text = operand_s(call);
    check_object(call);
    // The width is measured on this object's canvas.
    stacks.push_number(ui_of(call).text_width(self(call), text));
}

void read_text_height(MemberCall& call, EvalStacks& stacks)
{
    const std::string text = operand_s(call);
    check_object(call);
    stacks.push_number(ui_of(call).text_height(self(call), text));
}

}
