// Loads the Qt module of the windowing layer the first time a program uses a
// window, a bitmap or a font. Nothing of Qt is mapped into a process before.
#include "ui/ui_backend.hpp"
#include "values/runtime_error.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace basalt::ui {
namespace {

constexpr const char* kModuleName = "libbasalt_ui.so";

// Where the module may be: the setting, beside the executable, in the
// executable's ../lib/basalt, and where the build put it.
std::vector<std::string> module_candidates()
{
    std::vector<std::string> candidates;
    if (const char* setting = std::getenv("BASALT_UI_MODULE"); setting && *setting)
        candidates.emplace_back(setting);
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back((executable.parent_path() / kModuleName).string());
        candidates.push_back((executable.parent_path() / ".." / "lib" / "basalt" / kModuleName).string());
    }
#ifdef BASALT_UI_MODULE_PATH
    candidates.emplace_back(BASALT_UI_MODULE_PATH);
#endif
    return candidates;
}

CreateBackendFunction load_module()
{
    static CreateBackendFunction create = nullptr;
    if (create)
        return create;
    std::string reasons;
    for (const auto& path : module_candidates()) {
        if (!std::filesystem::exists(path))
            continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reasons += std::string("; ") + dlerror();
            continue;
        }
        // The module stays loaded for the rest of the process: Qt cannot be
        // started twice.
        create = reinterpret_cast<CreateBackendFunction>(dlsym(module, kCreateBackendSymbol));
        if (create)
            return create;
        reasons += "; " + path + " has no entry point";
    }
    throw RuntimeError("the windowing layer (" + std::string(kModuleName) + ") cannot be loaded" + reasons);
}

}

std::unique_ptr<Backend> create_backend() { return std::unique_ptr<Backend>(load_module()()); }


}
