// Arrays: declaring them (DIM, REDIM, the initialiser), locating an element
// from its subscripts, and reading and storing elements of every kind. All
// arrays of one kind share one data store; a descriptor places each array in it.
#pragma once

#include "exec/interpreter.hpp"
#include "values/hot_inline.hpp"
#include "values/value_store.hpp"

namespace basalt {

// The dimensions of a DIM or REDIM being executed.
struct Dimensions {
    int count = 0;
    double total = 1; // element count, in floating point as declared
    std::array<int32_t, 5> offset{};
    std::array<int32_t, 5> span{1, 1, 1, 1, 1};
};

// Reads a dimension list: per dimension a bound expr, a marker (9: a second
// expr, the first being the lower bound), then a continuation byte (11 ends).
Dimensions read_dimensions(Interpreter&);

// The descriptor of array `number` of a kind; the variant descriptors must have
// been declared.
ArrayDescriptor& array_descriptor(RuntimeState&, uint8_t kind, int number);

// Reads a subscript list (count, then the subscripts) and gives the element's
// offset e within the array (no bounds are checked against the declaration).
int32_t element_offset(Interpreter&, const ArrayDescriptor&);

// The element index of a structure, variant or object array element: reads the
// count byte and exactly that many subscripts (none names the first element)
// and gives base + the element offset in floating point, the subscripts entering
// unconverted; the caller converts the sum.
double element_index_sum(Interpreter&, const ArrayDescriptor&);

// Reads the subscripts of an element of array `number` and gives its position
// in the kind's store: a byte position for the numeric kinds, an item number for
// the others. Negative positions are run-time errors.
size_t element_position(Interpreter&, uint8_t kind, int number);

// The same from subscripts already evaluated and truncated (compiled code).
size_t element_position_of(RuntimeState&, uint8_t kind, int number, const double* subscripts, int count);

[[noreturn]] void raise_element_before_store(int64_t e, int number);
[[noreturn]] void raise_beyond_store(const char* what, size_t position, size_t size);

// element_position_of for one or two truncated subscripts of a numeric array
// (kind and number already checked), inline for compiled code: the same 32-bit
// wrap-around addressing and the same error. Width: the kind's element width
// where the caller knows it, else 0 (looked up).
template <int Count, int Width = 0>
BASALT_HOT_INLINE size_t numeric_element_position(const RuntimeState& state, uint8_t kind, int number,
                                                              const int32_t* subscripts)
{
    static_assert(Count == 1 || Count == 2);
    static_assert(Width == 0 || Width == 4 || Width == 8);
    const ArrayDescriptor& descriptor = state.array_descriptors[kind][static_cast<size_t>(number)];
    uint32_t sum = 0;
    if constexpr (Count == 2)
        sum = (static_cast<uint32_t>(subscripts[0]) + static_cast<uint32_t>(descriptor.offset[0])) *
              static_cast<uint32_t>(descriptor.span[1]);
    sum += static_cast<uint32_t>(subscripts[Count - 1]) + static_cast<uint32_t>(descriptor.offset[Count - 1]);
    const int64_t e = static_cast<int32_t>(sum);
    const int64_t width = Width != 0 ? Width : kKindWidth[kind];
    const int64_t position = descriptor.base + width * e;
    if (position < 0) [[unlikely]]
        raise_element_before_store(e, number);
    return static_cast<size_t>(position);
}

// The same from subscripts evaluated and truncated on a stack of numbers.
template <int Count>
BASALT_HOT_INLINE size_t numeric_element_position(const RuntimeState& state, uint8_t kind, int number,
                                                              const double* subscripts)
{
    int32_t truncated[Count];
    for (int k = 0; k < Count; ++k)
        truncated[k] = static_cast<int32_t>(subscripts[k]);
    return numeric_element_position<Count>(state, kind, number, truncated);
}

// load_element, inline for compiled code.
[[gnu::always_inline]] inline double load_numeric_element(const RuntimeState& state, uint8_t kind, size_t position)
{
    const ByteStore& store = state.array_data[kind];
    if (position + kKindWidth[kind] > store.size()) [[unlikely]]
        raise_beyond_store("array", position, store.size());
    return load_at(store, kind, position);
}

// Reads and stores numeric elements (kinds 1 to 7) at located positions: a
// read beyond the end of the store is an error, a write there extends it.
double load_element(RuntimeState&, uint8_t kind, size_t position);
void store_element_at(RuntimeState&, uint8_t kind, size_t position, double value);

// store_element_at, inline for compiled code: inside the store (and so within
// its limit) the value is stored here; the out-of-line path checks the limit
// of a store that grows.
BASALT_HOT_INLINE void store_numeric_element(RuntimeState& state, uint8_t kind, size_t position, double value)
{
    const size_t end = position + kKindWidth[kind];
    ByteStore& store = state.array_data[kind];
    if (end <= store.size() && end <= state.store_limit) [[likely]]
        store_at(store, kind, position, value);
    else
        store_element_at(state, kind, position, value);
}

// The same for a whole number of at most 2^53 in magnitude.
BASALT_HOT_INLINE void store_element_whole(RuntimeState& state, uint8_t kind, size_t position, int64_t value)
{
    const size_t end = position + kKindWidth[kind];
    ByteStore& store = state.array_data[kind];
    if (end <= store.size() && end <= state.store_limit) [[likely]]
        store_whole(store, kind, position, value);
    else
        store_element_at(state, kind, position, static_cast<double>(value));
}

// The stores of ElementStore for an Integer or Long element and a whole value
// of at most 2^53 in magnitude, and for a Double element: LastNumber
// receives the value; a store inside the data (and so within its limit) is
// made here, the 32-bit range checked; beyond it the general store checks
// the limit first.
BASALT_HOT_INLINE void store_parameter_element32(RuntimeState& state, uint8_t kind, size_t position, int64_t value)
{
    state.last_number = static_cast<double>(value);
    ByteStore& store = state.array_data[kind];
    if (position + 4 <= store.size() && position + 4 <= state.store_limit) [[likely]] {
        if (value < INT32_MIN || value > INT32_MAX) [[unlikely]]
            raise_out_of_range(static_cast<double>(value));
        const int32_t stored = static_cast<int32_t>(value);
        std::memcpy(store.data() + position, &stored, 4);
        return;
    }
    store_element_at(state, kind, position, static_cast<double>(value));
}

BASALT_HOT_INLINE void store_parameter_element_double(RuntimeState& state, size_t position, double value)
{
    state.last_number = value;
    ByteStore& store = state.array_data[KindDouble];
    if (position + 8 <= store.size() && position + 8 <= state.store_limit) [[likely]] {
        std::memcpy(store.data() + position, &value, 8);
        return;
    }
    store_element_at(state, KindDouble, position, value);
}

// Pushes the element at a located position, for the ArrayElement operand and
// by-reference array parameters.
void push_element(Interpreter&, EvalStacks&, uint8_t kind, size_t position);

// Stores the value just evaluated (of kind value_kind) into an element.
void store_element(Interpreter&, uint8_t kind, size_t position, uint8_t value_kind);

// Declares an array of a scalar kind with the given dimensions (DIM form 3).
void declare_array(Interpreter&, const Dimensions&, uint8_t kind, int number);

// Declares a global array of a kind with room for `elements` elements and a
// single dimension (used by the array fields of structure arrays).
void declare_plain_array(Interpreter&, uint8_t kind, int number, double elements, int32_t element_length);

// Statements.
bool assign_element(Interpreter&);
bool redeclare_array(Interpreter&);
bool fill_array(Interpreter&);

// LowerBound and UpperBound.
void fn_lower_bound(Interpreter&, EvalStacks&);
void fn_upper_bound(Interpreter&, EvalStacks&);

// The ArrayElement operand.
void token_array_element(Interpreter&, EvalStacks&);

}
