/*
 * Stands the names of the Windows system libraries for handles, and maps function names to the
 * compatibility implementations. A library handle is the address of that library's row in
 * kLibraries. is_windows_library tells such a handle from any other by checking whether it points
 * inside that array. windows_function casts the handle back to read the library name, then looks
 * for the function in kFunctions. Library names match in any case, with or without .dll; function
 * names must match exactly.
 */
#include "native/windows_api.hpp"

#include "native/windows_functions.hpp"
#include "values/table_rows.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>

namespace basalt {

namespace {

struct WindowsLibrary {
    RowText<15> name;
};

// gdi32 has a row here but none in kFunctions, so each function looked up in it is not found.
constexpr WindowsLibrary kLibraries[] = {
    {"kernel32"}, {"user32"}, {"gdi32"}, {"winmm"}, {"shell32"}, {"advapi32"},
};

// The rows are constants (names inline, the address behind a function of its
// own): nothing to build when the program starts, little to relocate.
struct WindowsFunction {
    // Compared with == against a kLibraries name, so it must be spelled exactly as the library row
    // spells it.
    RowText<15> library;
    RowText<31> name;
    void* (*address)();
};

// kFunction is a function pointer fixed at compile time; casting it to void* lets implementations
// of every signature share one table column.
template <auto kFunction>
void* address_of()
{
    return reinterpret_cast<void*>(kFunction);
}

using namespace windows;

// The compatibility table: one row per function.
constexpr WindowsFunction kFunctions[] = {
    {"kernel32", "GetTickCount", address_of<GetTickCount>},
    {"kernel32", "GetTickCount64", address_of<GetTickCount64>},
    {"kernel32", "Sleep", address_of<Sleep>},
    {"kernel32", "Beep", address_of<Beep>},
    {"kernel32", "GetCurrentProcessId", address_of<GetCurrentProcessId>},
    {"kernel32", "GetComputerNameA", address_of<GetComputerNameA>},
    {"kernel32", "GetEnvironmentVariableA", address_of<GetEnvironmentVariableA>},
    {"kernel32", "SetEnvironmentVariableA", address_of<SetEnvironmentVariableA>},
    {"kernel32", "GetCurrentDirectoryA", address_of<GetCurrentDirectoryA>},
    {"kernel32", "SetCurrentDirectoryA", address_of<SetCurrentDirectoryA>},
    {"kernel32", "GetTempPathA", address_of<GetTempPathA>},
    {"kernel32", "GetWindowsDirectoryA", address_of<GetWindowsDirectoryA>},
    {"kernel32", "CopyFileA", address_of<CopyFileA>},
    {"kernel32", "MoveFileA", address_of<MoveFileA>},
    {"kernel32", "DeleteFileA", address_of<DeleteFileA>},
    {"kernel32", "CreateDirectoryA", address_of<CreateDirectoryA>},
    {"kernel32", "RemoveDirectoryA", address_of<RemoveDirectoryA>},
    {"kernel32", "GetFileAttributesA", address_of<GetFileAttributesA>},
    {"kernel32", "lstrlenA", address_of<lstrlenA>},
    {"kernel32", "lstrlen", address_of<lstrlenA>},
    {"kernel32", "lstrcpyA", address_of<lstrcpyA>},
    {"kernel32", "lstrcpy", address_of<lstrcpyA>},
    {"kernel32", "lstrcatA", address_of<lstrcatA>},
    {"kernel32", "lstrcat", address_of<lstrcatA>},
    {"kernel32", "GetLocalTime", address_of<GetLocalTime>},
    {"kernel32", "GetSystemTime", address_of<GetSystemTime>},
    {"kernel32", "QueryPerformanceCounter", address_of<QueryPerformanceCounter>},
    {"kernel32", "QueryPerformanceFrequency", address_of<QueryPerformanceFrequency>},
    {"kernel32", "GetLastError", address_of<GetLastError>},
    {"user32", "MessageBoxA", address_of<MessageBoxA>},
    {"user32", "GetSystemMetrics", address_of<GetSystemMetrics>},
    {"user32", "GetAsyncKeyState", address_of<GetAsyncKeyState>},
    {"user32", "GetKeyState", address_of<GetKeyState>},
    {"winmm", "PlaySoundA", address_of<PlaySoundA>},
    {"winmm", "PlaySound", address_of<PlaySoundA>},
    {"winmm", "sndPlaySoundA", address_of<sndPlaySoundA>},
    {"winmm", "sndPlaySound", address_of<sndPlaySoundA>},
    {"winmm", "timeGetTime", address_of<timeGetTime>},
    {"shell32", "ShellExecuteA", address_of<ShellExecuteA>},
    {"shell32", "ShellExecute", address_of<ShellExecuteA>},
    {"advapi32", "GetUserNameA", address_of<GetUserNameA>},
    {"advapi32", "GetUserName", address_of<GetUserNameA>},
};

// The cast to unsigned char keeps tolower defined for bytes above 127. Strings of different
// lengths never match, so "KERNEL32" equals "kernel32" but not "kernel3".
bool same_letters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}

void* windows_library(std::string_view name)
{
    // "User32.DLL" loses its suffix and matches "user32"; the name ".dll" on its own is kept whole
    // because the size must exceed 4, and it matches no row.
    if (name.size() > 4 && same_letters(name.substr(name.size() - 4), ".dll"))
        name.remove_suffix(4);
    for (const WindowsLibrary& library : kLibraries)
        if (same_letters(library.name, name))
            return const_cast<WindowsLibrary*>(&library);
    return nullptr;
}

bool is_windows_library(const void* handle)
{
    // Any pointer inside the array counts, including one that is not at the start of a row.
    const auto at = reinterpret_cast<uintptr_t>(handle);
    return at >= reinterpret_cast<uintptr_t>(std::begin(kLibraries)) &&
           at < reinterpret_cast<uintptr_t>(std::end(kLibraries));
}

// `library` must be a handle that windows_library gave. The first row whose library and exact name
// both match wins, and its address function is called only then.
void* windows_function(const void* library, std::string_view function)
{
    const std::string_view name = static_cast<const WindowsLibrary*>(library)->name;
    for (const WindowsFunction& row : kFunctions)
        if (row.library == name && row.name == function)
            return row.address();
    return nullptr;
}

}
