// winmm of the compatibility table, and kernel32's Beep: sounds and tones go
// to the audio layer.
#include "native/windows_functions.hpp"

#include "events/handler_entry.hpp"

#include <chrono>
#include <ctime>
#include <thread>

namespace basalt::windows {

Word Beep(Word, Word duration)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<uint32_t>(duration)));
    return kTrue;
}

Word PlaySoundA(const char*, Word, Word) { return kFalse; }

Word sndPlaySoundA(const char*, Word) { return kFalse; }

Word timeGetTime()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

}
