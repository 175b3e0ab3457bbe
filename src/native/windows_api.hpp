// The Windows system libraries on Linux. A program written for the original
// platform declares functions of kernel32, user32, gdi32, winmm, shell32 and
// advapi32; those libraries do not exist here, so their names stand for the
// compatibility table below, where each function of the table is our own
// implementation with the Windows argument and result conventions (ANSI
// string buffers, structures in the Windows layouts, TRUE and FALSE, the
// last-error code). A function not in the table is not found, as on a
// Windows without it.
#pragma once

#include <string_view>

namespace basalt {

// The handle standing for a Windows system library (with or without .dll, in
// any case), or null when the name is not one.
void* windows_library(std::string_view name);
bool is_windows_library(const void* handle);
// The implementation of `function` (exact name) in that library, or null.
void* windows_function(const void* library, std::string_view function);

}
