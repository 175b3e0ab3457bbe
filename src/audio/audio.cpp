// The public sound interface over the audio state.
#include "audio/audio.hpp"

#include "audio/audio_state.hpp"
#include "audio/wav_decoder.hpp"
#include "loader/file_access.hpp"
#include "values/runtime_error.hpp"

#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

namespace basalt::audio {

// The output is created on the first call only, and the diagnostics choice is read from
// state.trace at that moment and kept. If the AudioOutput constructor throws, output stays empty
// and the next call tries again.
Mixer& AudioState::started_mixer(const RuntimeState& state)
{
    if (!output) [[unlikely]] {
        m_diagnostics = state.trace ? Diagnostics::OnStandardError : Diagnostics::Quiet;
        output = std::make_unique<AudioOutput>(mixer, m_diagnostics);
    }
    return mixer;
}

// Comparing with the tone last applied means register writes that leave the tone unchanged do
// nothing. Turning the tone off only stops the voice and never starts the output.
void AudioState::update_speaker(const RuntimeState& state)
{
    const std::optional<double> wanted = speaker.tone();
    if (wanted == speaker_tone)
        return;
    if (wanted)
        started_mixer(state).start_tone(Voice::Speaker, *wanted);
    else
        mixer.stop(Voice::Speaker);
    speaker_tone = wanted;
}

namespace {

AudioState& audio_of(RuntimeState& state) { return state.subsystem<AudioState>(); }

void report(const AudioState& audio, const std::string& what)
{
    if (audio.diagnostics() == Diagnostics::OnStandardError)
        std::fprintf(stderr, "audio: %s\n", what.c_str());
}

bool play_decoded(AudioState& audio, DecodedSound decoded, uint32_t flags, const std::string& name)
{
    Mixer& mixer = audio.mixer;
    // A new sound ends the one playing, also when it cannot itself be played.
    mixer.stop(Voice::Sound);
    if (!decoded.error.empty()) {
        report(audio, "cannot play " + name + ": " + decoded.error);
        return false;
    }
    // Replacing the frames is allowed only because the Sound voice was stopped above; the mixer
    // reads through a pointer into this vector.
    audio.sound = std::move(decoded.frames);
    // Looping is only defined for sounds that play on while the program goes
    // on; a synchronous loop would never return, so it plays once.
    const bool asynchronous = flags & kSoundAsync;
    mixer.start_frames(Voice::Sound, audio.sound, asynchronous && (flags & kSoundLoop));
    if (asynchronous)
        return true;
    // Taken after the start, so the wait also ends when a later start or stop on the voice changes
    // the generation.
    const uint64_t generation = mixer.generation(Voice::Sound);
    // The sound lasts its frames; an output that takes longer than that and
    // a grace second has stopped playing.
    const auto length = std::chrono::milliseconds(audio.sound.size() / kOutputChannels * 1000 / kOutputRate);
    const auto limit = length + audio.output->latency() + std::chrono::seconds(1);
    // On timeout the mixer has already stopped the voice; the sound still counts as played.
    if (!mixer.wait_until_stopped(Voice::Sound, generation, limit)) {
        report(audio, "the sound output stopped taking sound; " + name + " was cut short");
        return true;
    }
    // An unchanged generation means the frames ran out on their own, so waiting for the output's
    // buffer lets the end be heard before the call returns.
    if (mixer.generation(Voice::Sound) == generation)
        std::this_thread::sleep_for(audio.output->latency());
    return true;
}

// The no-stop flag refuses a new sound while one is playing.
bool refused(AudioState& audio, uint32_t flags) { return (flags & kSoundNoStop) && audio.mixer.playing(Voice::Sound); }

// -1 or 65536 fail here, with the decimal number in the message.
uint32_t checked_port(int64_t port)
{
    if (port < 0 || port > 0xFFFF) [[unlikely]]
        throw RuntimeError("I/O port " + std::to_string(port) + " does not exist (ports are 0 to 65535)");
    return static_cast<uint32_t>(port);
}

std::string hex_port(uint32_t port)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", port);
    return text;
}

[[noreturn]] void unavailable_port(uint32_t port, const char* access)
{
    throw RuntimeError("I/O port " + hex_port(port) + " cannot be " + access +
                       ": only the PC speaker is emulated (write 0x42, 0x43, 0x61; read 0x61)");
}

void check_writable(uint32_t port)
{
    if (!Speaker::writable(port)) [[unlikely]]
        unavailable_port(port, "written");
}

void check_readable(uint32_t port)
{
    if (!Speaker::readable(port)) [[unlikely]]
        unavailable_port(port, "read");
}

}

