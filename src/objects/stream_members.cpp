// The members of file streams (kind 46) and memory streams (kind 47): their
// statement rows and read rows. The two kinds share most member numbers and
// every handler.
#include "objects/builtin_kinds.hpp"
#include "exec/calls.hpp"
#include "objects/object_access.hpp"
#include "objects/object_tables.hpp"
#include "objects/stream_transfer.hpp"
#include "objects/streams.hpp"

#include <cstring>

namespace basalt {

namespace {

// The share flags of the open-as-function form: deny none.
constexpr uint32_t kShareDenyNone = 0x0040;
// ReadLine reads this much at a time; LineCount this.
constexpr size_t kLinePiece = 255;
constexpr size_t kCountPiece = 32000;

// Finds the stream of the called object from its kind and index. stream_object throws when the
// entry is not a stream or when a file stream entry is not open, so every handler below that uses
// it fails on a closed file.
Stream& stream_of(MemberCall& call) { return stream_object(call.interpreter.state(), call.kind, call.index); }


// ---- statements ----------------------------------------------------------------

void open_file(MemberCall& call)
{
    // The path is read before the mode, in the order of the layout "expr ',' expr". Only the low
    // 16 bits of the mode, with the deny-none share flag added, reach the file stream.
    const std::string path = operand_s(call);
    const uint32_t mode = static_cast<uint32_t>(operand_n(call)) & 0xFFFF;
    // Both operands are consumed before the sandbox check, so the code stream stays in step
    // whether or not a file is opened.
    auto& slot = record_slot(call.interpreter.state(), KindFileStream, call.index);
    if (call.interpreter.state().sandboxed)
        return; // a sandboxed run (fuzzing) opens no files
    // The previous stream of the entry is closed first, so that reopening the
    // same file sees what it wrote.
    slot.reset();
    // If the constructor throws, the error propagates and the slot stays empty because it was
    // reset above.
    auto object = std::make_unique<FileStreamObject>(path, mode | kShareDenyNone);
    object->tag = call.index;
    slot = std::move(object);
}

void close_file(MemberCall& call)
{
    // Closing an entry that holds no stream does nothing.
    auto& slot = record_slot(call.interpreter.state(), KindFileStream, call.index);
    if (!slot)
        return;
    // Errors of the last writes reach the program; the stream goes either way.
    std::unique_ptr<ObjectInstance> closing = std::move(slot);
    // The slot is emptied before the flush, so if the flush throws, the stream is still destroyed
    // during unwinding. flush drops its pending bytes before throwing, so the destructor's own
    // flush has nothing left to write.
    static_cast<FileStreamObject&>(*closing).stream.flush();
}

void set_size(MemberCall& call)
{
    const int32_t size = operand_n(call);
    stream_of(call).set_size(size);
}

// Only the memory stream table lists this handler, so the cast sees a memory stream.
void clear_memory(MemberCall& call) { static_cast<MemoryStream&>(stream_of(call)).clear(); }

// The value comes first, then the type, which is truncated to 32 bits. Types 2 and 3 both write
// the low 16 bits, 4 and 5 the low 32, and 6 a float. Bytes are written in host order.
void write_num(MemberCall& call)
{
    const double value = operand_f(call);
    const double type_value = operand_f(call);
    const int32_t type = trunc32(type_value);
    Stream& stream = stream_of(call);
    switch (type) {
    case 1: {
        const uint8_t v = static_cast<uint8_t>(trunc32(value));
        stream.write(&v, 1);
        return;
    }
    case 2:
    case 3: {
        const uint16_t v = static_cast<uint16_t>(trunc32(value));
        stream.write(&v, 2);
        return;
    }
    case 4:
    case 5: {
        const int32_t v = trunc32(value);
        stream.write(&v, 4);
        return;
    }
    case 6: {
        const float v = static_cast<float>(value);
        stream.write(&v, 4);
        return;
    }
    default: {
        // Any other type writes that many bytes of the double, at most its 8.
        const size_t count = static_cast<size_t>(std::clamp(type, 0, 8));
        stream.write(&value, count);
        return;
    }
    }
}

void write_str(MemberCall& call)
{
    const std::string text = operand_s(call);
    // A negative count writes nothing. A count of 10 on a 4-byte string writes 4 bytes. WriteStr16
    // shares this handler.
    const int32_t count = operand_n(call);
    // At most the string's own bytes.
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(text.size())));
    stream_of(call).write(text.data(), n);
}

