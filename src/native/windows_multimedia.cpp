// winmm of the compatibility table, and kernel32's Beep: sounds and tones go
// to the audio layer.
#include "native/windows_functions.hpp"

#include "audio/audio.hpp"
#include "events/handler_entry.hpp"

#include <cstring>
#include <ctime>
#include <span>

namespace basalt::windows {

namespace {

constexpr Word kSoundMemory = 0x4;
constexpr Word kSoundAlias = 0x10000;
constexpr Word kSoundResource = 0x40004;
constexpr uint32_t kErrorInvalidParameter = 87;

RuntimeState* running_state()
{
    Interpreter* interpreter = active_interpreter();
    return interpreter ? &interpreter->state() : nullptr;
}

// A WAV image in memory: its length is in its RIFF header.
std::span<const uint8_t> memory_image(const char* sound)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(sound);
    if (std::memcmp(bytes, "RIFF", 4) != 0)
        return {};
    uint32_t riff_size;
    std::memcpy(&riff_size, bytes + 4, 4);
    return {bytes, static_cast<size_t>(riff_size) + 8};
}

Word play(const char* sound, Word flags)
{
    RuntimeState* state = running_state();
    if (!state)
        return kFalse;
    // No sound stops the one playing.
    if (!sound) {
        audio::stop_sound(*state);
        return kTrue;
    }
    const auto audio_flags = static_cast<uint32_t>(flags);
    if ((flags & kSoundResource) == kSoundResource)
        return kFalse; // sounds in modules of the original platform do not exist here
    if (flags & kSoundMemory)
        return audio::play_sound(*state, memory_image(sound), audio_flags) ? kTrue : kFalse;
    // System sound names (aliases) have no sounds here; a plain name is a file.
    if ((flags & kSoundAlias) && !(flags & static_cast<Word>(audio::kSoundFileName)))
        return kFalse;
    return audio::play_sound_file(*state, sound, audio_flags) ? kTrue : kFalse;
}

}

Word Beep(Word frequency, Word duration)
{
    // The range the original platform accepts.
    if (frequency < 37 || frequency > 32767) {
        set_last_error(kErrorInvalidParameter);
        return kFalse;
    }
    if (RuntimeState* state = running_state())
        audio::beep(*state, static_cast<double>(frequency), static_cast<uint32_t>(duration));
    return kTrue;
}

Word PlaySoundA(const char* sound, Word, Word flags) { return play(sound, flags); }

// The flags of the older call are the low flags of the newer one.
Word sndPlaySoundA(const char* sound, Word flags) { return play(sound, flags & 0xFFFF); }

Word timeGetTime()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

}
