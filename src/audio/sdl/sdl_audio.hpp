// What the module's files share: the SDL implementations of the module's
// interface.
#pragma once

#include "audio/sdl_module.hpp"

namespace basalt::audio {

DecodedSound decode_wav_with_sdl(std::span<const uint8_t> image);
std::unique_ptr<SoundDevice> open_sdl_device(const DeviceRequest&, std::string& failure);

}
