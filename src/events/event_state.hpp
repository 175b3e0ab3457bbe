// The event bridge's part of the runtime state: the handler lists of the native
// callback entries and the two re-entrancy flags and the mouse position that
// the window event routes keep.
#pragma once

#include "loader/runtime_state.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace basalt {

inline constexpr int kCallbackEntries = 7; // entries for 0 to 6 arguments

struct EventState : SubsystemState {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Events;

    // List n holds the handler positions registered for callbacks with n
    // arguments, in registration order; the lists only grow.
    std::array<std::vector<uint32_t>, kCallbackEntries> callback_lists;

    // Set when a form closes: the window-procedure hook then ignores messages
    // and the next form resize skips its handler.
    uint8_t form_closed_flag = 0;
    // 1 while a resize or mouse-move handler runs: mouse downs and moves are
    // dropped meanwhile.
    uint8_t mouse_busy = 0;
    int32_t last_mouse_x = 0;
    int32_t last_mouse_y = 0;
};

}
