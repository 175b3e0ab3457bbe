// The work of the compiled statements on numeric array elements whose kind is
// known when they are compiled (Integer and Long elements read and stored as
// 32-bit integers, Double elements as doubles), inline for the chain of
// compiled statements: no width table, no dispatch on the kind. The array's
// layout is read at every access, so a REDIM between two accesses is seen;
// every check, error and LastNumber effect is the general path's.
#pragma once

#include "eval/scalar_expression.hpp"
#include "eval/subscript_terms.hpp"
#include "exec/arrays.hpp"
#include "values/hot_inline.hpp"
#include "values/numeric.hpp"

#include <cstring>

namespace basalt {

// The value of an element a PushElement or PushElement2 operation addresses
// (kind Integer, Long or Double), as the general path reads it.
BASALT_HOT_INLINE double sized_element_value(RuntimeState& state, const ScalarOperation* op)
{
    const bool two = op->code == ScalarOperation::PushElement2;
    switch (op->kind) {
    case KindDouble: return two ? term_element_as<2, KindDouble>(state, op) : term_element_as<1, KindDouble>(state, op);
    case KindLong: return two ? term_element_as<2, KindLong>(state, op) : term_element_as<1, KindLong>(state, op);
    default: return two ? term_element_as<2, KindInteger>(state, op) : term_element_as<1, KindInteger>(state, op);
    }
}

// The sum that `let v = g + ELEMENT [* ELEMENT]` assigns (see the
// AccumulateElement and AccumulateProduct statements): g, a global Double
// (0 beyond its store), plus the element or the product, with the checks of
// the general rules. Addition is commutative, also in its faults.
BASALT_HOT_INLINE double accumulated_sum(const RuntimeState& state, const ScalarOperation& global, double operand)
{
    const ByteStore& store = state.number_vars[KindDouble];
    double g = 0;
    if (global.offset + 8 <= store.size()) [[likely]]
        std::memcpy(&g, store.data() + global.offset, 8);
    return checked(g + operand, g, operand, "addition");
}

// store_element_whole for an Integer or Long element.
BASALT_HOT_INLINE void store_element_32(RuntimeState& state, uint8_t kind, size_t position, int64_t value)
{
    const size_t end = position + 4;
    ByteStore& store = state.array_data[kind];
    if (end <= store.size() && end <= state.store_limit) [[likely]] {
        if (value < INT32_MIN || value > INT32_MAX) [[unlikely]]
            raise_out_of_range(static_cast<double>(value));
        const int32_t stored = static_cast<int32_t>(value);
        std::memcpy(store.data() + position, &stored, 4);
    } else {
        store_element_at(state, kind, position, static_cast<double>(value));
    }
}

// store_numeric_element for a Double element.
BASALT_HOT_INLINE void store_element_double(RuntimeState& state, size_t position, double value)
{
    const size_t end = position + 8;
    ByteStore& store = state.array_data[KindDouble];
    if (end <= store.size() && end <= state.store_limit) [[likely]]
        std::memcpy(store.data() + position, &value, 8);
    else
        store_element_at(state, KindDouble, position, value);
}

}
