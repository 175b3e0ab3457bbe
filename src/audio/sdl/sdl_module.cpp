// The module's entry point: the SdlModule that audio/ loads with dlopen.
#include "audio/sdl/sdl_audio.hpp"

namespace basalt::audio {
namespace {

class SdlAudio final : public SdlModule {
public:
    std::unique_ptr<SoundDevice> open_device(const DeviceRequest& request, std::string& failure) override
    {
        return open_sdl_device(request, failure);
    }
    DecodedSound decode_wav(std::span<const uint8_t> image) override { return decode_wav_with_sdl(image); }
};

}
}

// C linkage and default visibility keep this name unmangled and exported. The function-local
// static makes one module object, built on the first call.
extern "C" __attribute__((visibility("default"))) basalt::audio::SdlModule* basalt_audio_module()
{
    static basalt::audio::SdlAudio module;
    return &module;
}
