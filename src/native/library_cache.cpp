/*
 * Caches library handles by name in NativeState, in two parallel vectors (library_names and
 * library_handles) that must stay index-aligned. library_handle looks up a name without regard to
 * letter case and, on a miss, loads it once. A load tries the compatibility table of windows_api
 * first, then dlopen on the candidate file names. find_function sends compatibility handles to
 * windows_function and real ones to dlsym. The NativeState destructor closes what is still cached.
 */
#include "native/library_cache.hpp"

#include "native/native_state.hpp"
#include "native/windows_api.hpp"

#include <algorithm>
#include <dlfcn.h>
#include <optional>

namespace basalt {

namespace {

bool same_name(std::string_view a, std::string_view b)
{
    // Lengths are checked first so std::equal never reads past b; the unsigned char cast keeps
    // toupper defined for bytes above 127.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y)); });
}

std::string lower_case(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool ends_with_dll(std::string_view name)
{
    // Requiring more than four characters means a bare ".dll" has no base name and gets no .so
    // candidates.
    return name.size() > 4 && same_name(name.substr(name.size() - 4), ".dll");
}

// The file names tried for a library, in order: the name itself; for a name
// ending in .dll (or without any extension, which the original platform
// completes with .dll) lib<name>.so and <name>.so. Names that the program
// upper-cased, as its calls of functions do, are tried in lower case as well.
std::vector<std::string> candidate_files(std::string_view name)
{
    // For example, "dir/User32.DLL" yields "dir/User32.DLL", "dir/libUser32.so", "dir/User32.so",
    // then "dir/user32.dll", "dir/libuser32.so", "dir/user32.so".
    std::vector<std::string> names{std::string(name)};
    const size_t slash = name.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::string_view folder = name.substr(0, name.size() - file.size());
    std::string_view base;
    if (ends_with_dll(file))
        base = file.substr(0, file.size() - 4);
    else if (file.find('.') == std::string_view::npos)
        base = file;
    // A name with another extension, such as "x.so", is tried only as given and in lower case.
    if (!base.empty()) {
        names.push_back(std::string(folder) + "lib" + std::string(base) + ".so");
        names.push_back(std::string(folder) + std::string(base) + ".so");
    }
    // The count is fixed before the loop, so the lower-cased names it appends are not processed
    // again.
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string folder_part = names[i].substr(0, folder.size());
        // Only the file part is lower-cased; the folder keeps its letters.
        std::string lower = folder_part + lower_case(std::string_view(names[i]).substr(folder.size()));
        if (lower != names[i])
            names.push_back(std::move(lower));
    }
    return names;
}

void* load_library(std::string_view name)
{
    if (void* system = windows_library(name))
        return system;
    if (name.empty())
        return nullptr;
#ifdef BASALT_NO_SHARED_LIBRARIES
    return nullptr;
#endif
    // RTLD_NOW makes missing dependencies fail here rather than at the call, and the first file
    // that loads wins.
    for (const std::string& file : candidate_files(name))
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    return nullptr;
}

std::optional<size_t> find_name(const NativeState& native, std::string_view name)
{
    for (size_t i = 0; i < native.library_names.size(); ++i)
        if (same_name(native.library_names[i], name))
            return i;
    return std::nullopt;
}

}

std::string upper_case(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

void* library_handle(RuntimeState& state, std::string_view name, NameCase name_case)
{
    NativeState& native = state.subsystem<NativeState>();
    // A cached null handle is returned too, so a failed load is not retried until the name is
    // forgotten.
    if (const auto index = find_name(native, name))
        return native.library_handles[*index];
    std::string stored = name_case == NameCase::Upper ? upper_case(name) : std::string(name);
    void* handle = load_library(stored);
    native.library_names.push_back(std::move(stored));
    // The name and handle are appended together so their indexes stay aligned, even when the
    // handle is null.
    native.library_handles.push_back(handle);
    return handle;
}

void* cached_library_handle(RuntimeState& state, std::string_view name)
{
    // Only looks at a NativeState that already exists and never starts one.
    NativeState* native = state.subsystem_if_started<NativeState>();
    if (!native)
        return nullptr;
    const auto index = find_name(*native, name);
    return index ? native->library_handles[*index] : nullptr;
}

void forget_library(RuntimeState& state, std::string_view name)
{
    NativeState* native = state.subsystem_if_started<NativeState>();
    if (!native)
        return;
    if (const auto index = find_name(*native, upper_case(name))) {
        // Both entries are erased at the same index. The handle is not closed, and the destructor
        // no longer sees it.
        native->library_names.erase(native->library_names.begin() + static_cast<std::ptrdiff_t>(*index));
        native->library_handles.erase(native->library_handles.begin() + static_cast<std::ptrdiff_t>(*index));
    }
}

void* find_function(void* library, const std::string& function)
{
    if (!library)
        return nullptr;
    // Compatibility handles are not dlopen handles, so they must not reach dlsym.
    if (is_windows_library(library))
        return windows_function(library, function);
    return dlsym(library, function.c_str());
}

void release_library(void* library)
{
    // Null handles from failed loads and compatibility handles are skipped.
    if (library && !is_windows_library(library))
        dlclose(library);
}

NativeState::~NativeState()
{
    for (void* handle : library_handles)
        release_library(handle);
}

}
