// The linear programs that have statement forms of their own (see
// LinearForm in eval/scalar_linear.hpp), run inline in the chain: the
// operations of the linear runner, in its order, with their checks, on
// globals that lie inside their stores.
#pragma once

#include "eval/scalar_linear.hpp"
#include "eval/token_handlers.hpp"
#include "loader/runtime_state.hpp"
#include "values/hot_inline.hpp"

#include <cstdint>
#include <cstring>

namespace basalt {

// (Inlined in optimised builds only, so that the chain's unoptimised frame
// does not grow: deep recursion runs through it.)
// A global of 4 or 8 bytes (kind, offset) that lies inside its store, read
// without the test: the global stores only grow.
template <typename T = int32_t>
BASALT_HOT_INLINE T sized_global(const RuntimeState& state, uint8_t kind, uint32_t offset)
{
    T value;
    std::memcpy(&value, state.number_vars[kind].data() + offset, sizeof(T));
    return value;
}

template <typename T>
BASALT_HOT_INLINE void put_sized_global(RuntimeState& state, uint8_t kind, uint32_t offset, T value)
{
    std::memcpy(state.number_vars[kind].data() + offset, &value, sizeof(T));
}

// (x * c + w) MOD m
BASALT_HOT_INLINE int32_t mod_multiply_add(const RuntimeState& state, const LinearOperation* op)
{
    const int64_t product = int64_t{sized_global(state, op[0].kind, op[0].offset)} * op[1].whole;
    const int64_t sum = product + sized_global(state, op[2].kind, op[2].offset);
    return whole_remainder(round_whole(sum), static_cast<int32_t>(op[3].whole));
}

// (w \ c) AND m
BASALT_HOT_INLINE int32_t divide_and(const RuntimeState& state, const LinearOperation* op)
{
    const int32_t quotient =
        whole_quotient(sized_global(state, op[0].kind, op[0].offset), static_cast<int32_t>(op[1].whole));
    return quotient & static_cast<int32_t>(op[2].whole);
}

}
