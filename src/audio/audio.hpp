// The sound interface of the runtime: WAV sounds played with the flags of the
// system's play-sound call, tones, and the virtual PC speaker behind the I/O
// ports. Everything here may be called from the interpreter thread at any
// time; the first call starts the audio output (a device, a capture file, or
// silence when there is no device). No SDL type appears in this header.
#pragma once

#include "loader/runtime_state.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace basalt::audio {

// Flags of the play-sound call, with their system values. Flags not listed
// (alias, purge, application, ...) are accepted and have no effect.
inline constexpr uint32_t kSoundSync = 0x0;       // wait until the sound has played
inline constexpr uint32_t kSoundAsync = 0x1;      // return at once; the sound plays on
inline constexpr uint32_t kSoundNoDefault = 0x2;  // no default sound when the sound is missing
inline constexpr uint32_t kSoundMemory = 0x4;     // the sound is a WAV image in memory
inline constexpr uint32_t kSoundLoop = 0x8;       // repeat until stopped (only with kSoundAsync)
inline constexpr uint32_t kSoundNoStop = 0x10;    // do not interrupt a sound that is playing
inline constexpr uint32_t kSoundFileName = 0x20000;

// Plays a WAV image (PCM of 8 or 16 bits, mono or stereo, any common rate,
// and the other encodings SDL reads). A new sound stops the one playing,
// unless kSoundNoStop is given and a sound is playing: then nothing happens.
// Returns false (and plays nothing) when the bytes are not a WAV sound it can
// play or when kSoundNoStop refused it, as the system call does.
bool play_sound(RuntimeState&, std::span<const uint8_t> wav, uint32_t flags);
// The same for a WAV file; a file that cannot be read gives false.
bool play_sound_file(RuntimeState&, const std::string& path, uint32_t flags);
// Stops the sound playing, if any (the play-sound call without a name).
void stop_sound(RuntimeState&);
// Whether a sound started by play_sound is still playing.
bool sound_playing(RuntimeState&);

// A square-wave tone on its own voice, independent of sounds and the speaker:
// start_tone replaces the frequency of a tone already sounding.
void start_tone(RuntimeState&, double frequency);
void stop_tone(RuntimeState&);
// Sounds a tone for the given time and returns when it has ended (the
// system's beep call).
void beep(RuntimeState&, double frequency, uint32_t milliseconds);

// The virtual PC speaker behind the processor's I/O ports: channel 2 of the
// interval timer (ports 0x42 and 0x43; 1,193,182 Hz divided by the divisor)
// gated by bits 0 and 1 of port 0x61. Any other port is a run-time error
// naming it. Word accesses reach the port and the one after it, as on the
// processor.
void write_port_byte(RuntimeState&, int64_t port, uint8_t value);
void write_port_word(RuntimeState&, int64_t port, uint16_t value);
uint8_t read_port_byte(RuntimeState&, int64_t port);
uint16_t read_port_word(RuntimeState&, int64_t port);

// The speaker's tone as the console's SOUND statement drives it: programs the
// timer and opens the gate through the same ports a program would use, so
// that port reads see the same state. Frequencies of 18 Hz or less are
// ignored.
void speaker_on(RuntimeState&, uint16_t frequency);
void speaker_off(RuntimeState&);

}
