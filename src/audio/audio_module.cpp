// Loads the SDL module of the audio subsystem the first time a program opens
// a sound device or decodes a sound. Nothing of SDL is mapped before.
#include "audio/sdl_module.hpp"
#include "loader/own_module.hpp"

namespace basalt::audio {
namespace {

#ifdef BASALT_AUDIO_MODULE_PATH
constexpr const char* kBuildPath = BASALT_AUDIO_MODULE_PATH;
#else
constexpr const char* kBuildPath = nullptr;
#endif

SdlModule& load_module()
{
    const OwnModule module{"libbasalt_audio.so", "BASALT_AUDIO_MODULE", kBuildPath, kSdlModuleSymbol,
                           "the sound output"};
    return *reinterpret_cast<SdlModuleEntry>(open_own_module(module))();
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
