// The implementations behind the Windows compatibility table. Each takes the
// argument words of the call (numbers as 64-bit integers, strings and
// structures as addresses) and gives its result word. Internal to native/.
#pragma once

#include <cstdint>

namespace basalt::windows {

using Word = int64_t;

// The last-error code of the calling thread, as GetLastError gives it.
void set_last_error(uint32_t code);
// Sets the last error from errno and gives FALSE.
Word fail_from_errno();

inline constexpr Word kTrue = 1;
inline constexpr Word kFalse = 0;

// kernel32
Word GetTickCount();
Word GetTickCount64();
Word Sleep(Word milliseconds);
Word Beep(Word frequency, Word duration);
Word GetCurrentProcessId();
Word GetComputerNameA(char* buffer, uint32_t* size);
Word GetEnvironmentVariableA(const char* name, char* buffer, Word size);
Word SetEnvironmentVariableA(const char* name, const char* value);
Word GetCurrentDirectoryA(Word size, char* buffer);
Word SetCurrentDirectoryA(const char* path);
Word GetTempPathA(Word size, char* buffer);
Word GetWindowsDirectoryA(char* buffer, Word size);
Word CopyFileA(const char* source, const char* target, Word fail_if_exists);
Word MoveFileA(const char* source, const char* target);
Word DeleteFileA(const char* path);
Word CreateDirectoryA(const char* path, const void* security);
Word RemoveDirectoryA(const char* path);
Word GetFileAttributesA(const char* path);
Word lstrlenA(const char* text);
Word lstrcpyA(char* target, const char* source);
Word lstrcatA(char* target, const char* source);
Word GetLocalTime(uint16_t* system_time);
Word GetSystemTime(uint16_t* system_time);
Word QueryPerformanceCounter(int64_t* counter);
Word QueryPerformanceFrequency(int64_t* frequency);
Word GetLastError();

// user32
Word MessageBoxA(Word window, const char* text, const char* caption, Word style);
Word GetSystemMetrics(Word index);
Word GetAsyncKeyState(Word key);
Word GetKeyState(Word key);

// winmm
Word PlaySoundA(const char* sound, Word module, Word flags);
Word sndPlaySoundA(const char* sound, Word flags);
Word timeGetTime();

// shell32
Word ShellExecuteA(Word window, const char* operation, const char* file, const char* parameters,
                   const char* directory, Word show);

// advapi32
Word GetUserNameA(char* buffer, uint32_t* size);

}
