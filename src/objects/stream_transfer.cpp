/*
 * Moves array elements, the array fields of structures, resource bytes and whole streams between
 * the runtime's stores and a Stream. transfer_array and transfer_field_block read their operands
 * from the code stream, work out an element kind, a start and a count, and pass them to
 * transfer_elements, which picks a routine per kind. Numeric elements move as raw bytes of
 * state.array_data; strings, fixed strings and variants move element by element. Every routine
 * checks the whole range against its store before moving anything. Reads of strings, fixed strings
 * and variants stop at the first element the stream cannot supply, leaving the later elements as
 * they were.
 */
#include "objects/stream_transfer.hpp"

#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "objects/object_access.hpp"
#include "values/value_store.hpp"

#include <cstring>

namespace basalt {

namespace {

// With any marker other than this one, transfer_array treats the next byte as a parameter
// reference.
constexpr uint8_t kGlobalArray = 3;
// transfer_field_block handles only this marker and the next one. With any other marker it returns
// after reading the number.
constexpr uint8_t kSingleStructure = 37;
constexpr uint8_t kStructureElement = 38;
// Extended reals take 10 bytes in the stream.
constexpr size_t kExtendedBytes = 10;
// CopyFrom moves bytes in 64 KiB pieces.
constexpr size_t kCopyPiece = 1 << 16;

// The position named in the error is that of the last element the transfer would touch.
[[noreturn]] void beyond(const char* what, size_t position, size_t size)
{
    throw RuntimeError(std::string(what) + " element at position " + std::to_string(position) +
                       " lies beyond the end of its store (size " + std::to_string(size) + ")");
}

// True only when all n bytes were read.
bool read_exact(Stream& stream, void* out, size_t n) { return stream.read(out, n) == n; }

void write_u32(Stream& stream, uint32_t v) { stream.write(&v, 4); }

// Numeric elements: `count` values of `width` bytes from byte `position`.
void transfer_numbers(RuntimeState& state, uint8_t kind, size_t position, size_t count, Stream& stream,
                      Direction direction)
{
    // Positions and widths here are in bytes. For example, 3 elements of a 4-byte kind from byte 8
    // need bytes 8 to 19 inclusive, and on overflow the error names 16, the start of the last
    // element. A short read leaves the rest of the range unchanged.
    ByteStore& store = state.array_data[kind];
    const size_t bytes = count * kKindWidth[kind];
    if (position + bytes > store.size()) [[unlikely]]
        beyond("array", position + bytes - kKindWidth[kind], store.size());
    if (direction == Direction::ToStream)
        stream.write(store.data() + position, bytes);
    else
        stream.read(store.data() + position, bytes);
}

void write_text(Stream& stream, const std::string& text)
{
    // The length is written as a 4-byte value in host order.
    write_u32(stream, static_cast<uint32_t>(text.size()));
    stream.write(text);
}

// False when the stream ends before the whole text.
bool read_text(Stream& stream, std::string& text)
{
    uint32_t length = 0;
    if (!read_exact(stream, &length, 4))
        return false;
    // A length word larger than the rest of the stream throws before the resize, so no string
    // larger than the stream is allocated. A missing length word returns false instead.
    const int64_t available = stream.size() - stream.position();
    if (static_cast<int64_t>(length) > available) [[unlikely]]
        throw RuntimeError("a string element of " + std::to_string(length) + " bytes reaches past the end of the stream");
    text.resize(length);
    return read_exact(stream, text.data(), length);
}

void transfer_strings(std::vector<std::string>& store, size_t position, size_t count, Stream& stream,
                      Direction direction)
{
    // Positions and counts here are element indexes, not bytes.
    if (position + count > store.size()) [[unlikely]]
        beyond("string array", position + count - 1, store.size());
    for (size_t i = 0; i < count; ++i) {
        if (direction == Direction::ToStream)
            write_text(stream, store[position + i]);
        else if (!read_text(stream, store[position + i]))
            return;
    }
}

void transfer_fixed(std::vector<TFixString>& store, size_t position, size_t count, Stream& stream,
                    Direction direction)
{
    if (position + count > store.size()) [[unlikely]]
        beyond("fixed-length string array", position + count - 1, store.size());
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        TFixString& element = store[position + i];
        // A negative declared length counts as 0. Such an element reads nothing and is stored
        // empty.
        const size_t length = static_cast<size_t>(std::max(element.length, 0));
        if (direction == Direction::ToStream) {
            read_fixed(element, text);
            stream.write(text);
        } else {
            text.assign(length, ' ');
            // A partial read stores only the bytes that came. A read that gets nothing for a
            // non-empty element ends the transfer.
            const size_t got = stream.read(text.data(), length);
            if (got == 0 && length > 0)
                return;
            text.resize(got);
            store_fixed(element, text);
        }
    }
}

void transfer_variants(std::vector<Variant>& store, size_t position, size_t count, Stream& stream,
                       Direction direction)
{
    if (position + count > store.size()) [[unlikely]]
        beyond("variant array", position + count - 1, store.size());
    for (size_t i = 0; i < count; ++i) {
        Variant& v = store[position + i];
        if (direction == Direction::ToStream) {
            stream.write(&v.subtype, 1);
            // Any subtype other than String and Extended writes its 4-byte integer field. Reading
            // accepts only String, Extended and Integer and throws on any other subtype.
            if (v.subtype == Variant::String)
                write_text(stream, v.text);
            else if (v.subtype == Variant::Extended)
                stream.write(&v.extended, kExtendedBytes);
            else
                stream.write(&v.integer, 4);
            continue;
        }
        uint8_t subtype = 0;
        if (!read_exact(stream, &subtype, 1))
            return;
        // The value is built in a fresh variant and moved in only when complete, so an unfinished
        // read never changes the element.
        Variant fresh;
        fresh.subtype = subtype;
        bool complete;
        if (subtype == Variant::String)
            complete = read_text(stream, fresh.text);
        else if (subtype == Variant::Extended)
            complete = read_exact(stream, &fresh.extended, kExtendedBytes);
        else if (subtype == Variant::Integer)
            complete = read_exact(stream, &fresh.integer, 4);
        else
            throw RuntimeError("variant element with subtype " + std::to_string(subtype) + " in the stream");
        if (!complete)
            return;
        v = std::move(fresh);
    }
}

void transfer_elements(RuntimeState& state, uint8_t kind, size_t position, size_t count, Stream& stream,
                       Direction direction)
{
    // A count of 0 moves nothing. Kinds not matched below are skipped quietly.
    if (count == 0)
        return;
    if (is_numeric_kind(kind))
        transfer_numbers(state, kind, position, count, stream, direction);
    else if (kind == KindString)
        transfer_strings(state.string_array_store, position, count, stream, direction);
    else if (kind == KindFixedString)
        transfer_fixed(state.fixed_string_array_store, position, count, stream, direction);
    else if (kind == KindVariant)
        transfer_variants(state.variants, position, count, stream, direction);
}

uint8_t element_kind(uint8_t type)
{
    // Types from 13 up are reduced by 13, so type 15 gives kind 2. Any kind past KindVariant
    // throws.
    const uint8_t kind = type >= 13 ? static_cast<uint8_t>(type - 13) : type;
    if (kind > KindVariant) [[unlikely]]
        throw RuntimeError("arrays of kind " + std::to_string(type) + " cannot be written to or read from a stream");
    return kind;
}

}

