// Binding: the library cache, loading a library by the name a program gives
// (with the .dll names of the original platform mapped to shared objects), and
// finding a function in it. The Windows system libraries are not loaded: their
// handles stand for the compatibility table of windows_api.
#pragma once

#include "loader/runtime_state.hpp"

#include <string>
#include <string_view>

namespace basalt {

enum class NameCase { AsRead, Upper };

// The handle cached for `name` (compared without regard to letter case); on
// first sight the library is loaded and the name added, upper-cased when asked.
// Null when the library could not be loaded.
void* library_handle(RuntimeState&, std::string_view name, NameCase);

// The handle of a library in the cache, or null (nothing is loaded).
void* cached_library_handle(RuntimeState&, std::string_view name);

// Removes a name and its handle from the cache without unloading the library.
void forget_library(RuntimeState&, std::string_view name);

// The address of `function` in the library, or null.
void* find_function(void* library, const std::string& function);

// Releases a handle at shut-down.
void release_library(void* library);

std::string upper_case(std::string_view text);

}
