// WAV images to the mixer's frames: SDL reads the file format and converts
// channels and rate.
#include "audio/sdl/sdl_audio.hpp"
#include "audio/sdl/sdl_thread.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace basalt::audio {

DecodedSound decode_wav_with_sdl(std::span<const uint8_t> image)
{
    release_sdl_data_at_thread_end();
    DecodedSound result;
    if (image.empty() || image.size() > INT32_MAX) {
        result.error = "not a WAV sound";
        return result;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
    if (!stream) {
        result.error = SDL_GetError();
        return result;
    }
    SDL_AudioSpec wav_format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(stream, 1, &wav_format, &buffer, &length)) {
        result.error = SDL_GetError();
        return result;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> samples(buffer, SDL_FreeWAV);

    // Whole frames only: a truncated last frame would shift every channel after it.
    const Uint32 frame_bytes = SDL_AUDIO_BITSIZE(wav_format.format) / 8 * wav_format.channels;
    length -= frame_bytes ? length % frame_bytes : length;
    if (length == 0)
        return result; // a sound of no length: nothing to play

    SDL_AudioCVT conversion;
    if (SDL_BuildAudioCVT(&conversion, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_S16SYS, kOutputChannels,
                          kOutputRate) < 0) {
        result.error = SDL_GetError();
        return result;
    }
    // The conversion works in place in a buffer large enough for every step.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(conversion.len_mult));
    std::copy_n(samples.get(), length, work.begin());
    conversion.buf = work.data();
    conversion.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&conversion) < 0) {
        result.error = SDL_GetError();
        return result;
    }
    const size_t count = static_cast<size_t>(conversion.len_cvt) / sizeof(int16_t) / kOutputChannels * kOutputChannels;
    result.frames.resize(count);
    std::memcpy(result.frames.data(), work.data(), count * sizeof(int16_t));
    return result;
}

}
