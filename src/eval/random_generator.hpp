// The program's random generator: one 32-bit seed stepped by a linear
// congruence, so that a seeded program draws the same numbers everywhere.
#pragma once

#include "loader/runtime_state.hpp"

#include <cstdint>

namespace basalt {

struct RandomState : SubsystemState {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Random;
    uint32_t seed = 0;

    // seed × 134775813 + 1, modulo 2^32.
    uint32_t step()
    {
        seed = seed * 134775813u + 1u;
        return seed;
    }
};

}
