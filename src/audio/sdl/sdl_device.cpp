// The SDL audio device: the audio subsystem started for the device's
// lifetime, the device opened in our format (SDL converts to the device's)
// and filled from its own thread.
#include "audio/sdl/sdl_audio.hpp"
#include "audio/sdl/sdl_thread.hpp"

#include <SDL2/SDL.h>

namespace basalt::audio {
namespace {

// Tracks how far open got, so the destructor undoes only that. The device is closed before the
// audio subsystem is quit.
class SdlDevice final : public SoundDevice {
public:
    explicit SdlDevice(const DeviceRequest& request) : m_fill(request.fill), m_context(request.context) {}
    ~SdlDevice() override
    {
        if (m_device)
            SDL_CloseAudioDevice(m_device);
        if (m_subsystem_started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    // m_subsystem_started is set before the device opens, so a failed device open still quits the
    // subsystem when the object is destroyed. The device starts paused; unpausing it starts the
    // callbacks.
    bool open(const DeviceRequest& request, std::string& failure)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
            return false;
        }
        m_subsystem_started = true;
        SDL_AudioSpec wanted{};
        wanted.freq = request.rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(request.channels);
        wanted.samples = static_cast<Uint16>(request.frames);
        wanted.callback = callback;
        wanted.userdata = this;
        // No changes allowed: SDL converts our format to the device's.
        m_device = SDL_OpenAudioDevice(request.name, 0, &wanted, nullptr, 0);
        if (!m_device) {
            failure = SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

private:
    static void callback(void* device, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlDevice*>(device);
        // SDL gives a length in bytes: 4096 bytes are 2048 samples, which is 1024 stereo frames.
        self->m_fill(self->m_context, reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t));
    }

    FillFunction m_fill;
    void* m_context;
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem_started = false;
};

}

// On failure the unique_ptr destroys the half-opened device, which undoes whatever open reached;
// the caller only sees nullptr and the failure text.
std::unique_ptr<SoundDevice> open_sdl_device(const DeviceRequest& request, std::string& failure)
{
    release_sdl_data_at_thread_end();
    auto device = std::make_unique<SdlDevice>(request);
    if (!device->open(request, failure))
        return nullptr;
    return device;
}

}
