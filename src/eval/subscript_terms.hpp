// Elements addressed by subscript terms (see SubscriptTerm): the value of a
// term, the subscript it gives and the element's position, inline for the
// compiled and scalar runners and the compiled statements; and the elements
// of numeric arrays passed by reference to the running call.
#pragma once

#include "eval/compiled_expression.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "loader/runtime_state.hpp"
#include "values/hot_inline.hpp"
#include "values/numeric.hpp"
#include "values/value_store.hpp"

#include <cstring>
#include <type_traits>

namespace basalt {

// A term on a global Integer or Long variable of `store`.
BASALT_HOT_INLINE int64_t global32_term_value(const ByteStore& store, const SubscriptTerm& term)
{
    if (term.offset + 4 > store.size()) [[unlikely]]
        return term.addend;
    int32_t value;
    std::memcpy(&value, store.data() + term.offset, 4);
    return int64_t{value} + term.addend;
}

// The value of a subscript term: the variable as the general path reads it
// (0 beyond its store) plus the constant, exact in 64 bits.
BASALT_HOT_INLINE int64_t subscript_term_value(RuntimeState& state, uint8_t packed, const SubscriptTerm& term)
{
    const uint8_t kind = SubscriptTerm::kind_of(packed);
    switch (SubscriptTerm::source_of(packed)) {
    case SubscriptTerm::Global32:
    case SubscriptTerm::Global32Alone:
    case SubscriptTerm::Global32AloneSized:
        return global32_term_value(state.number_vars[kind], term);
    case SubscriptTerm::GlobalWhole:
        return static_cast<int64_t>(load_at(state.number_vars[kind], kind, term.offset)) + term.addend;
    case SubscriptTerm::Local:
        return static_cast<int64_t>(load_at(state.current_frame().numbers[kind], kind, term.offset)) + term.addend;
    default:
        break;
    }
    return term.addend;
}

// A term as a subscript: LastNumber receives its value, which Trunc leaves as
// it is when it lies in the 32-bit range and rejects otherwise. A global Long
// alone, the commonest, is told apart without unpacking the term, and its
// value needs no range check.
BASALT_HOT_INLINE int32_t sized_long_subscript(const RuntimeState& state, const SubscriptTerm& term)
{
    int32_t value;
    std::memcpy(&value, state.number_vars[KindLong].data() + term.offset, 4);
    return value;
}

BASALT_HOT_INLINE int32_t subscript_of(RuntimeState& state, uint8_t packed, const SubscriptTerm& term)
{
    if (packed == SubscriptTerm::pack(SubscriptTerm::Global32AloneSized, KindLong)) [[likely]] {
        const int32_t value = sized_long_subscript(state, term);
        state.last_number = value;
        return value;
    }
    if (packed == SubscriptTerm::pack(SubscriptTerm::Global32Alone, KindLong)) [[likely]] {
        const ByteStore& store = state.number_vars[KindLong];
        int32_t value = 0;
        if (term.offset + 4 <= store.size()) [[likely]]
            std::memcpy(&value, store.data() + term.offset, 4);
        state.last_number = value;
        return value;
    }
    const int64_t value = subscript_term_value(state, packed, term);
    state.last_number = static_cast<double>(value);
    if (value < INT32_MIN || value > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(value));
    return static_cast<int32_t>(value);
}

// The byte position of the element that an operation on one or two subscript
// terms addresses (Operation: a compiled or a scalar operation; the second
// term is in the operation after it), in an array of `kind` (the operation's;
// a constant where the caller knows it, which the inlining folds). The
// descriptor is read at every access, so a REDIM between two accesses is
// seen. Width: the element width where the caller knows the kind's, else 0.
template <int Count, int Width = 0, typename Operation>
BASALT_HOT_INLINE size_t term_element_position(RuntimeState& state, const Operation* op, uint8_t kind)
{
    int32_t subscripts[Count];
    if constexpr (Count == 2) {
        // Two global Longs inside their store: neither read can fail, so only
        // the second one's LastNumber can be seen.
        constexpr uint8_t kSized = SubscriptTerm::pack(SubscriptTerm::Global32AloneSized, KindLong);
        if (op->count == kSized && op[1].count == kSized) [[likely]] {
            subscripts[0] = sized_long_subscript(state, op->term);
            subscripts[1] = sized_long_subscript(state, op[1].term);
            state.last_number = subscripts[1];
            return numeric_element_position<Count, Width>(state, kind, static_cast<int>(op->offset), subscripts);
        }
    }
    subscripts[0] = subscript_of(state, op->count, op->term);
    if constexpr (Count == 2)
        subscripts[1] = subscript_of(state, op[1].count, op[1].term);
    return numeric_element_position<Count, Width>(state, kind, static_cast<int>(op->offset), subscripts);
}

template <int Count, typename Operation>
BASALT_HOT_INLINE size_t term_element_position(RuntimeState& state, const Operation* op)
{
    return term_element_position<Count>(state, op, op->kind);
}

// The element of an Integer, Long or Double array that an operation on
// subscript terms addresses, read as the kind stores it (Kind: a constant).
// Reading beyond the end of the store is the general path's error.
template <int Count, uint8_t Kind, typename Operation>
BASALT_HOT_INLINE auto term_element_as(RuntimeState& state, const Operation* op)
{
    static_assert(Kind == KindInteger || Kind == KindLong || Kind == KindDouble);
    using T = std::conditional_t<Kind == KindDouble, double, int32_t>;
    const size_t position = term_element_position<Count, sizeof(T)>(state, op, Kind);
    const ByteStore& store = state.array_data[Kind];
    if (position + sizeof(T) > store.size()) [[unlikely]]
        raise_beyond_store("array", position, store.size());
    T value;
    std::memcpy(&value, store.data() + position, sizeof(T));
    return value;
}

// The element an operation on subscript terms addresses, read as the general
// path reads it: Long and Double elements (the commonest) at their known
// width, the others through the kind's table.
template <int Count, typename Operation>
BASALT_HOT_INLINE double term_element_value(RuntimeState& state, const Operation* op)
{
    if (op->kind == KindDouble)
        return term_element_as<Count, KindDouble>(state, op);
    if (op->kind == KindLong)
        return term_element_as<Count, KindLong>(state, op);
    return load_numeric_element(state, op->kind, term_element_position<Count>(state, op));
}

// The position of the element an ElementPositionOf or ElementPositionOf2
// operation addresses (Width as for term_element_position).
template <int Width = 0>
BASALT_HOT_INLINE size_t term_place_position(RuntimeState& state, const CompiledOperation* place)
{
    return place->code == CompiledOperation::ElementPositionOf
               ? term_element_position<1, Width>(state, place, place->kind)
               : term_element_position<2, Width>(state, place, place->kind);
}

// The number of the array passed by reference in a parameter of the running
// call, with the general path's checks (made there before the subscripts):
// outside a call the read is an error, an array number out of range too.
BASALT_HOT_INLINE int parameter_array(RuntimeState& state, uint8_t kind, uint32_t parameter)
{
    if (parameter < state.level_slots()) [[likely]] {
        const int number = state.level_kinds()[parameter].index;
        if (number < kArraysPerKind) [[likely]]
            return number;
    }
    if (state.call_depth <= 0) [[unlikely]]
        raise_parameter_outside(parameter);
    const int number = parameter_reference(state, parameter).index;
    array_descriptor(state, kind, number);
    return number;
}

// The byte position of the element of the array passed by reference in
// parameter `op->offset` at the subscript term of the operation (a compiled
// or a scalar operation: kind, count and term): the array is checked before
// the subscript is read, as the general path does.
// Width as for term_element_position.
template <int Width = 0, typename Operation>
BASALT_HOT_INLINE size_t parameter_term_position(RuntimeState& state, const Operation* op)
{
    const int number = parameter_array(state, op->kind, op->offset);
    const int32_t subscript = subscript_of(state, op->count, op->term);
    return numeric_element_position<1, Width>(state, op->kind, number, &subscript);
}

// The byte position of the element a ParameterElementConstant or a
// ParameterElementOf operation addresses (LastNumber receiving the
// subscript; Width as for term_element_position).
template <int Width = 0>
BASALT_HOT_INLINE size_t parameter_place_position(RuntimeState& state, const CompiledOperation& place)
{
    if (place.code == CompiledOperation::ParameterElementOf)
        return parameter_term_position<Width>(state, &place);
    const int number = parameter_array(state, place.kind, place.offset);
    state.last_number = place.value;
    const int32_t subscript = static_cast<int32_t>(place.value);
    return numeric_element_position<1, Width>(state, place.kind, number, &subscript);
}

}
