/*
 * Keeps the program's structures. Each is a TStructs whose bytes hold its fields in declaration
 * order, beside parallel tables of field sizes, offsets, kinds and backing array numbers, and all
 * of them are owned by the state's struct_store. A declaration reads a field list from the code
 * stream and either fills one structure at a given index or builds a structure array: a contiguous
 * run of store entries found through a descriptor's base, offsets and spans. Statements then
 * assign fields and copy structures, and expression tokens push field values, sizes and buffer
 * addresses onto the evaluation stacks.
 */
#include "exec/structures.hpp"

#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "values/value_store.hpp"

#include <algorithm>
#include <cmath>

namespace basalt {

// The message gives the index that was asked for beside the number of entries in the structure
// store.
void raise_missing_structure(const RuntimeState& state, int64_t index)
{
    throw RuntimeError("structure " + std::to_string(index) + " does not exist (" +
                       std::to_string(state.struct_store.size()) + " structures are declared)");
}

// Names the field number and how many fields the structure's size table holds.
void raise_missing_field(const TStructs& structure, int field)
{
    throw RuntimeError("field " + std::to_string(field) + " does not exist (the structure has " +
                       std::to_string(structure.field_sizes.size()) + " fields)");
}

// Raised when a field's recorded position and size reach past the structure's bytes, which
// push_field checks for fixed strings.
void raise_field_beyond_end(int field)
{
    throw RuntimeError("field " + std::to_string(field) + " lies beyond the end of its structure");
}

namespace {

// Gives the descriptor of structure array `number`, which must lie in 0 to kStructureArrays - 1
// and have been declared; otherwise a runtime error names it.
const ArrayDescriptor& structure_array(RuntimeState& state, int number)
{
    if (number < 0 || number >= kStructureArrays || !state.struct_array_descriptors[static_cast<size_t>(number)])
        [[unlikely]]
        throw RuntimeError("structure array " + std::to_string(number) + " was never declared");
    return *state.struct_array_descriptors[static_cast<size_t>(number)];
}

}

// Only the check made by structure_array is wanted here; the descriptor is discarded.
void check_structure_array(RuntimeState& state, int number) { structure_array(state, number); }

// Computes the store index of a structure array element from subscripts that are already
// evaluated, where structure_element reads them from the code stream instead.
int32_t structure_element_index(RuntimeState& state, int number, const double* subscripts, int count,
                                StructureIndexConversion conversion)
{
    // The sum of element_index_sum, in the same order.
    const ArrayDescriptor& descriptor = structure_array(state, number);
    // Example: base 10, subscripts 2 and 3, offsets of 0 and a span[1] of 5 give 10 + (0 + 2) * 5
    // + (0 + 3) = 23; with no subscripts the sum is the base, element 0 of the run.
    double sum = descriptor.base;
    for (int k = 0; k < count - 1; ++k)
        sum += (descriptor.offset[k] + subscripts[k]) * descriptor.span[k + 1];
    if (count > 0)
        sum += descriptor.offset[count - 1] + subscripts[count - 1];
    // A sum of 23.6 gives 23 when truncated and 24 when rounded.
    const int32_t index = conversion == StructureIndexConversion::Trunc ? trunc32(sum) : round32(sum);
    // The structure that is looked up is dropped; the call is made only for its handling of the
    // index before the index is returned.
    structure_at(state, index);
    return index;
}

namespace {

// Ends the field list of a declaration.
constexpr uint8_t kListEnd = 11;
// Marks a field assignment in structure_statement and in the element and argument forms.
constexpr uint8_t kFieldAssignment = 63;
// Array-field kinds run from 14 to 21, and subtracting 13 gives the element kind, so 14 becomes 1
// and 21 becomes 8.
constexpr uint8_t kFirstArrayField = 14;
constexpr uint8_t kLastArrayField = 21;
// In source forms, 12 names a structure through a parameter slot and 37 names a single structure
// by index; read_source takes any other byte as a structure array element.
constexpr uint8_t kFormParameter = 12;
constexpr uint8_t kFormStructure = 37;

bool is_array_field(uint8_t kind) { return kind >= kFirstArrayField && kind <= kLastArrayField; }

// The element of a structure array: the subscripts enter unconverted and only
// the final sum is converted (truncated by statements, rounded by operands).
// Exactly as many subscripts are read as the count says: unlike the elements
// of plain arrays, a count of 0 reads none and names the first structure of
// the run.
using Conversion = StructureIndexConversion;

// Reads the element's subscripts from the code stream through element_index_sum, then converts the
// sum once and looks the structure up.
TStructs& structure_element(Interpreter& interpreter, int number, Conversion conversion)
{
    RuntimeState& state = interpreter.state();
    const double sum = element_index_sum(interpreter, structure_array(state, number));
    return structure_at(state, conversion == Conversion::Trunc ? trunc32(sum) : round32(sum));
}

// Writes at the structure's write position and moves that position on, growing bytes first. At
// position 4 with 6 bytes, an 8-byte write resizes the bytes to 12 and leaves the position at 12.
void write_bytes(TStructs& structure, const void* data, size_t size)
{
    if (structure.position + size > structure.bytes.size())
        structure.bytes.resize(structure.position + size);
    // A field of no bytes (a fixed string of length 0) may meet a structure
    // that has none yet: copy_n copies nothing, where memcpy would get null.
    std::copy_n(static_cast<const uint8_t*>(data), size,
                structure.bytes.begin() + static_cast<std::ptrdiff_t>(structure.position));
    structure.position += size;
}

// Declares the fields of a structure at its current write position. In a
// structure array's element 0 the array fields declare their backing arrays,
// with room for every element of the structure array.
void declare_fields(Interpreter& interpreter, TStructs& structure, const double* elements)
{
    CodeStream& code = interpreter.code();
    // Clearing the four tables replaces any earlier field list, but bytes are kept and the new
    // fields are written from structure.position on.
    structure.field_sizes.clear();
    structure.field_offsets.clear();
    structure.field_kinds.clear();
    structure.array_numbers.clear();
    int32_t total = 0;
    size_t offset = 0;
    for (uint8_t kind = code.read_u8(); kind != kListEnd; kind = code.read_u8()) {
        // Fields of other kinds, and array fields of a single structure (no element count given),
        // keep this size of 4 but write no bytes.
        uint32_t size = 4;
        uint16_t array_number = 0;
        if (is_numeric_kind(kind)) {
            size = kKindWidth[kind];
            const uint64_t zero = 0;
            write_bytes(structure, &zero, size);
        } else if (kind == KindFixedString) {
            // The length comes from an expression; a negative length gives an empty field, and any
            // other length is filled with spaces.
            const int32_t length = std::max(fixed_length(interpreter.state(), interpreter.evaluate_number()), 0);
            size = static_cast<uint32_t>(length);
            const std::string spaces(size, ' ');
            write_bytes(structure, spaces.data(), size);
        } else if (is_array_field(kind) && elements) {
            const Dimensions dims = read_dimensions(interpreter);
            array_number = code.read_u16();
            const uint8_t element_kind = static_cast<uint8_t>(kind - 13);
            // Each structure gets dims.total elements, so the backing array holds dims.total times
            // the truncated element count: 3 per structure across 5.0 elements declares 15.
            declare_plain_array(interpreter, element_kind, array_number, dims.total * std::trunc(*elements), 1);
            // The field holds where the backing array starts in its store (an
            // offset rather than an address, so it stays valid as stores grow).
            const int32_t base = interpreter.state().array_descriptors[element_kind][array_number].base;
            write_bytes(structure, &base, 4);
        }
        // The offset advances by the size for every field, but total_size counts only the fields
        // that wrote bytes.
        const bool has_bytes = is_numeric_kind(kind) || kind == KindFixedString || (is_array_field(kind) && elements);
        structure.field_sizes.push_back(size);
        structure.field_offsets.push_back(offset);
        offset += size;
        structure.field_kinds.push_back(kind);
        structure.array_numbers.push_back(array_number);
        if (has_bytes)
            total += static_cast<int32_t>(size);
    }
    structure.total_size = total;
}

void declare_structure(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    state.dim_scope = code.read_u8();
    const uint8_t form = code.read_u8();
    // Form 1 declares one structure at an s16 index and grows the store with empty structures
    // until that index exists; a negative index is an error.
    if (form == 1) {
        const int16_t index = code.read_s16();
        if (index < 0) [[unlikely]]
            raise_negative_index(index);
        while (state.struct_store.size() <= static_cast<size_t>(index))
            state.struct_store.push_back(std::make_unique<TStructs>());
        declare_fields(interpreter, *state.struct_store[static_cast<size_t>(index)], nullptr);
        return;
    }
    const Dimensions dims = read_dimensions(interpreter);
    const int16_t number = code.read_s16();
    if (number < 0 || number >= kStructureArrays) [[unlikely]]
        throw RuntimeError("structure array number " + std::to_string(number) + " is outside 0 to 100");
    // A negative element count makes a run of element 0 alone, and the limit check adds the counts
    // in 64 bits.
    const int32_t copies = std::max(trunc32(dims.total), 0);
    if (state.struct_store.size() + static_cast<uint64_t>(copies) > state.store_limit) [[unlikely]]
        throw RuntimeError("structure array too large: " + std::to_string(copies) + " elements");
    // The first kReservedStructures entries are present before a run is placed, so a structure
    // array never starts among them.
    while (state.struct_store.size() < static_cast<size_t>(kReservedStructures))
        state.struct_store.push_back(std::make_unique<TStructs>());
    auto& descriptor = state.struct_array_descriptors[static_cast<size_t>(number)];
    descriptor = std::make_unique<ArrayDescriptor>();
    // The base is the store index of element 0; structure_element_index and structure_element add
    // the subscript terms to it.
    descriptor->base = static_cast<int32_t>(state.struct_store.size());
    descriptor->offset = dims.offset;
    descriptor->span = dims.span;
    state.struct_store.push_back(std::make_unique<TStructs>());
    TStructs& first = *state.struct_store.back();
    const double elements = dims.total;
    // Only element 0 reads the field list and evaluates its lengths and dimensions. The copies
    // below are copy-constructed from it, so a run of 4 elements occupies base to base + 4.
    declare_fields(interpreter, first, &elements);
    // The run holds one structure more than the element count.
    for (int32_t i = 0; i < copies; ++i)
        state.struct_store.push_back(std::make_unique<TStructs>(first));
}

// Field operands of an assignment: the value (or the array field's subscripts
// and value), stored at the field.
void assign_field(Interpreter& interpreter, TStructs& structure)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    // The kind is read from the code stream together with the field number; it is not taken from
    // the structure's kind table.
    const uint8_t kind = code.read_u8();
    const int field = code.read_u16();
    if (is_numeric_kind(kind)) {
        const size_t position = field_position(structure, field);
        const double x = interpreter.evaluate_number();
        store_at(structure.bytes, kind, position, x);
    } else if (kind == KindFixedString) {
        const size_t position = field_position(structure, field);
        const size_t length = structure.field_sizes[static_cast<size_t>(field)];
        interpreter.evaluate_last();
        // The text is cut or padded to the field's length: in a 5-byte field "Hi" is stored
        // followed by three spaces, and "Hello world" is stored as "Hello".
        std::string text = state.last_string.substr(0, length);
        text.resize(length, ' ');
        if (position + length > structure.bytes.size())
            structure.bytes.resize(position + length);
        std::copy_n(text.data(), length, structure.bytes.begin() + static_cast<std::ptrdiff_t>(position));
    } else if (is_array_field(kind)) {
        // Called only to check the field number; the array element is found from the array that
        // the field names and from the subscripts read next.
        field_position(structure, field);
        const uint8_t element_kind = static_cast<uint8_t>(kind - 13);
        const uint16_t array_number = structure.array_numbers[static_cast<size_t>(field)];
        const size_t position = element_position(interpreter, element_kind, array_number);
        const uint8_t value_kind = interpreter.evaluate_last();
        if (element_kind == KindFixedString) {
            // A failing store into a fixed-length string array field is ignored.
            auto& store = state.fixed_string_array_store;
            if (position < store.size()) {
                TFixString& element = store[position];
                element.value = state.last_string.substr(0, static_cast<size_t>(std::max(element.length, 0)));
                element.value.resize(static_cast<size_t>(std::max(element.length, 0)), ' ');
            }
        } else {
            store_element(interpreter, element_kind, position, value_kind);
        }
    }
}

TStructs& read_source(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const uint8_t form = code.read_u8();
    // Form 12 is followed by a parameter slot byte, and the structure used is the one that
    // parameter refers to.
    if (form == kFormParameter)
        return structure_at(state, parameter_reference(state, code.read_u8()).index);
    if (form == kFormStructure)
        return structure_at(state, code.read_s16());
    // Any other form byte is followed by a u16 structure array number and its subscripts, and
    // their sum is truncated.
    return structure_element(interpreter, code.read_u16(), Conversion::Trunc);
}

template <typename Item>
void copy_over(std::vector<Item>& destination, const std::vector<Item>& source)
{
    // Copies only as many items as both vectors hold and never resizes the destination: 12 source
    // bytes copied into an 8-byte structure give 8 bytes copied.
    std::copy_n(source.begin(), std::min(source.size(), destination.size()), destination.begin());
}

void copy_into(TStructs& destination, const TStructs& source, bool with_copy_stream)
{
    if (&destination == &source)
        return;
    // Only the bytes and the array numbers are copied; the sizes, offsets, kinds and total_size
    // stay those of the destination.
    copy_over(destination.bytes, source.bytes);
    copy_over(destination.array_numbers, source.array_numbers);
    // Only element copies bring the copy stream across.
    if (with_copy_stream)
        copy_over(destination.copy_stream, source.copy_stream);
}

// Reads a field of a structure and pushes it (StructField and its relatives).
void push_field(Interpreter& interpreter, EvalStacks& stacks, TStructs& structure, uint8_t kind, int field)
{
    if (is_numeric_kind(kind)) {
        stacks.push_number(load_field(structure, kind, field));
    } else if (kind == KindFixedString) {
        const size_t position = field_position(structure, field);
        const size_t length = structure.field_sizes[static_cast<size_t>(field)];
        // Assignment grows the bytes when needed, but reading a fixed string that reaches past the
        // end is an error.
        if (position + length > structure.bytes.size()) [[unlikely]]
            raise_field_beyond_end(field);
        stacks.push_string(std::string_view(reinterpret_cast<const char*>(structure.bytes.data()) + position, length));
    } else if (is_array_field(kind)) {
        field_position(structure, field);
        const uint8_t element_kind = static_cast<uint8_t>(kind - 13);
        const uint16_t array_number = structure.array_numbers[static_cast<size_t>(field)];
        const size_t position = element_position(interpreter, element_kind, array_number);
        push_element(interpreter, stacks, element_kind, position);
    }
}

void push_address(EvalStacks& stacks, const TStructs& structure)
{
    // Pushes the buffer's current address as a number; any later growth of the bytes, as in
    // write_bytes or a fixed-string assignment, may move the buffer.
    stacks.push_number(static_cast<double>(reinterpret_cast<uintptr_t>(structure.bytes.data())));
}

}

