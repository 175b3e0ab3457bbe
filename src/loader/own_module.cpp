#include "loader/own_module.hpp"
#include "values/runtime_error.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace basalt {
namespace {

std::vector<std::string> candidates(const OwnModule& module)
{
    std::vector<std::string> paths;
    if (const char* setting = std::getenv(module.setting); setting && *setting)
        paths.emplace_back(setting);
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        paths.push_back((executable.parent_path() / module.file_name).string());
        paths.push_back((executable.parent_path() / ".." / "lib" / "basalt" / module.file_name).string());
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
        if (!std::filesystem::exists(path))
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
