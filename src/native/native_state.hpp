// The native layer's part of the runtime state: the library cache (names and
// handles at the same indexes) and the string blocks handed to foreign code.
#pragma once

#include "loader/runtime_state.hpp"

#include <memory>
#include <string>
#include <vector>

namespace basalt {

struct NativeState : SubsystemState {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Native;

    // A library is added the first time its name is met, whatever loading
    // gives, so one that failed keeps a null handle and is not tried again.
    std::vector<std::string> library_names;
    std::vector<void*> library_handles;

    // Zero-terminated copies of the String arguments of long argument lists.
    // Foreign code may keep such a pointer (an environment string, a window
    // text), so the blocks live until the program ends.
    std::vector<std::unique_ptr<char[]>> string_blocks;
    const char* last_string_block = nullptr;

    // Every library loaded is released at shut-down, except those the program
    // forgot by name, which stay loaded.
    ~NativeState() override;
};

}