bool structure_statement(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    // A first byte of 0 declares a structure and 63 assigns a field of the structure at the
    // following s16 index; after any other byte nothing more is read.
    const uint8_t first = code.read_u8();
    if (first == 0) {
        declare_structure(interpreter);
    } else if (first == kFieldAssignment) {
        TStructs& structure = structure_at(interpreter.state(), code.read_s16());
        assign_field(interpreter, structure);
    }
    return false;
}

bool assign_structure_element_field(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    // Without the assignment marker nothing more is read and the statement does nothing.
    if (code.read_u8() != kFieldAssignment)
        return false;
    TStructs& structure = structure_element(interpreter, code.read_s16(), Conversion::Trunc);
    assign_field(interpreter, structure);
    return false;
}

void assign_structure_argument_field(Interpreter& interpreter, int32_t structure_index)
{
    CodeStream& code = interpreter.code();
    // The operands are those of a field assignment: 37, 63, then the field.
    if (code.read_u8() != kFormStructure || code.read_u8() != kFieldAssignment)
        return;
    assign_field(interpreter, structure_at(interpreter.state(), structure_index));
}

bool copy_structure(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    // A leading byte is read and ignored before the destination's s16 index.
    code.read_u8();
    TStructs& destination = structure_at(interpreter.state(), code.read_s16());
    const TStructs& source = read_source(interpreter);
    copy_into(destination, source, false);
    return false;
}

