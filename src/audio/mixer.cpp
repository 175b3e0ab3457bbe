/*
 * Keeps one state per voice under a single mutex, shared by the interpreter thread, which starts
 * and stops voices, and the output thread, which calls mix. start_frames, stop and a start_tone
 * that begins a new tone each bump the voice's generation and wake waiters on the condition
 * variable. A sampled voice that reaches its end without looping only clears its active flag, so a
 * waiter can tell a natural end from a replacement. mix sums the active voices into a 32-bit
 * accumulator, 4096 samples at a time, and clamps the sum to 16 bits.
 */
#include "audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace basalt::audio {

namespace {

// A square wave at full scale is harsh; the speaker's tone sits about 12 dB
// below it, well under a sampled sound.
constexpr int32_t kToneAmplitude = 8000;

}

// Empty frames leave the voice inactive at once, but the generation still moves and waiters wake.
// An odd trailing sample is not counted as a frame.
void Mixer::start_frames(Voice v, const Frames& frames, bool loop)
{
    std::lock_guard guard(m_lock);
    VoiceState& state = voice(v);
    state.active = !frames.empty();
    state.loop = loop;
    state.is_tone = false;
    state.samples = frames.data();
    state.frame_count = frames.size() / kOutputChannels;
    state.position = 0;
    ++state.generation;
    m_stopped.notify_all();
}

// Phase reset and generation bump happen only when the voice was not already a sounding tone, so a
// frequency change is not a new start. For 440 Hz the step is 440 / 44100, about 0.00998 cycles
// per frame.
void Mixer::start_tone(Voice v, double frequency)
{
    std::lock_guard guard(m_lock);
    VoiceState& state = voice(v);
    if (!state.active || !state.is_tone) {
        state.phase = 0;
        ++state.generation;
        m_stopped.notify_all();
    }
    state.active = true;
    state.is_tone = true;
    state.samples = nullptr;
    state.frame_count = 0;
    state.step = frequency / kOutputRate;
}

// Bumps the generation even when the voice was already stopped.
void Mixer::stop(Voice v)
{
    std::lock_guard guard(m_lock);
    VoiceState& state = voice(v);
    state.active = false;
    state.samples = nullptr;
    state.frame_count = 0;
    ++state.generation;
    m_stopped.notify_all();
}

bool Mixer::playing(Voice v) const
{
    std::lock_guard guard(m_lock);
    return voice(v).active;
}

uint64_t Mixer::generation(Voice v) const
{
    std::lock_guard guard(m_lock);
    return voice(v).generation;
}

// On timeout the voice is stopped here, with a new generation; there is no notify, since this
// thread is the waiter.
bool Mixer::wait_until_stopped(Voice v, uint64_t generation, std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_lock);
    if (m_stopped.wait_for(guard, limit, [&] { return !voice(v).active || voice(v).generation != generation; }))
        return true;
    VoiceState& state = voice(v);
    state.active = false;
    state.samples = nullptr;
    state.frame_count = 0;
    ++state.generation;
    return false;
}

void Mixer::mix(std::span<int16_t> out)
{
    std::lock_guard guard(m_lock);
    while (!out.empty()) {
        // With 5000 samples asked for, the first pass fills 4096 samples (2048 frames), the next
        // 904 (452 frames).
        const size_t samples = std::min(out.size(), m_accumulator.size());
        const size_t frames = samples / kOutputChannels;
        std::fill_n(m_accumulator.begin(), samples, 0);
        for (VoiceState& state : m_voices) {
            if (!state.active)
                continue;
            if (state.is_tone) {
                // Above half the output rate a tone cannot be represented; like
                // a speaker pushed past its range, it stays silent.
                if (state.step >= 0.5 || state.step <= 0)
                    continue;
                for (size_t f = 0; f < frames; ++f) {
                    const int32_t level = state.phase < 0.5 ? kToneAmplitude : -kToneAmplitude;
                    m_accumulator[2 * f] += level;
                    m_accumulator[2 * f + 1] += level;
                    state.phase += state.step;
                    if (state.phase >= 1)
                        state.phase -= 1;
                }
                continue;
            }
            size_t f = 0;
            while (f < frames && state.active) {
                // An active sampled voice always has frame_count above zero (start_frames keeps
                // empty frames inactive), so each run advances and the loop ends.
                const size_t run = std::min(frames - f, state.frame_count - state.position);
                const int16_t* source = state.samples + state.position * kOutputChannels;
                for (size_t i = 0; i < run * kOutputChannels; ++i)
                    m_accumulator[f * kOutputChannels + i] += source[i];
                f += run;
                state.position += run;
                // A natural end clears active but leaves the generation, which play_decoded relies
                // on.
                if (state.position == state.frame_count) {
                    if (state.loop) {
                        state.position = 0;
                    } else {
                        state.active = false;
                        m_stopped.notify_all();
                    }
                }
            }
        }
        // Two voices can overflow 16 bits, for example 30000 + 8000 = 38000, which is clamped to
        // 32767.
        for (size_t i = 0; i < frames * kOutputChannels; ++i)
            out[i] = static_cast<int16_t>(std::clamp(m_accumulator[i], -32768, 32767));
        out = out.subspan(frames * kOutputChannels);
        // frames is zero only when a single sample is left.
        if (frames == 0) {
            // An odd sample count: the last, incomplete frame stays silent.
            std::fill(out.begin(), out.end(), 0);
            return;
        }
    }
}

}
