// The mixer: a few voices (a sampled sound, the speaker's tone, a beep tone)
// summed into 16-bit stereo frames at one fixed rate. The interpreter thread
// starts and stops voices; the output thread (the device's callback or the
// capture clock) calls mix(). Both sides take one short lock; mix() never
// allocates or frees memory: sample buffers are owned and released by the
// interpreter thread, only after their voice has been taken off the mixer.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace basalt::audio {

inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

// Interleaved stereo frames at kOutputRate.
using Frames = std::vector<int16_t>;

enum class Voice : uint8_t { Sound, Speaker, Tone, Count };

class Mixer {
public:
    // Plays the frames on the voice from their start; the voice keeps its
    // pointer into them, so the caller keeps them alive and unchanged until
    // stop() of that voice (or a new start) has returned.
    void start_frames(Voice, const Frames& frames, bool loop);
    // Sounds a square wave; a tone already sounding on the voice changes its
    // frequency without a break in its phase.
    void start_tone(Voice, double frequency);
    void stop(Voice);
    bool playing(Voice) const;
    // Waits until the voice has stopped or `generation` is no longer the
    // voice's generation (something else was started on it), at most for
    // `limit`; then stops it and returns false (an output that stopped taking
    // frames, such as a device that went away, must not hold the program).
    bool wait_until_stopped(Voice, uint64_t generation, std::chrono::milliseconds limit);
    uint64_t generation(Voice) const;

    // Adds every playing voice into `out` (frames × channels samples), which
    // it first clears.
    void mix(std::span<int16_t> out);

private:
    struct VoiceState {
        bool active = false;
        bool loop = false;
        bool is_tone = false;
        const int16_t* samples = nullptr;
        size_t frame_count = 0;
        size_t position = 0;   // next frame of a sampled voice
        double phase = 0;      // of a tone, in cycles (0 … 1)
        double step = 0;       // of a tone: cycles per output frame
        uint64_t generation = 0;
    };

    static constexpr int kVoices = static_cast<int>(Voice::Count);
    VoiceState& voice(Voice v) { return m_voices[static_cast<size_t>(v)]; }
    const VoiceState& voice(Voice v) const { return m_voices[static_cast<size_t>(v)]; }

    mutable std::mutex m_lock;
    std::condition_variable m_stopped;
    std::array<VoiceState, kVoices> m_voices{};
    std::array<int32_t, 4096> m_accumulator{};
};

}
