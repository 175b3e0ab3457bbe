/*
 * Sends the mixer's frames either to an SDL device or through a clock thread. When a capture file
 * is named, the clock thread writes the frames to it; when no device opens, it drops them. With a
 * device, latency is the device buffer's length; otherwise it stays zero. QuietStandardError
 * points standard error at /dev/null only for the duration of the device probe. The destructor
 * stops and joins the clock before the device is released.
 */
#include "audio/output.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace basalt::audio {

namespace {

// Frames per device buffer; the device latency is 1000 × 1024 / 44100 = 23 ms in integer
// milliseconds.
constexpr int kDeviceFrames = 1024;
constexpr auto kClockPeriod = std::chrono::milliseconds(5);

// Sound libraries below SDL (ALSA above all) print on standard error when a
// machine has no sound card. A program without a device must run as quietly
// as with one, so standard error is pointed at /dev/null while SDL probes,
// unless diagnostics are wanted.
class QuietStandardError {
public:
    // Flushes first so pending text reaches the real standard error. If /dev/null cannot be opened
    // or fd 2 cannot be duplicated, stderr is left as it is and m_saved stays -1.
    explicit QuietStandardError(Diagnostics diagnostics)
    {
        if (diagnostics == Diagnostics::OnStandardError)
            return;
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0)
            return;
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_saved >= 0)
            ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStandardError()
    {
        if (m_saved < 0)
            return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};

}

// When the device opens, returns without a clock thread; the device's callback drives the mixer
// instead.
AudioOutput::AudioOutput(Mixer& mixer, Diagnostics diagnostics) : m_mixer(mixer)
{
    const char* capture = std::getenv("BASALT_AUDIO_CAPTURE");
    if (capture && *capture) {
        m_capture = std::make_unique<WavWriter>(capture, kOutputRate, kOutputChannels);
    } else if (open_device(diagnostics)) {
        return;
    }
    m_clock = std::thread([this] { run_clock(); });
}

// The stop flag is set under the lock so the clock cannot miss it between its check and its wait.
// The clock makes one last pass after seeing the flag, so frames due up to the stop still reach
// the capture file.
AudioOutput::~AudioOutput()
{
    if (m_clock.joinable()) {
        {
            std::lock_guard guard(m_clock_lock);
            m_clock_stop = true;
        }
        m_clock_wake.notify_all();
        m_clock.join();
    }
    m_device.reset();
}

// The redirect ends with the inner block, before the failure is printed, so the diagnostic itself
// is not swallowed.
bool AudioOutput::open_device(Diagnostics diagnostics)
{
    SdlModule& module = sdl_module();
    std::string failure;
    {
        QuietStandardError quiet(diagnostics);
        DeviceRequest request;
        request.rate = kOutputRate;
        request.channels = kOutputChannels;
        request.frames = kDeviceFrames;
        const char* name = std::getenv("BASALT_AUDIO_DEVICE");
        // An empty setting counts as unset and selects the default device.
        request.name = name && *name ? name : nullptr;
        request.fill = device_callback;
        request.context = &m_mixer;
        m_device = module.open_device(request, failure);
    }
    if (m_device) {
        m_latency = std::chrono::milliseconds(1000 * kDeviceFrames / kOutputRate);
        return true;
    }
    if (diagnostics == Diagnostics::OnStandardError)
        std::fprintf(stderr, "audio: no output device (%s); sounds play as silence\n", failure.c_str());
    return false;
}

void AudioOutput::device_callback(void* mixer, int16_t* samples, size_t count)
{
    static_cast<Mixer*>(mixer)->mix(std::span<int16_t>(samples, count));
}

// Takes from the mixer exactly as many frames as real time has made due since
// the output started, so a capture file holds every sound where it was heard.
void AudioOutput::run_clock()
{
    using Clock = std::chrono::steady_clock;
    // A block of 44100 / 50 = 882 frames, 20 ms.
    std::vector<int16_t> block(static_cast<size_t>(kOutputRate / 50) * kOutputChannels);
    const Clock::time_point start = Clock::now();
    uint64_t frames_done = 0;
    bool stopping = false;
    while (true) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // After 1 s elapsed, 44,100 frames are due; arrears are mixed in blocks of at most 882
        // frames.
        const uint64_t due = static_cast<uint64_t>(elapsed.count()) * kOutputRate / 1000000;
        while (frames_done < due) {
            const size_t frames = std::min<uint64_t>(due - frames_done, block.size() / kOutputChannels);
            std::span<int16_t> out(block.data(), frames * kOutputChannels);
            m_mixer.mix(out);
            if (m_capture)
                m_capture->append(out);
            frames_done += frames;
        }
        if (stopping)
            return;
        std::unique_lock guard(m_clock_lock);
        // The predicate wakes the clock early on stop instead of sleeping the full 5 ms.
        m_clock_wake.wait_for(guard, kClockPeriod, [this] { return m_clock_stop; });
        stopping = m_clock_stop;
    }
}

}
