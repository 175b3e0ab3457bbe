// The records that the rectangle and notification-icon argument types pass:
// the address of the object's entry in its table, which the callee may read
// and fill.
#pragma once

#include "loader/runtime_state.hpp"

#include <cstdint>

namespace basalt {

inline constexpr uint8_t kRectangleCode = 68;
inline constexpr uint8_t kNotifyIconCode = 71;

void* object_record_address(RuntimeState&, uint8_t code, int32_t index);

}
