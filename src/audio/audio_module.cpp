// Loads the SDL module of the audio subsystem the first time a program opens
// a sound device or decodes a sound. Nothing of SDL is mapped before.
#include "audio/sdl_module.hpp"
#include "values/runtime_error.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace basalt::audio {
namespace {

constexpr const char* kModuleName = "libbasalt_audio.so";

// Where the module may be: the setting, beside the executable, in the
// executable's ../lib/basalt, and where the build put it.
std::vector<std::string> module_candidates()
{
    std::vector<std::string> candidates;
    if (const char* setting = std::getenv("BASALT_AUDIO_MODULE"); setting && *setting)
        candidates.emplace_back(setting);
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back((executable.parent_path() / kModuleName).string());
        candidates.push_back((executable.parent_path() / ".." / "lib" / "basalt" / kModuleName).string());
    }
#ifdef BASALT_AUDIO_MODULE_PATH
    candidates.emplace_back(BASALT_AUDIO_MODULE_PATH);
#endif
    return candidates;
}

SdlModule& load_module()
{
    std::string reasons;
    for (const auto& path : module_candidates()) {
        if (!std::filesystem::exists(path))
            continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            reasons += std::string("; ") + dlerror();
            continue;
        }
        // The module stays loaded for the rest of the process: SDL's threads
        // and per-thread data outlive any one run.
        if (auto entry = reinterpret_cast<SdlModuleEntry>(dlsym(module, kSdlModuleSymbol)))
            return *entry();
        reasons += "; " + path + " has no entry point";
    }
    throw RuntimeError("the sound output (" + std::string(kModuleName) + ") cannot be loaded" + reasons);
}

}

SdlModule& sdl_module()
{
    static SdlModule* module = nullptr;
    if (!module) [[unlikely]]
        module = &load_module();
    return *module;
}

DecodedSound decode_wav(std::span<const uint8_t> image) { return sdl_module().decode_wav(image); }

}