void transfer_array(MemberCall& call, Stream& stream, Direction direction)
{
    CodeStream& code = call.interpreter.code();
    RuntimeState& state = call.interpreter.state();
    // The code holds a marker, then the array type, then either a 16-bit global array number or a
    // parameter byte.
    const uint8_t marker = code.read_u8();
    const uint8_t kind = element_kind(code.read_u8());
    int number;
    if (marker == kGlobalArray)
        number = code.read_u16();
    else
        number = parameter_reference(state, code.read_u8()).index;
    // element_position turns the reference into the start element. A negative count moves nothing.
    const size_t position = element_position(call.interpreter, kind, number);
    const int32_t count = operand_n(call);
    transfer_elements(state, kind, position, static_cast<size_t>(std::max(count, 0)), stream, direction);
}

void transfer_field_block(MemberCall& call, Direction direction)
{
    CodeStream& code = call.interpreter.code();
    RuntimeState& state = call.interpreter.state();
    const uint8_t marker = code.read_u8();
    const int16_t number = code.read_s16();
    int64_t structure_index = number;
    if (marker == kStructureElement) {
        // The structure array must have a descriptor. element_index_sum then gives the index of
        // the structure element.
        if (number < 0 || number >= kStructureArrays || !state.struct_array_descriptors[static_cast<size_t>(number)])
            throw RuntimeError("structure array " + std::to_string(number) + " was never declared");
        structure_index = trunc32(element_index_sum(call.interpreter, *state.struct_array_descriptors[static_cast<size_t>(number)]));
    } else if (marker != kSingleStructure) {
        return;
    }
    const uint8_t field_kind = code.read_u8();
    const uint16_t field = code.read_u16();
    Stream& stream = stream_of_call(call);
    if (structure_index < 0 || structure_index >= static_cast<int64_t>(state.struct_store.size())) [[unlikely]]
        throw RuntimeError("structure " + std::to_string(structure_index) + " does not exist");
    const TStructs& structure = *state.struct_store[static_cast<size_t>(structure_index)];
    if (field >= structure.array_numbers.size()) [[unlikely]]
        throw RuntimeError("field " + std::to_string(field) + " does not exist (the structure has " +
                           std::to_string(structure.array_numbers.size()) + " fields)");
    // Only field kinds 14 to 21 are array fields. Subtracting 13 gives element kinds 1 to 8, so
    // field kind 16 gives kind 3.
    if (field_kind < 14 || field_kind > 21) [[unlikely]]
        throw RuntimeError("field kind " + std::to_string(field_kind) + " is not an array field");
    const uint8_t kind = static_cast<uint8_t>(field_kind - 13);
    // The array fields of all elements share their backing array, so the
    // block is that whole array.
    const ArrayDescriptor& descriptor = array_descriptor(state, kind, structure.array_numbers[field]);
    // A negative base or span counts as 0, so an empty span moves nothing.
    const size_t start = static_cast<size_t>(std::max(descriptor.base, 0));
    const size_t count = static_cast<size_t>(std::max(descriptor.span[0], 0));
    transfer_elements(state, kind, start, count, stream, direction);
}

