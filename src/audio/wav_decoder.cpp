/*
 * Decodes a WAV image held in memory into interleaved 16-bit frames at the mixer's rate and
 * channel count, with SDL's loader reading the format and an SDL audio stream converting it. Every
 * failure returns empty frames and the reason in error.
 */
#include "audio/wav_decoder.hpp"

#include "audio/sdl_thread.hpp"

#include <SDL2/SDL.h>

#include <memory>

namespace basalt::audio {

DecodedSound decode_wav(std::span<const uint8_t> image)
{
    release_sdl_data_at_thread_end();
    DecodedSound result;
    // SDL_RWFromConstMem takes an int size, so a larger image is refused here rather than cut
    // short by the cast.
    if (image.empty() || image.size() > INT32_MAX) {
        result.error = "not a WAV sound";
        return result;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
    if (!stream) {
        result.error = SDL_GetError();
        return result;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // A nonzero freesrc makes SDL close the stream whether loading succeeds or not.
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &buffer, &length)) {
        result.error = SDL_GetError();
        return result;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> samples(buffer, SDL_FreeWAV);

    SDL_AudioStream* converter =
        SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kOutputChannels, kOutputRate);
    if (!converter) {
        result.error = SDL_GetError();
        return result;
    }
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> owner(converter, SDL_FreeAudioStream);
    // Whole frames only: a truncated last frame would shift every channel after it.
    const Uint32 frame_bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    // Example: 16-bit stereo gives frame_bytes 4, so 1003 bytes become 1000; a zero frame size
    // empties the data.
    length -= frame_bytes ? length % frame_bytes : length;
    if (SDL_AudioStreamPut(converter, samples.get(), static_cast<int>(length)) != 0 ||
        SDL_AudioStreamFlush(converter) != 0) {
        result.error = SDL_GetError();
        return result;
    }
    const int available = SDL_AudioStreamAvailable(converter);
    result.frames.resize(static_cast<size_t>(available) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(converter, result.frames.data(), available);
    if (got < 0) {
        result.frames.clear();
        result.error = SDL_GetError();
        return result;
    }
    // Rounds down to whole output frames: with two output channels, 5 samples keep 4.
    result.frames.resize(static_cast<size_t>(got) / sizeof(int16_t) / kOutputChannels * kOutputChannels);
    return result;
}

}