bool copy_structure_element(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    code.read_u8();
    TStructs& destination = structure_element(interpreter, code.read_u16(), Conversion::Trunc);
    const TStructs& source = read_source(interpreter);
    copy_into(destination, source, true);
    return false;
}

void token_structure_field(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const int16_t index = code.read_s16();
    // A byte other than 1 after the index ends the token with nothing pushed.
    if (code.read_u8() != 1)
        return;
    const uint8_t kind = code.read_u8();
    const int16_t field = code.read_s16();
    push_field(interpreter, stacks, structure_at(interpreter.state(), index), kind, field);
}

void token_structure_element_field(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    TStructs& structure = structure_element(interpreter, code.read_s16(), Conversion::Round);
    const uint8_t kind = code.read_u8();
    const int16_t field = code.read_s16();
    push_field(interpreter, stacks, structure, kind, field);
}

void token_structure_size(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t form = code.read_u8();
    const int16_t number = code.read_s16();
    // Form 37 reads a single structure by s16 index; any other form reads a structure array number
    // followed by subscripts. The size pushed counts only the fields that hold bytes.
    const TStructs& structure = form == kFormStructure ? structure_at(interpreter.state(), number)
                                                        : structure_element(interpreter, number, Conversion::Round);
    stacks.push_number(structure.total_size);
}

void token_structure_address(Interpreter& interpreter, EvalStacks& stacks)
{
    push_address(stacks, structure_at(interpreter.state(), interpreter.code().read_s16()));
}

void token_structure_element_address(Interpreter& interpreter, EvalStacks& stacks)
{
    push_address(stacks, structure_element(interpreter, interpreter.code().read_s16(), Conversion::Round));
}

void push_structure_parameter(Interpreter& interpreter, EvalStacks& stacks, int32_t structure_index)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    // Forms 37 (a field) and 39 (the size) use the structure at the caller's index. Form 40
    // instead reads a parameter slot and pushes the address of the structure that parameter refers
    // to. Other forms push nothing.
    const uint8_t form = code.read_u8();
    if (form == kFormStructure) {
        const uint8_t kind = code.read_u8();
        const int16_t field = code.read_s16();
        push_field(interpreter, stacks, structure_at(state, structure_index), kind, field);
    } else if (form == 39) {
        stacks.push_number(structure_at(state, structure_index).total_size);
    } else if (form == 40) {
        push_address(stacks, structure_at(state, parameter_reference(state, code.read_u8()).index));
    }
}

}
