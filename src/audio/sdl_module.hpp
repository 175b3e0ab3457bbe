// The SDL half of the audio subsystem as the rest of audio/ sees it: the
// sound device and the WAV decoder. No SDL type appears here: the SDL code
// lives in a module of its own (libbasalt_audio.so, built from audio/sdl/)
// that is loaded the first time a program needs a device or decodes a sound,
// so that a program without sound never maps SDL and the libraries below it.
#pragma once

#include "audio/wav_decoder.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace basalt::audio {

// Fills a device buffer of interleaved 16-bit samples; called on the
// device's own thread.
using FillFunction = void (*)(void* context, int16_t* samples, size_t count);

struct DeviceRequest {
    int rate = 0;
    int channels = 0;
    int frames = 0;             // the device buffer, in frames
    const char* name = nullptr; // null: the system's default device
    FillFunction fill = nullptr;
    void* context = nullptr;
};

// An open device, playing from the moment it is opened until it is destroyed.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
};

class SdlModule {
public:
    virtual ~SdlModule() = default;
    // Opens and starts a device; gives null and says why in failure when
    // there is none.
    virtual std::unique_ptr<SoundDevice> open_device(const DeviceRequest&, std::string& failure) = 0;
    virtual DecodedSound decode_wav(std::span<const uint8_t> image) = 0;
};

// Loads the module on first use (BASALT_AUDIO_MODULE, beside the executable,
// ../lib/basalt, the build's path); a module that cannot be loaded is a
// run-time error.
SdlModule& sdl_module();

// The module's entry point: gives the process's one SdlModule.
inline constexpr const char* kSdlModuleSymbol = "basalt_audio_module";
using SdlModuleEntry = SdlModule* (*)();

}
