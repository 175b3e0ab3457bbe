/*
 * Implements program arrays: declaring and re-declaring them, finding an element from its
 * subscripts, reading and writing elements, filling from a list, and the LowerBound and UpperBound
 * built-ins. Each kind has one shared store in RuntimeState (a byte store per numeric kind,
 * vectors for strings, fixed-length strings and variants). An ArrayDescriptor per array number
 * records the array's base in that store with an offset and span per dimension. Declarations read
 * their bounds with read_dimensions and append storage at the end of the store. Element access
 * turns subscripts into an offset, then a store position, and writes take their value from
 * last_number or last_string.
 */
#include "exec/arrays.hpp"

#include "eval/token_handlers.hpp"
#include "objects/object_tables.hpp"
#include "values/value_store.hpp"

#include <cstring>

namespace basalt {

void raise_beyond_store(const char* what, size_t position, size_t size)
{
    throw RuntimeError(std::string(what) + " element at position " + std::to_string(position) +
                       " lies beyond the end of its store (size " + std::to_string(size) + ")");
}

namespace {

// Code marker bytes: kBoundsMarker means an upper bound follows, kListEnd ends a list, and
// kNoPreservation as the preservation byte means a re-declaration without keeping contents. The
// last two share the value 11 at different places in the code.
constexpr uint8_t kBoundsMarker = 9;
constexpr uint8_t kListEnd = 11;
constexpr uint8_t kNoPreservation = 11;

void check_array_number(int number)
{
    if (number < 0 || number >= kArraysPerKind) [[unlikely]]
        throw RuntimeError("array number " + std::to_string(number) + " is outside 0 to 100");
}

// The total is a double product of counts; zero or negative totals give no elements, e.g. -3 gives
// 0.
size_t element_count(double total)
{
    const int32_t count = trunc32(total);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// store_limit caps the number of entries any single store may need.
void check_size(const RuntimeState& state, uint64_t size)
{
    if (size > state.store_limit) [[unlikely]]
        throw RuntimeError("array too large: its store would need " + std::to_string(size) + " entries (at most " +
                           std::to_string(state.store_limit) + ")");
}

void fill_descriptor(ArrayDescriptor& descriptor, size_t base, const Dimensions& dims)
{
    descriptor.base = static_cast<int32_t>(base);
    descriptor.offset = dims.offset;
    descriptor.span = dims.span;
}

// A negative length gives empty text but the record still carries the negative length.
TFixString fixed_of_length(int32_t length) { return TFixString{std::string(static_cast<size_t>(std::max(length, 0)), ' '), length}; }

// Two checks: the record count after appending and the total characters, e.g. 1000 elements of
// length 50 need 50000.
void append_fixed(const RuntimeState& state, std::vector<TFixString>& store, size_t count, int32_t length)
{
    check_size(state, store.size() + count);
    check_size(state, static_cast<uint64_t>(count) * static_cast<uint64_t>(std::max(length, 0)));
    store.insert(store.end(), count, fixed_of_length(length));
}

// The base is the store's current end, so every declaration appends and old space is never reused.
// Need is elements times width, e.g. 10 elements of width 8 take 80 bytes.
void place_stream_array(RuntimeState& state, uint8_t kind, int number, const Dimensions& dims)
{
    ByteStore& store = state.array_data[kind];
    const uint64_t need = static_cast<uint64_t>(element_count(dims.total)) * kKindWidth[kind];
    check_size(state, store.size() + need);
    fill_descriptor(state.array_descriptors[kind][static_cast<size_t>(number)], store.size(), dims);
    store.resize(store.size() + need);
}

// Variant arrays come after the 101 variant records kept for scalars.
void reserve_scalar_variants(RuntimeState& state)
{
    if (state.variants.size() < static_cast<size_t>(kArraysPerKind))
        state.variants.resize(kArraysPerKind);
}

// The descriptor is created on first declaration; array_descriptor treats a missing one as an
// undeclared array.
ArrayDescriptor& variant_descriptor(RuntimeState& state, int number)
{
    auto& slot = state.variant_array_descriptors[static_cast<size_t>(number)];
    if (!slot)
        slot = std::make_unique<ArrayDescriptor>();
    return *slot;
}

}

// Code layout per dimension: the first bound, then a byte that is kBoundsMarker when an upper
// bound follows, then a byte that is kListEnd after the last dimension.
Dimensions read_dimensions(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    Dimensions dims;
    // Unused dimensions keep a count of 1, so they add a factor of 1 to spans.
    std::array<int32_t, 5> counts{1, 1, 1, 1, 1};
    for (;;) {
        // The check comes before reading, so a sixth dimension throws.
        if (dims.count == kMaxDimensions) [[unlikely]]
            throw RuntimeError("an array may have at most five dimensions");
        const int d = dims.count++;
        const double first = interpreter.evaluate_number();
        if (code.read_u8() == kBoundsMarker) {
            const double upper = interpreter.evaluate_number();
            // 32-bit arithmetic that wraps, as the declarations always had.
            dims.offset[d] = static_cast<int32_t>(-static_cast<int64_t>(trunc32(first)));
            // Example: 3 to 7 gives offset -3, count 5, and multiplies the total by 5.
            counts[d] = trunc32(upper - first + 1);
            dims.total *= upper - first + 1;
        } else {
            dims.offset[d] = 0;
            // A single bound n means 0 to n: DIM a(9) gives count 10.
            counts[d] = static_cast<int32_t>(static_cast<int64_t>(trunc32(first)) + 1);
            dims.total *= first + 1;
        }
        if (code.read_u8() == kListEnd)
            break;
    }
    // Spans: the product of the counts of a dimension and all later ones; the
    // last dimension keeps its own count.
    dims.span = counts;
    // Example: counts 3, 4, 5 give spans 60, 20, 5. The product is taken in uint32, so overflow
    // wraps.
    for (int d = 0; d < dims.count - 1; ++d) {
        uint32_t product = 1;
        for (int e = d; e < dims.count; ++e)
            product *= static_cast<uint32_t>(counts[e]);
        dims.span[d] = static_cast<int32_t>(product);
    }
    return dims;
}

// Variant descriptors live apart and must exist; numeric, string and fixed-string kinds index the
// per-kind table, and every other kind throws.
ArrayDescriptor& array_descriptor(RuntimeState& state, uint8_t kind, int number)
{
    check_array_number(number);
    if (kind == KindVariant) {
        auto& slot = state.variant_array_descriptors[static_cast<size_t>(number)];
        if (!slot) [[unlikely]]
            throw RuntimeError("variant array " + std::to_string(number) + " was never declared");
        return *slot;
    }
    if (kind > KindFixedString) [[unlikely]]
        throw RuntimeError("arrays of kind " + std::to_string(kind) + " have no element store");
    return state.array_descriptors[kind][static_cast<size_t>(number)];
}

namespace {

// The element offset e from the truncated subscripts, in 32-bit arithmetic with
// wrap-around, as the addressing has always done.
int32_t offset_of(const ArrayDescriptor& descriptor, const int32_t* subscripts, int count)
{
    // Row-major offset: for counts 3, 4, 5 from zero and subscripts (1, 2, 3), 1*20 + 2*5 + 3 =
    // 33. A lower bound shifts through the offset: in a(3 to 7), subscript 4 gives 4 - 3 = 1.
    uint32_t sum = 0;
    for (int k = 0; k < count - 1; ++k)
        sum += (static_cast<uint32_t>(subscripts[k]) + static_cast<uint32_t>(descriptor.offset[k])) *
               static_cast<uint32_t>(descriptor.span[k + 1]);
    return static_cast<int32_t>(sum + static_cast<uint32_t>(subscripts[count - 1]) +
                                static_cast<uint32_t>(descriptor.offset[count - 1]));
}

size_t position_of(const ArrayDescriptor& descriptor, uint8_t kind, int number, int64_t e)
{
    // Numeric stores are bytes, so the offset is scaled by the kind's width; the other stores hold
    // one record per element.
    const int64_t width = is_numeric_kind(kind) ? kKindWidth[kind] : 1;
    const int64_t position = descriptor.base + width * e;
    if (position < 0) [[unlikely]]
        raise_element_before_store(e, number);
    return static_cast<size_t>(position);
}

}

void raise_element_before_store(int64_t e, int number)
{
    throw RuntimeError("element " + std::to_string(e) + " of array " + std::to_string(number) +
                       " lies before the start of its store");
}

int32_t element_offset(Interpreter& interpreter, const ArrayDescriptor& descriptor)
{
    CodeStream& code = interpreter.code();
    // A count of 0 is read as 1, so at least one subscript is always evaluated.
    int count = code.read_u8();
    if (count == 0)
        count = 1;
    if (count > kMaxDimensions) [[unlikely]]
        throw RuntimeError("an element is addressed with " + std::to_string(count) +
                           " subscripts; arrays have at most five dimensions");
    int32_t subscripts[kMaxDimensions];
    for (int k = 0; k < count; ++k)
        subscripts[k] = trunc32(interpreter.evaluate_number());
    return offset_of(descriptor, subscripts, count);
}

// Unlike element_offset, this sums in double arithmetic without truncating, starts from the base,
// does not scale by width, and with a count of 0 returns the base alone.
double element_index_sum(Interpreter& interpreter, const ArrayDescriptor& descriptor)
{
    const int count = interpreter.code().read_u8();
    if (count > kMaxDimensions) [[unlikely]]
        throw RuntimeError("an element is addressed with " + std::to_string(count) +
                           " subscripts; arrays have at most five dimensions");
    double sum = descriptor.base;
    for (int k = 0; k < count - 1; ++k)
        sum += (descriptor.offset[k] + interpreter.evaluate_number()) * descriptor.span[k + 1];
    if (count > 0)
        sum += descriptor.offset[count - 1] + interpreter.evaluate_number();
    return sum;
}

size_t element_position(Interpreter& interpreter, uint8_t kind, int number)
{
    const ArrayDescriptor& descriptor = array_descriptor(interpreter.state(), kind, number);
    return position_of(descriptor, kind, number, element_offset(interpreter, descriptor));
}

// Subscripts are already numbers here and are truncated toward zero with a plain cast rather than
// trunc32.
size_t element_position_of(RuntimeState& state, uint8_t kind, int number, const double* subscripts, int count)
{
    const ArrayDescriptor& descriptor = array_descriptor(state, kind, number);
    int32_t truncated[kMaxDimensions];
    for (int k = 0; k < count; ++k)
        truncated[k] = static_cast<int32_t>(subscripts[k]);
    return position_of(descriptor, kind, number, offset_of(descriptor, truncated, count));
}

double load_element(RuntimeState& state, uint8_t kind, size_t position)
{
    const ByteStore& store = state.array_data[kind];
    // The whole width must fit, so a double at the last 4 bytes of the store also raises.
    if (position + kKindWidth[kind] > store.size()) [[unlikely]]
        raise_beyond_store("array", position, store.size());
    return load_at(store, kind, position);
}

void store_element_at(RuntimeState& state, uint8_t kind, size_t position, double value)
{
    check_size(state, position + kKindWidth[kind]);
    store_at(state.array_data[kind], kind, position, value);
}

// Numeric kinds load from the byte store, strings are pushed by index, fixed strings are read into
// a fresh string slot, and variants go through push_variant.
void push_element(Interpreter& interpreter, EvalStacks& stacks, uint8_t kind, size_t position)
{
    RuntimeState& state = interpreter.state();
    if (is_numeric_kind(kind)) {
        stacks.push_number(load_element(state, kind, position));
        return;
    }
    switch (kind) {
    case KindString:
        if (position >= state.string_array_store.size()) [[unlikely]]
            raise_beyond_store("string array", position, state.string_array_store.size());
        stacks.push_string(state.string_array_store[position]);
        break;
    case KindFixedString:
        if (position >= state.fixed_string_array_store.size()) [[unlikely]]
            raise_beyond_store("fixed-length string array", position, state.fixed_string_array_store.size());
        read_fixed(state.fixed_string_array_store[position], stacks.push_string_slot());
        break;
    case KindVariant:
        if (position >= state.variants.size()) [[unlikely]]
            raise_beyond_store("variant array", position, state.variants.size());
        push_variant(interpreter, stacks, state.variants[position]);
        break;
    }
}

// The value comes from last_number or last_string. String stores grow up to position + 1 on a
// write; fixed-string and variant records must already exist.
void store_element(Interpreter& interpreter, uint8_t kind, size_t position, uint8_t value_kind)
{
    RuntimeState& state = interpreter.state();
    if (is_numeric_kind(kind)) {
        // A write past the end of a data store extends it.
        store_element_at(state, kind, position, state.last_number);
        return;
    }
    switch (kind) {
    case KindString:
        check_size(state, position + 1);
        if (position >= state.string_array_store.size())
            state.string_array_store.resize(position + 1);
        state.string_array_store[position] = state.last_string;
        break;
    case KindFixedString:
        if (position >= state.fixed_string_array_store.size()) [[unlikely]]
            raise_beyond_store("fixed-length string array", position, state.fixed_string_array_store.size());
        store_fixed(state.fixed_string_array_store[position], state.last_string);
        break;
    case KindVariant:
        if (position >= state.variants.size()) [[unlikely]]
            raise_beyond_store("variant array", position, state.variants.size());
        if (value_kind == String)
            assign_variant_string(state.variants[position], state.last_string);
        else
            assign_variant_number(state.variants[position], state.last_number);
        break;
    }
}

void declare_array(Interpreter& interpreter, const Dimensions& dims, uint8_t kind, int number)
{
    RuntimeState& state = interpreter.state();
    check_array_number(number);
    if (is_numeric_kind(kind)) {
        place_stream_array(state, kind, number, dims);
    } else if (kind == KindString) {
        const size_t count = element_count(dims.total);
        check_size(state, state.string_array_store.size() + count);
        fill_descriptor(state.array_descriptors[kind][static_cast<size_t>(number)], state.string_array_store.size(), dims);
        state.string_array_store.resize(state.string_array_store.size() + count);
    } else if (kind == KindFixedString) {
        // The element length is evaluated from the code after the dimensions.
        const int32_t length = fixed_length(state, interpreter.evaluate_number());
        fill_descriptor(state.array_descriptors[kind][static_cast<size_t>(number)],
                        state.fixed_string_array_store.size(), dims);
        append_fixed(state, state.fixed_string_array_store, element_count(dims.total), length);
    } else if (kind == KindVariant) {
        // The first 101 variant records are reserved before the array's records, so a first
        // variant array starts at 101.
        reserve_scalar_variants(state);
        // One more record than elements is appended: 10 elements take 11 records.
        const size_t count = element_count(dims.total) + 1;
        check_size(state, state.variants.size() + count);
        fill_descriptor(variant_descriptor(state, number), state.variants.size(), dims);
        state.variants.resize(state.variants.size() + count);
    } else {
        // Object arrays (kind 30 and above); DIM of other kinds does nothing.
        declare_object_array(interpreter, dims, kind, number);
    }
}

// One dimension spanning the element count; kinds other than fixed strings and numeric kinds are
// ignored.
void declare_plain_array(Interpreter& interpreter, uint8_t kind, int number, double elements, int32_t element_length)
{
    RuntimeState& state = interpreter.state();
    check_array_number(number);
    Dimensions dims;
    dims.count = 1;
    dims.total = elements;
    dims.span[0] = static_cast<int32_t>(element_count(elements));
    if (kind == KindFixedString) {
        fill_descriptor(state.array_descriptors[kind][static_cast<size_t>(number)],
                        state.fixed_string_array_store.size(), dims);
        append_fixed(state, state.fixed_string_array_store, element_count(elements), element_length);
    } else if (is_numeric_kind(kind)) {
        place_stream_array(state, kind, number, dims);
    }
}

bool assign_element(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const int16_t number = code.read_s16();
    // The subscripts are read from the code before the value expression, which is the order the
    // code stores them in.
    const size_t position = element_position(interpreter, kind, number);
    RuntimeState& state = interpreter.state();
    const uint8_t value_kind = interpreter.evaluate(state.last_number, state.last_string);
    if (!is_numeric_kind(kind))
        interpreter.settle_pending_last_string();
    store_element(interpreter, kind, position, value_kind);
    return false;
}

// Code layout: the dimensions, a preservation byte, the kind, a u16 array number and, for fixed
// strings, a length expression.
bool redeclare_array(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const Dimensions dims = read_dimensions(interpreter);
    const bool preserve = code.read_u8() != kNoPreservation;
    const uint8_t kind = code.read_u8();
    const int number = code.read_u16();
    check_array_number(number);
    const size_t count = element_count(dims.total);

    if (kind == KindVariant) {
        // Variant arrays always keep their contents.
        reserve_scalar_variants(state);
        auto& slot = state.variant_array_descriptors[static_cast<size_t>(number)];
        // The old element count is span[0], the product of all counts.
        const size_t old_base = slot ? static_cast<size_t>(std::max(slot->base, 0)) : 0;
        const size_t old_count = slot ? static_cast<size_t>(std::max(slot->span[0], 0)) : 0;
        const size_t new_base = state.variants.size();
        check_size(state, new_base + count);
        const size_t kept = std::min(old_count, count);
        // The first min(old, new) records are copied to the end of the store; old records stay
        // where they were and the descriptor moves to the copy.
        for (size_t i = 0; i < kept; ++i)
            state.variants.push_back(old_base + i < new_base ? state.variants[old_base + i] : Variant());
        // Records beyond the kept ones are fresh empty variants.
        state.variants.resize(new_base + count);
        fill_descriptor(variant_descriptor(state, number), new_base, dims);
        return false;
    }
    if (kind > KindVariant)
        throw RuntimeError("re-declaring arrays of kind " + std::to_string(kind) +
                           " is not supported by this version of the runtime");
    // Without preservation a fresh declaration at the store's end serves; fixed strings go on
    // below because they read a length expression anyway.
    if (!preserve && kind != KindFixedString) {
        declare_array(interpreter, dims, kind, number);
        return false;
    }

    ArrayDescriptor& descriptor = state.array_descriptors[kind][static_cast<size_t>(number)];
    const size_t old_base = static_cast<size_t>(std::max(descriptor.base, 0));
    if (is_numeric_kind(kind)) {
        // Elements keep their storage order, not their subscripts.
        ByteStore& store = state.array_data[kind];
        // avail counts every byte from the old base to the current end of the store.
        const size_t avail = store.size() > old_base ? store.size() - old_base : 0;
        const size_t need = count * kKindWidth[kind];
        check_size(state, store.size() + need);
        // The kept bytes are copied out before resize, which may reallocate the store. Example: a
        // 2x3 array re-declared as 3x3 keeps its 6 values at offsets 0 to 5, which now belong to
        // other subscripts.
        const ByteStore scratch(store.begin() + static_cast<std::ptrdiff_t>(old_base),
                                store.begin() + static_cast<std::ptrdiff_t>(old_base + std::min(need, avail)));
        fill_descriptor(descriptor, store.size(), dims);
        store.resize(store.size() + need);
        std::copy(scratch.begin(), scratch.end(), store.begin() + descriptor.base);
    } else if (kind == KindString) {
        auto& store = state.string_array_store;
        const size_t new_base = store.size();
        // avail counts every record from the old base to the current end.
        const size_t avail = new_base > old_base ? new_base - old_base : 0;
        check_size(state, new_base + avail + count + 1);
        for (size_t i = 0; i < avail; ++i)
            store.push_back(store[old_base + i]);
        if (avail < count)
            store.resize(std::max(store.size(), new_base + count + 1));
        fill_descriptor(descriptor, new_base, dims);
    } else if (kind == KindFixedString) {
        const int32_t length = fixed_length(state, interpreter.evaluate_number());
        auto& store = state.fixed_string_array_store;
        const size_t new_base = store.size();
        if (!preserve) {
            append_fixed(state, store, count, length);
        } else {
            const size_t avail = new_base > old_base ? new_base - old_base : 0;
            check_size(state, new_base + avail + count + 1);
            for (size_t i = 0; i < avail; ++i)
                store.push_back(store[old_base + i].length == length ? store[old_base + i] : fixed_of_length(length));
            if (avail < count)
                append_fixed(state, store, new_base + count + 1 - store.size(), length);
        }
        fill_descriptor(descriptor, new_base, dims);
    }
    return false;
}

bool fill_array(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const uint8_t kind = code.read_u8();
    const int number = code.read_u16();
    // Kinds above KindDouble read only the kind and number and return.
    if (kind > KindDouble)
        return false; // kinds without a list form read nothing more
    const ArrayDescriptor& descriptor = array_descriptor(state, kind, number);
    size_t position = static_cast<size_t>(std::max(descriptor.base, 0));
    const size_t step = kind == KindString ? 1 : kKindWidth[kind];
    // Each list item is preceded by a byte; kListEnd in that place ends the list. Values go to
    // consecutive positions from the base.
    while (code.read_u8() != kListEnd) {
        const uint8_t value_kind = interpreter.evaluate_last();
        // A string write past the store raises here, because store_element would otherwise grow
        // the store.
        if (kind == KindString && position >= state.string_array_store.size()) [[unlikely]]
            raise_beyond_store("string array", position, state.string_array_store.size());
        store_element(interpreter, kind, position, value_kind);
        position += step;
    }
    return false;
}

// Reads the layout "kind s16 subscripts" given for this token in the token table.
void token_array_element(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const int16_t number = code.read_s16();
    const size_t position = element_position(interpreter, kind, number);
    push_element(interpreter, stacks, kind, position);
}

namespace {

// The array reference of LowerBound and UpperBound, and the dimension index.
struct BoundQuery {
    const ArrayDescriptor* descriptor = nullptr;
    int dimension = 0;
};

BoundQuery read_bound_query(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    uint8_t kind;
    int number;
    const uint8_t m = code.read_u8();
    // Marker 12 means the array arrives as a parameter: its number is taken from the parameter's
    // slot at the current call level, (call_depth - 1) * kArgumentSlots + parameter, and a slot
    // outside param_kinds gives array 0.
    if (m == 12) {
        const uint8_t parameter = code.read_u8();
        if (state.call_depth <= 0) [[unlikely]]
            throw RuntimeError("array parameter read outside a subroutine or function");
        const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + parameter;
        number = slot < state.param_kinds.size() ? state.param_kinds[slot].index : 0;
        kind = code.read_u8();
    } else {
        kind = code.read_u8();
        number = code.read_s16();
    }
    // The dimension is rounded and made positive; 1 to 5 map to 0 to 4, 0 maps to 0, and larger
    // values wrap: 7 gives (7 - 1) % 5 = 1.
    const int32_t d = std::abs(round32(interpreter.evaluate_number()));
    BoundQuery query;
    query.dimension = d == 0 ? 0 : (d - 1) % kMaxDimensions;
    // Variant and other kinds leave the descriptor null, and then nothing is pushed.
    if (kind <= KindFixedString)
        query.descriptor = &array_descriptor(state, kind, number);
    return query;
}

}

void fn_lower_bound(Interpreter& interpreter, EvalStacks& stacks)
{
    const BoundQuery query = read_bound_query(interpreter);
    // The lower bound is the negated offset: offset -3 gives 3.
    if (query.descriptor)
        stacks.push_number(-static_cast<double>(query.descriptor->offset[static_cast<size_t>(query.dimension)]));
}

void fn_upper_bound(Interpreter& interpreter, EvalStacks& stacks)
{
    const BoundQuery query = read_bound_query(interpreter);
    if (query.descriptor) {
        // The span of a dimension counts the elements of it and of all later
        // dimensions; divided by the next span it gives the dimension's own
        // extent (unused dimensions have a span of 1).
        const auto& span = query.descriptor->span;
        const size_t d = static_cast<size_t>(query.dimension);
        const int64_t next = d + 1 < span.size() && span[d + 1] != 0 ? span[d + 1] : 1;
        // Example: counts 3, 4, 5 give spans 60, 20, 5, so dimension 0 has 60 / 20 = 3 and
        // dimension 2 has 5 / 1 = 5. For a(3 to 7), extent 5 and offset -3 give 5 + 3 - 1 = 7.
        const int64_t extent = span[d] % next == 0 ? span[d] / next : span[d];
        stacks.push_number(static_cast<double>(extent) - query.descriptor->offset[d] - 1);
    }
}

}