// Origin 1 counts from the current position, 2 from the size, and any other value from the start.
// For example, offset -4 with origin 2 on a 10-byte stream seeks to 6. A result below zero throws
// in Stream::seek.
void seek(MemberCall& call)
{
    const int32_t offset = operand_n(call);
    const int32_t origin = operand_n(call);
    Stream& stream = stream_of(call);
    int64_t base = 0;
    if (origin == 1)
        base = stream.position();
    else if (origin == 2)
        base = stream.size();
    stream.seek(base + offset);
}

void ignore_expression(MemberCall& call) { call.interpreter.evaluate_last(); }

void set_position(MemberCall& call)
{
    const int32_t position = operand_n(call);
    stream_of(call).seek(position);
}

void copy_from(MemberCall& call)
{
    CodeStream& code = call.interpreter.code();
    // The source is written kind first, without subscripts.
    const uint8_t kind = code.read_u8();
    const uint8_t form = code.read_u8();
    // A parameter reference resolves to the index of the object it names. Otherwise the index
    // follows as a 16-bit number.
    const int32_t index = form == kRefParameter
                              ? parameter_reference(call.interpreter.state(), code.read_u8()).index
                              : code.read_u16();
    // The two b operands of the layout are consumed and their values discarded. The count between
    // them goes to copy_between, where 0 means the whole source.
    operand_b(call);
    const int32_t count = operand_n(call);
    operand_b(call);
    // The source is looked up only after all operands are read. It may be a file stream or a
    // memory stream.
    Stream& source = stream_object(call.interpreter.state(), kind, index);
    copy_between(source, stream_of(call), count);
}

void write_line(MemberCall& call)
{
    // Each line ends in CR LF, and read_line strips both again.
    std::string line = operand_s(call);
    line += "\r\n";
    stream_of(call).write(line);
}

void write_byte(MemberCall& call)
{
    // Only the low byte of the number is written.
    const uint8_t v = static_cast<uint8_t>(operand_n(call));
    stream_of(call).write(&v, 1);
}

// The array handlers go through stream_of_call, the exported form of stream_of that
// stream_transfer.cpp also uses.
void write_array(MemberCall& call) { transfer_array(call, stream_of_call(call), Direction::ToStream); }
void read_array(MemberCall& call) { transfer_array(call, stream_of_call(call), Direction::FromStream); }
void write_field_block(MemberCall& call) { transfer_field_block(call, Direction::ToStream); }
void read_field_block(MemberCall& call) { transfer_field_block(call, Direction::FromStream); }
void write_resource(MemberCall& call)
{
    const int32_t number = operand_n(call);
    write_resource_bytes(call.interpreter, number, stream_of(call));
}

[[noreturn]] void raw_memory(MemberCall& call)
{
    // WriteMem and ReadMem always raise a run-time error, after reading their two operands.
    operand_n(call);
    operand_n(call);
    throw RuntimeError("memory stream " + std::to_string(call.index) +
                       ": copies to or from raw memory addresses are not supported by this version of the runtime");
}
void write_memory(MemberCall& call) { raw_memory(call); }
void read_memory(MemberCall& call) { raw_memory(call); }

// ---- reads ---------------------------------------------------------------------

void open_file_read(MemberCall& call, EvalStacks& stacks)
{
    const std::string path = operand_s(call);
    // Unlike the statement form, the mode goes through operand_rounded. The result is -1 on
    // success and 0 on failure instead of an error.
    const uint32_t mode = static_cast<uint32_t>(operand_rounded(call)) & 0xFFFF;
    auto& slot = record_slot(call.interpreter.state(), KindFileStream, call.index);
    // A sandboxed run reports failure without touching the slot.
    if (call.interpreter.state().sandboxed) {
        stacks.push_number(0);
        return;
    }
    try {
        // The slot is emptied before the attempt, so a failed open still closes the stream that
        // was open before and leaves the entry empty.
        slot.reset();
        auto object = std::make_unique<FileStreamObject>(path, mode | kShareDenyNone);
        object->tag = call.index;
        slot = std::move(object);
        stacks.push_number(-1);
    } catch (const RuntimeError&) {
        stacks.push_number(0);
    }
}