void copy_between(Stream& source, Stream& target, int64_t count)
{
    // Count 0 rewinds the source and copies its whole size. A negative count copies nothing and
    // raises no error.
    if (count == 0) {
        source.seek(0);
        count = source.size();
    }
    std::vector<uint8_t> piece(kCopyPiece);
    int64_t left = count;
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
        const size_t got = source.read(piece.data(), want);
        target.write(piece.data(), got);
        left -= static_cast<int64_t>(got);
        // The loop stops at the first short read. For example, a count of 100 from a source with
        // 40 bytes left writes those 40 and then throws, reporting 40 of 100.
        if (got < want)
            break;
    }
    if (left > 0) [[unlikely]]
        throw RuntimeError("CopyFrom: the source stream held " + std::to_string(count - left) + " of the " +
                           std::to_string(count) + " bytes asked for");
}

void write_resource_bytes(Interpreter& interpreter, int32_t number, Stream& stream)
{
    RuntimeState& state = interpreter.state();
    if (number < 0 || number >= state.resource_count) [[unlikely]]
        throw RuntimeError("resource " + std::to_string(number) + " does not exist (the program has " +
                           std::to_string(state.resource_count) + ")");
    // resource_table gives each resource's offset in the program code, where a u32 length precedes
    // the bytes.
    const size_t at = state.resource_table[static_cast<size_t>(number)];
    const CodeStream& code = state.code;
    uint32_t length = 0;
    // The length word is read only after it is known to lie within the code. The bytes it covers
    // are then checked too.
    if (at + 4 > code.size() || (std::memcpy(&length, code.data() + at, 4), at + 4 + length > code.size())) [[unlikely]]
        throw PayloadError("resource " + std::to_string(number) + " reaches past the end of the program");
    stream.write(code.data() + at + 4, length);
}

}
