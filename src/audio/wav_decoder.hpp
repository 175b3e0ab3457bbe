// Turns a WAV image into the mixer's frames: SDL (in the audio module) reads
// the file format (PCM of 8, 16, 24 or 32 bits, float, the ADPCM and
// companded encodings) and converts channels and rate.
#pragma once

#include "audio/mixer.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace basalt::audio {

struct DecodedSound {
    Frames frames;
    std::string error; // why the image could not be decoded, when frames is empty
};

// Loads the audio module on first use (a run-time error when it is missing).
DecodedSound decode_wav(std::span<const uint8_t> image);

}
