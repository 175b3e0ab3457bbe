// Where the mixer's frames go: the SDL audio device (through the audio
// module, loaded here when a device is wanted), or, when the capture
// setting names a file or when no device can be opened, a clock of our own
// that takes frames from the mixer in real time and writes them to the file
// or drops them. Either way sounds take the time they take, so synchronous
// sounds, loops and tones keep their timing with or without a device.
#pragma once

#include "audio/mixer.hpp"
#include "audio/sdl_module.hpp"
#include "audio/wav_writer.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace basalt::audio {

enum class Diagnostics : uint8_t { Quiet, OnStandardError };

class AudioOutput {
public:
    // Opens the output at once; throws a RuntimeError only when the capture
    // file cannot be written or the audio module cannot be loaded.
    AudioOutput(Mixer&, Diagnostics);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // How long frames take from the mixer to the listener (the device's
    // buffer); synchronous sounds wait this long after their last frame.
    std::chrono::milliseconds latency() const { return m_latency; }

private:
    bool open_device(Diagnostics);
    void run_clock();
    static void device_callback(void* mixer, int16_t* samples, size_t count);

    Mixer& m_mixer;
    std::unique_ptr<SoundDevice> m_device;
    std::chrono::milliseconds m_latency{0};

    std::unique_ptr<WavWriter> m_capture;
    std::thread m_clock;
    std::mutex m_clock_lock;
    std::condition_variable m_clock_wake;
    bool m_clock_stop = false;
};

}
