// The sound statements: playing a WAV file or an embedded WAV resource, the
// console's SOUND tone, and the byte and word writes to I/O ports (of which
// only the PC speaker's exist). The sound itself is the audio module's.
#include "audio/audio.hpp"
#include "console/console.hpp"
#include "exec/statement_handlers.hpp"
#include "values/numeric.hpp"

#include <chrono>
#include <span>
#include <string>
#include <thread>

namespace basalt {

namespace {

[[noreturn]] void missing_resource(uint16_t number, int32_t count)
{
    throw RuntimeError("embedded sound " + std::to_string(number) + " does not exist (the program holds " +
                       std::to_string(count) + " resources)");
}

// The data bytes of embedded resource `number`: a u32 length at its table
// position, then the bytes.
std::span<const uint8_t> resource_bytes(const RuntimeState& state, uint16_t number)
{
    if (number >= state.resource_count) [[unlikely]]
        missing_resource(number, state.resource_count);
    const CodeStream& code = state.code;
    const size_t position = state.resource_table[number];
    if (position + 4 > code.size()) [[unlikely]]
        missing_resource(number, state.resource_count);
    const uint8_t* at = code.data() + position;
    const uint32_t length =
        static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
    if (length > code.size() - position - 4) [[unlikely]]
        missing_resource(number, state.resource_count);
    return {at + 4, length};
}

// A synchronous sound holds the program until it has played: the screen is
// brought up to date first.
void flush_before_waiting(RuntimeState& state, uint32_t flags)
{
    if (!(flags & audio::kSoundAsync))
        console_flush(state);
}

}

bool play_wav_file(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    interpreter.evaluate_last();
    const std::string name = state.last_string;
    const uint32_t flags = static_cast<uint32_t>(trunc32(interpreter.evaluate_number())) | audio::kSoundFileName;
    // Without a name the call stops the sound that is playing.
    if (name.empty()) {
        audio::stop_sound(state);
    } else {
        flush_before_waiting(state, flags);
        audio::play_sound_file(state, name, flags);
    }
    return false;
}

bool play_wav_resource(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    const uint16_t number = interpreter.code().read_u16();
    const std::span<const uint8_t> sound = resource_bytes(state, number);
    const uint32_t flags =
        (static_cast<uint32_t>(trunc32(interpreter.evaluate_number())) | audio::kSoundMemory) & 0xFFFF;
    flush_before_waiting(state, flags);
    audio::play_sound(state, sound, flags);
    return false;
}

bool sound_tone(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    const uint16_t frequency = static_cast<uint16_t>(trunc32(interpreter.evaluate_number()));
    // The duration counts ticks of the system clock, 18 to the second.
    const int32_t milliseconds = trunc32(interpreter.evaluate_number() * (1.0 / 18) * 1000);
    audio::speaker_on(state, frequency);
    // The screen is up to date before the program waits.
    console_flush(state);
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    audio::speaker_off(state);
    return false;
}

bool port_out_word(Interpreter& interpreter)
{
    const int32_t port = trunc32(interpreter.evaluate_number());
    const int32_t value = trunc32(interpreter.evaluate_number());
    audio::write_port_word(interpreter.state(), port, static_cast<uint16_t>(value));
    return false;
}

bool port_out_byte(Interpreter& interpreter)
{
    const int32_t port = trunc32(interpreter.evaluate_number());
    const int32_t value = trunc32(interpreter.evaluate_number());
    audio::write_port_byte(interpreter.state(), port, static_cast<uint8_t>(value));
    return false;
}

}
