// Bitmaps (kind 66): their statement members and reads.
#include "objects/streams.hpp"
#include "ui/ui_members.hpp"

namespace basalt::ui {
namespace {

// The lookup result is discarded. Each member calls this after reading its own operands and before
// calling the backend.
void bitmap_of(MemberCall& call) { lookup<BitmapInstance>(call.interpreter.state(), KindBitmap, call.index); }

void font(MemberCall& call)
{
    // The source operand is looked up as a font before the receiving bitmap is checked, and only
    // its index is passed to assign_font.
    const basalt::ObjectRef source = read_object_operand(call.interpreter);
    lookup<FontInstance>(call.interpreter.state(), KindFont, source.index);
    bitmap_of(call);
    ui_of(call).assign_font(self(call), source.index);
}

// The number operand is read and discarded; nothing else changes.
void canvas_handle(MemberCall& call) { operand_n(call); }

void load_from_file(MemberCall& call)
{
    // The operands follow the row layout "b expr b". Both b bytes are read and ignored.
    operand_b(call);
    const std::string path = operand_s(call);
    operand_b(call);
    bitmap_of(call);
    ui_of(call).load_bitmap_file(call.index, path);
}

void save_to_file(MemberCall& call)
{
    operand_b(call);
    const std::string path = operand_s(call);
    operand_b(call);
    bitmap_of(call);
    ui_of(call).save_bitmap_file(call.index, path);
}

// A BMP file in a stream: its header says how long it is.
std::string read_bmp_from(Stream& stream)
{
    // The 14-byte header must start with "BM". Bytes 2 to 5 hold the total file size in
    // little-endian order: 36 00 00 00 gives 54, so 40 more bytes are read.
    std::string bytes(14, '\0');
    if (stream.read(bytes.data(), 14) != 14 || bytes[0] != 'B' || bytes[1] != 'M')
        throw RuntimeError("Bitmap image is not valid");
    // The top byte is widened to uint32 before the shift by 24, so it cannot shift into the sign
    // bit of an int.
    const uint32_t size = static_cast<uint8_t>(bytes[2]) | static_cast<uint8_t>(bytes[3]) << 8 |
                          static_cast<uint8_t>(bytes[4]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[5])) << 24;
    // A size below 14 could not even hold the header.
    if (size < 14 || size > 0x7FFFFFFF)
        throw RuntimeError("Bitmap image is not valid");
    bytes.resize(size);
    const size_t got = stream.read(bytes.data() + 14, size - 14);
    // If the stream holds less than the header claims, the result is cut to what was actually
    // read.
    bytes.resize(14 + got);
    return bytes;
}

void load_from_stream(MemberCall& call)
{
    const basalt::ObjectRef source = read_kind_first_operand(call.interpreter);
    operand_b(call);
    // A source that is neither a file stream nor a memory stream is ignored, after its operands
    // have been consumed.
    if (source.kind != KindFileStream && source.kind != KindMemoryStream)
        return;
    bitmap_of(call);
    Stream& stream = stream_object(call.interpreter.state(), source.kind, source.index);
    ui_of(call).load_bitmap_data(call.index, read_bmp_from(stream));
}

void save_to_stream(MemberCall& call)
{
    const basalt::ObjectRef target = read_kind_first_operand(call.interpreter);
    operand_b(call);
    if (target.kind != KindFileStream && target.kind != KindMemoryStream)
        return;
    bitmap_of(call);
    Stream& stream = stream_object(call.interpreter.state(), target.kind, target.index);
    stream.write(ui_of(call).save_bitmap_data(call.index));
}

// A string result is taken as a file path. Otherwise, if the last object reference evaluated was a
// bitmap, which read_itself records, that bitmap is copied. Any other result assigns
// kSharedBitmap.
void assign(MemberCall& call)
{
    const uint8_t kind = call.interpreter.evaluate_last();
    bitmap_of(call);
    Backend& ui = ui_of(call);
    if (kind == String) {
        ui.load_bitmap_file(call.index, call.interpreter.state().last_string);
        return;
    }
    const UiState& state = ui_state_of(call);
    if (state.last_object_ref_kind == KindBitmap) {
        lookup<BitmapInstance>(call.interpreter.state(), KindBitmap, state.last_object_ref_index);
        ui.assign_bitmap(call.index, state.last_object_ref_index);
    } else
        ui.assign_bitmap(call.index, kSharedBitmap);
}

void load_from_resource(MemberCall& call)
{
    const uint8_t resource = operand_b(call);
    bitmap_of(call);
    ui_of(call).load_bitmap_data(call.index, resource_bytes(call.interpreter, resource));
}

void read_itself(MemberCall& call, EvalStacks& stacks)
{
    bitmap_of(call);
    UiState& state = ui_state_of(call);
    state.last_object_ref_kind = KindBitmap;
    state.last_object_ref_index = call.index;
    stacks.push_number(0);
}

// Each row gives the member code, the operand layout and the handler. Codes 13, 29 and 30 have no
// statement, and the font rows start at code 200.
constexpr StatementMember kBitmapStatements[] = {
    {0, "Height", "expr", write_property<Property::Height>},
    {1, "Width", "expr", write_property<Property::Width>},
    {2, "Font", "objref", font},
    {3, "TextOut", "expr ',' expr ',' expr ',' expr ',' expr", canvas_text_out},
    {4, "Line", "expr ',' expr ',' expr ',' expr ',' expr", canvas_line},
    {5, "FloodFill", "expr ',' expr ',' expr ',' expr", canvas_flood_fill},
    {6, "Circle", "expr ',' expr ',' expr ',' expr ',' expr ',' expr", canvas_circle},
    {7, "FrameRect", "expr ',' expr ',' expr ',' expr ',' expr", canvas_frame_rect},
    {8, "FillRect", "expr ',' expr ',' expr ',' expr ',' expr", canvas_fill_rect},
    {9, "PSet", "expr ',' expr ',' expr", canvas_pset},
    {10, "Pixel", "expr ',' expr ',' expr", canvas_pixel},
    {11, "Handle", "expr", canvas_handle},
    {12, "Draw", "expr ',' expr ',' expr", canvas_draw},
    {14, "Monochrome", "expr", write_property<Property::Monochrome>},
    {15, "TransparentColor", "expr", write_property<Property::TransparentColor>},
    {16, "TransparentMode", "expr", write_property<Property::TransparentMode>},
    {17, "LoadFromFile", "b expr b", load_from_file},
    {18, "SaveToFile", "b expr b", save_to_file},
    {19, "LoadFromStream", "objrefk b", load_from_stream},
    {20, "SaveToStream", "objrefk b", save_to_stream},
    {21, "Assign", "expr", assign},
    {22, "LoadResource", "u8", load_from_resource},
    {23, "Transparent", "expr", write_property<Property::Transparent>},
    {24, "CopyMode", "expr", write_property<Property::CopyMode>},
    {25, "CopyRect", "objrefplain ',' objrefk ',' objrefplain b", canvas_copy_rect},
    {26, "PixelFormat", "expr", write_property<Property::PixelFormat>},
    {27, "StretchDraw", "objrefplain ',' b expr b", canvas_stretch_draw},
    {28, "TextOutClipped", "objrefplain ',' b expr ',' b expr ',' b expr ',' b expr ',' b expr b", canvas_text_out_clipped},
    {31, "Rotate", "expr ',' expr ',' expr", canvas_rotate},
    {32, "RoundRect", "expr ',' expr ',' expr ',' expr ',' expr ',' expr ',' expr", canvas_round_rect},
    BASALT_FONT_STATEMENT_ROWS(200),
};

// A code found in both tables names the same member: for example 0 is Height and 21 pairs Assign
// with Itself.
constexpr ReadMember kBitmapReads[] = {
    {0, "Height", "", read_property<Property::Height>},
    {1, "Width", "", read_property<Property::Width>},
    {10, "Pixel", "expr ',' expr", read_canvas_pixel},
    {11, "Handle", "", read_property<Property::CanvasHandle>},
    {13, "Empty", "", read_property<Property::Empty>},
    {14, "Monochrome", "", read_property<Property::Monochrome>},
    {15, "TransparentColor", "", read_property<Property::TransparentColor>},
    {16, "TransparentMode", "", read_property<Property::TransparentMode>},
    {21, "Itself", "", read_itself},
    {23, "Transparent", "", read_property<Property::Transparent>},
    {24, "CopyMode", "", read_property<Property::CopyMode>},
    {26, "PixelFormat", "", read_property<Property::PixelFormat>},
    {29, "TextHeight", "expr", read_text_height},
    {30, "TextWidth", "expr", read_text_width},
    BASALT_FONT_READ_ROWS(200),
};

std::unique_ptr<ObjectInstance> create_bitmap(Interpreter& interpreter, int32_t index)
{
    // Registers the index with the backend and then returns a fresh BitmapInstance.
    backend(interpreter).create(kBitmap, index);
    return std::make_unique<BitmapInstance>();
}

}

const KindMembers& bitmap_kind_members()
{
    // Built once, on the first call, and shared by every later caller.
    static const KindMembers members{member_table<kBitmapStatements>(), member_table<kBitmapReads>(), create_bitmap};
    return members;
}

}