bool play_sound(RuntimeState& state, std::span<const uint8_t> wav, uint32_t flags)
{
    AudioState& audio = audio_of(state);
    // The output starts before the no-stop check, so it runs even when the sound is refused or
    // cannot be decoded.
    audio.started_mixer(state);
    if (refused(audio, flags))
        return false;
    return play_decoded(audio, decode_wav(wav), flags, "a sound in memory");
}

bool play_sound_file(RuntimeState& state, const std::string& path, uint32_t flags)
{
    AudioState& audio = audio_of(state);
    audio.started_mixer(state);
    if (refused(audio, flags))
        return false;
    // Only a regular file can hold a sound: a device or a pipe could be read
    // for ever.
    const std::optional<std::vector<uint8_t>> bytes = read_whole_file(path, FileKinds::RegularOnly);
    DecodedSound decoded;
    // An unreadable file still goes through play_decoded, which stops the current sound and
    // returns false.
    if (!bytes)
        decoded.error = "not a file that can be read";
    else
        decoded = decode_wav(*bytes);
    return play_decoded(audio, std::move(decoded), flags, "'" + path + "'");
}

void stop_sound(RuntimeState& state)
{
    // Before any sound, this creates no audio state and starts no output.
    if (AudioState* audio = state.subsystem_if_started<AudioState>())
        audio->mixer.stop(Voice::Sound);
}

bool sound_playing(RuntimeState& state)
{
    AudioState* audio = state.subsystem_if_started<AudioState>();
    return audio && audio->mixer.playing(Voice::Sound);
}

void start_tone(RuntimeState& state, double frequency)
{
    AudioState& audio = audio_of(state);
    audio.started_mixer(state).start_tone(Voice::Tone, frequency);
}

void stop_tone(RuntimeState& state)
{
    if (AudioState* audio = state.subsystem_if_started<AudioState>())
        audio->mixer.stop(Voice::Tone);
}

// Blocks the calling thread for the whole time, and ends any tone on the Tone voice, including one
// started with start_tone.
void beep(RuntimeState& state, double frequency, uint32_t milliseconds)
{
    start_tone(state, frequency);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    stop_tone(state);
}

void write_port_byte(RuntimeState& state, int64_t port, uint8_t value)
{
    // Every check throws before any register changes.
    const uint32_t p = checked_port(port);
    check_writable(p);
    AudioState& audio = audio_of(state);
    audio.speaker.write(p, value);
    audio.update_speaker(state);
}

void write_port_word(RuntimeState& state, int64_t port, uint16_t value)
{
    const uint32_t p = checked_port(port);
    check_writable(p);
    // Both ports are checked before either is written, so when port + 1 is not writable nothing is
    // written. The low byte goes to the port, the high byte to the next one.
    check_writable(checked_port(port + 1));
    write_port_byte(state, p, static_cast<uint8_t>(value));
    write_port_byte(state, p + 1, static_cast<uint8_t>(value >> 8));
}

uint8_t read_port_byte(RuntimeState& state, int64_t port)
{
    const uint32_t p = checked_port(port);
    check_readable(p);
    // Every port that passes the check reads the speaker's control register.
    return audio_of(state).speaker.read_control();
}

uint16_t read_port_word(RuntimeState& state, int64_t port)
{
    const uint32_t p = checked_port(port);
    check_readable(p);
    check_readable(checked_port(port + 1));
    const uint8_t low = read_port_byte(state, p);
    return static_cast<uint16_t>(low | read_port_byte(state, p + 1) << 8);
}

void speaker_on(RuntimeState& state, uint16_t frequency)
{
    // The cut keeps the divisor in 16 bits: 1193181 / 19 = 62799 fits, while 1193181 / 18 = 66287
    // would not. For 440 Hz the divisor is 2711, written as 0x97 then 0x0A.
    if (frequency <= 18)
        return;
    const uint16_t divisor = static_cast<uint16_t>(1193181 / frequency);
    const uint8_t control = read_port_byte(state, 0x61);
    // Only when both gate bits are off are the gate opened and the control byte written; a gated
    // speaker just gets the new divisor.
    if (!(control & 3)) {
        write_port_byte(state, 0x61, control | 3);
        write_port_byte(state, 0x43, 0xB6);
    }
    write_port_byte(state, 0x42, static_cast<uint8_t>(divisor));
    write_port_byte(state, 0x42, static_cast<uint8_t>(divisor >> 8));
}

void speaker_off(RuntimeState& state)
{
    // Clears bits 0 and 1 and keeps the other bits as read.
    write_port_byte(state, 0x61, read_port_byte(state, 0x61) & 0xFC);
}

}