void read_num(MemberCall& call, EvalStacks& stacks)
{
    // Mirrors write_num: 1 is an unsigned byte, 2 a signed 16-bit value, 3 an unsigned 16-bit
    // value, 4 and 5 signed 32-bit values, and 6 a float. The buffer starts zeroed, so a short
    // read leaves the missing bytes zero. For example, type 4 with one byte 0x05 left gives 5.
    const int32_t type = operand_rounded(call);
    Stream& stream = stream_of(call);
    uint8_t buffer[8] = {};
    switch (type) {
    case 1: stream.read(buffer, 1); stacks.push_number(buffer[0]); return;
    case 2: { stream.read(buffer, 2); int16_t v; std::memcpy(&v, buffer, 2); stacks.push_number(v); return; }
    case 3: { stream.read(buffer, 2); uint16_t v; std::memcpy(&v, buffer, 2); stacks.push_number(v); return; }
    case 4:
    case 5: { stream.read(buffer, 4); int32_t v; std::memcpy(&v, buffer, 4); stacks.push_number(v); return; }
    case 6: { stream.read(buffer, 4); float v; std::memcpy(&v, buffer, 4); stacks.push_number(v); return; }
    default: {
        // Other types read that many bytes (at most 8) over the low bytes of
        // the double image of the type number itself.
        double image = type;
        std::memcpy(buffer, &image, 8);
        stream.read(buffer, static_cast<size_t>(std::clamp(type, 0, 8)));
        std::memcpy(&image, buffer, 8);
        stacks.push_number(image);
        return;
    }
    }
}

void read_str(MemberCall& call, EvalStacks& stacks)
{
    // A negative count gives an empty string. A count above store_limit throws before anything is
    // allocated.
    const int32_t count = operand_rounded(call);
    Stream& stream = stream_of(call);
    if (static_cast<uint64_t>(std::max(count, 0)) > call.interpreter.state().store_limit) [[unlikely]]
        throw RuntimeError("ReadStr of " + std::to_string(count) + " bytes is larger than the most allowed");
    std::string& text = stacks.push_string_slot();
    // The string is pre-filled with spaces, so bytes past the end of the stream stay spaces.
    // ReadStr 5 with 2 bytes left gives those 2 bytes and 3 spaces.
    text.assign(static_cast<size_t>(std::max(count, 0)), ' ');
    stream.read(text.data(), text.size());
}

void read_size(MemberCall& call, EvalStacks& stacks) { stacks.push_number(static_cast<double>(stream_of(call).size())); }
void read_position(MemberCall& call, EvalStacks& stacks)
{
    stacks.push_number(static_cast<double>(stream_of(call).position()));
}

void read_line(MemberCall& call, EvalStacks& stacks)
{
    // Reads 255-byte pieces. When a line feed is found, the stream seeks to just past it, so the
    // rest of the piece is read again next time. For example, from position 0 with "ab\r\ncd", the
    // feed is at 3, the seek goes to 4, and the line is "ab".
    Stream& stream = stream_of(call);
    std::string& line = stacks.push_string_slot();
    line.clear();
    char piece[kLinePiece];
    for (;;) {
        const int64_t start = stream.position();
        const size_t got = stream.read(piece, sizeof piece);
        const void* found = std::memchr(piece, '\n', got);
        if (found) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(found) - piece);
            stream.seek(start + static_cast<int64_t>(at) + 1);
            line.append(piece, at);
            // A carriage return before the line feed is no part of the line,
            // also when the two came in different pieces.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return;
        }
        line.append(piece, got);
        // Without a line feed, pieces are appended until a read gives nothing or the end is
        // reached. The last line then keeps any trailing CR, and at the end of the stream the
        // result is empty.
        if (got == 0 || stream.position() >= stream.size())
            return;
    }
}

void line_count(MemberCall& call, EvalStacks& stacks)
{
    // Counts line feeds over the whole stream from its start, whatever the position, and then
    // restores the position. A last line with no line feed is not counted. The loop stops at the
    // first read shorter than the 32000-byte piece.
    Stream& stream = stream_of(call);
    const int64_t remembered = stream.position();
    stream.seek(0);
    std::vector<char> piece(kCountPiece);
    double count = 0;
    for (;;) {
        const size_t got = stream.read(piece.data(), piece.size());
        for (size_t i = 0; i < got; ++i)
            count += piece[i] == '\n';
        if (got < piece.size())
            break;
    }
    stream.seek(remembered);
    stacks.push_number(count);
}

void memory_address(MemberCall& call, EvalStacks& stacks)
{
    auto& stream = static_cast<MemoryStream&>(stream_of(call));
    // Pushes the address of the stream's bytes, converted to a double.
    stacks.push_number(static_cast<double>(reinterpret_cast<uintptr_t>(stream.data())));
}

void end_of_file(MemberCall& call, EvalStacks& stacks)
{
    Stream& stream = stream_of(call);
    // -1 once the position is at or past the size, 0 while bytes remain.
    stacks.push_number(stream.size() > stream.position() ? 0 : -1);
}

void file_handle(MemberCall& call, EvalStacks& stacks)
{
    // FileStream::handle flushes pending writes first, so the descriptor's file holds every
    // earlier write.
    stacks.push_number(static_cast<FileStream&>(stream_of(call)).handle());
}

