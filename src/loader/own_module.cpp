/*
 * Finds and opens one of the runtime's own shared modules. It builds the candidate paths in order
 * of preference, tries each path that exists with dlopen, and returns the module's entry symbol
 * from the first one that has it. Every failure is collected into a single thrown error.
 */
#include "loader/own_module.hpp"
#include "loader/file_access.hpp"
#include "values/runtime_error.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace basalt {
namespace {

// The order is: the setting when it is set and nonempty, then beside the executable, then
// ../lib/basalt next to it, then the build path. A failed /proc lookup leaves out the two paths
// based on the executable.
std::vector<std::string> candidates(const OwnModule& module)
{
    std::vector<std::string> paths;
    if (const char* setting = std::getenv(module.setting); setting && *setting)
        paths.emplace_back(setting);
    const std::string executable = link_target("/proc/self/exe");
    if (!executable.empty()) {
        const std::string folder = parent_folder(executable);
        paths.push_back(folder + "/" + module.file_name);
        paths.push_back(folder + "/../lib/basalt/" + module.file_name);
    }
    if (module.build_path)
        paths.emplace_back(module.build_path);
    return paths;
}

}

void* open_own_module(const OwnModule& module)
{
    std::string reasons;
    for (const auto& path : candidates(module)) {
        if (!path_exists(path.c_str()))
            continue;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons += std::string("; ") + dlerror();
            continue;
        }
        if (void* entry = dlsym(handle, module.entry_symbol))
            return entry;
        reasons += "; " + path + " has no entry point";
    }
    throw RuntimeError(std::string(module.description) + " (" + module.file_name + ") cannot be loaded" + reasons);
}

}