void read_byte(MemberCall& call, EvalStacks& stacks)
{
    // At the end of the stream nothing is read and 0 is pushed.
    uint8_t byte = 0;
    stream_of(call).read(&byte, 1);
    stacks.push_number(byte);
}

// ---- tables --------------------------------------------------------------------

constexpr StatementMember kFileStatements[] = {
    // no name            layout                             handler
    {0, "Open", "expr ',' expr", open_file},
    {1, "Close", "", close_file},
    {4, "WriteNum", "expr ',' expr", write_num},
    {5, "WriteStr", "expr ',' expr", write_str},
    {6, "Seek", "expr ',' expr", seek},
    {7, "Ignore", "expr", ignore_expression},
    {8, "Position", "expr", set_position},
    {9, "CopyFrom", "objrefplain b ',' expr b", copy_from},
    {11, "WriteLine", "expr", write_line},
    {16, "WriteStr16", "expr ',' expr", write_str},
    {19, "WriteArray", "arrayelement ',' expr", write_array},
    {20, "ReadArray", "arrayelement ',' expr", read_array},
    {22, "WriteFieldBlock", "fieldblock", write_field_block},
    {23, "ReadFieldBlock", "fieldblock", read_field_block},
    {25, "WriteResource", "expr", write_resource},
    {27, "WriteByte", "expr", write_byte},
};

// The same handlers serve memory streams under partly different numbers. WriteArray and ReadArray
// are 20 and 21 here but 19 and 20 for files, and Size and SetSize both set the size.
constexpr StatementMember kMemoryStatements[] = {
    {0, "Size", "expr", set_size},
    {1, "Clear", "", clear_memory},
    {4, "WriteNum", "expr ',' expr", write_num},
    {5, "WriteStr", "expr ',' expr", write_str},
    {6, "Seek", "expr ',' expr", seek},
    {7, "SetSize", "expr", set_size},
    {8, "Position", "expr", set_position},
    {9, "CopyFrom", "objrefplain b ',' expr b", copy_from},
    {11, "WriteLine", "expr", write_line},
    {16, "WriteStr16", "expr ',' expr", write_str},
    {20, "WriteArray", "arrayelement ',' expr", write_array},
    {21, "ReadArray", "arrayelement ',' expr", read_array},
    {22, "WriteMem", "expr ',' expr", write_memory},
    {23, "ReadMem", "expr ',' expr", read_memory},
    {24, "WriteFieldBlock", "fieldblock", write_field_block},
    {25, "ReadFieldBlock", "fieldblock", read_field_block},
    {26, "WriteResource", "expr", write_resource},
};

// Open as a function appears only among the file reads. It reports failure as 0 instead of raising
// an error.
constexpr ReadMember kFileReads[] = {
    {0, "Open", "expr ',' expr", open_file_read},
    {2, "ReadNum", "expr", read_num},
    {3, "ReadStr", "expr", read_str},
    {7, "Size", "", read_size},
    {8, "Position", "", read_position},
    {10, "ReadLine", "", read_line},
    {12, "LineCount", "", line_count},
    {15, "ReadStr15", "expr", read_str},
    {21, "EOF", "", end_of_file},
    {24, "Handle", "", file_handle},
    {26, "ReadByte", "", read_byte},
};

// Memory streams have no EOF, Handle or ReadByte read, and add Memory.
constexpr ReadMember kMemoryReads[] = {
    {2, "ReadNum", "expr", read_num},
    {3, "ReadStr", "expr", read_str},
    {7, "Size", "", read_size},
    {8, "Position", "", read_position},
    {10, "ReadLine", "", read_line},
    {12, "LineCount", "", line_count},
    {15, "ReadStr15", "expr", read_str},
    {17, "Memory", "", memory_address},
};

std::unique_ptr<ObjectInstance> create_memory_stream(Interpreter& interpreter, int32_t)
{
    // Each memory stream is capped at the run's store_limit. The int32_t argument is ignored.
    return std::make_unique<MemoryStreamObject>(interpreter.state().store_limit);
}

}

// Exported so stream_transfer.cpp can find the stream of a member call.
Stream& stream_of_call(MemberCall& call) { return stream_of(call); }

const KindMembers& file_stream_members()
{
    // Files get nullptr as the third entry where memory streams get create_memory_stream. File
    // entries are filled by Open.
    static const KindMembers members{member_table<kFileStatements>(), member_table<kFileReads>(), nullptr};
    return members;
}

const KindMembers& memory_stream_members()
{
    static const KindMembers members{member_table<kMemoryStatements>(), member_table<kMemoryReads>(), create_memory_stream};
    return members;
}

}
