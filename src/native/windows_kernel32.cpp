// kernel32 of the compatibility table: time, the process, the environment,
// files and directories, ANSI strings, and the last-error code.
#include "native/windows_functions.hpp"

#include "events/handler_entry.hpp"
#include "loader/file_access.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace basalt::windows {

namespace {

// Per thread, as on Windows. It starts at 0, and no function in this file clears it on success, so
// GetLastError keeps giving the last failure.
thread_local uint32_t t_last_error = 0;

// Windows error codes.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorBufferOverflow = 111;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorEnvvarNotFound = 203;
constexpr uint32_t kErrorGenFailure = 31;

// GetFileAttributesA ORs the first three bits together; Normal is given only when none of them is
// set, and the all-ones value is its failure result.
constexpr uint32_t kFileAttributeReadOnly = 0x1;
constexpr uint32_t kFileAttributeHidden = 0x2;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// EEXIST maps to 183 (already exists); 80 (file exists) is set only by CopyFileA itself. Any errno
// not listed gives 31, the general failure.
uint32_t error_from_errno(int error)
{
    switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kErrorAccessDenied;
    case EEXIST: return kErrorAlreadyExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EINVAL: return kErrorInvalidParameter;
    default: return kErrorGenFailure;
    }
}

uint64_t milliseconds_since_boot()
{
    timespec now{};
    // CLOCK_BOOTTIME also counts time spent suspended.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // 3 s and 250,000,000 ns give 3250 ms.
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// The Windows rule for functions that fill a buffer of `size` bytes: the text
// and its terminator when they fit, giving the length without the terminator;
// otherwise the size needed, terminator included, and nothing written.
Word fill_buffer(const std::string& text, char* buffer, Word size)
{
    // For the text "/tmp/", needed is 6: a size of 6 writes 6 bytes and gives 5, while a size of 5
    // or a null buffer writes nothing and gives 6, so a caller can ask for the size first.
    const auto needed = static_cast<Word>(text.size()) + 1;
    if (!buffer || size < needed)
        return needed;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<Word>(text.size());
}

// SYSTEMTIME: eight 16-bit fields.
void fill_system_time(uint16_t* fields, const std::tm& parts, long milliseconds)
{
    // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME holds the full year and months
    // from 1; both count the weekday from 0 for Sunday.
    fields[0] = static_cast<uint16_t>(parts.tm_year + 1900);
    fields[1] = static_cast<uint16_t>(parts.tm_mon + 1);
    fields[2] = static_cast<uint16_t>(parts.tm_wday);
    fields[3] = static_cast<uint16_t>(parts.tm_mday);
    fields[4] = static_cast<uint16_t>(parts.tm_hour);
    fields[5] = static_cast<uint16_t>(parts.tm_min);
    fields[6] = static_cast<uint16_t>(parts.tm_sec);
    fields[7] = static_cast<uint16_t>(milliseconds);
}

// The Windows functions return nothing, so the result is always 0, and a null structure leaves
// everything untouched.
Word system_time(uint16_t* fields, bool local)
{
    if (!fields)
        return 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    if (local)
        localtime_r(&now.tv_sec, &parts);
    else
        gmtime_r(&now.tv_sec, &parts);
    fill_system_time(fields, parts, now.tv_nsec / 1000000);
    return 0;
}

}

void set_last_error(uint32_t code) { t_last_error = code; }

Word fail_from_errno()
{
    // errno is read here, so the call must come right after the failing system call, before
    // anything else can change errno.
    set_last_error(error_from_errno(errno));
    return kFalse;
}

Word GetLastError() { return t_last_error; }

// DWORD: the low 32 bits, which the caller reads as a signed number, as it
// would on the original platform (the count wraps after 49.7 days).
Word GetTickCount() { return static_cast<uint32_t>(milliseconds_since_boot()); }

Word GetTickCount64() { return static_cast<Word>(milliseconds_since_boot()); }

Word Sleep(Word milliseconds)
{
    // The argument is cut to a 32-bit DWORD, so -1 becomes 0xFFFFFFFF and takes the INFINITE case.
    const auto wait = static_cast<uint32_t>(milliseconds);
    // INFINITE would never return; a program that asks for it waits a day.
    std::this_thread::sleep_for(std::chrono::milliseconds(wait == 0xFFFFFFFF ? 86400000u : wait));
    return 0;
}

Word GetCurrentProcessId() { return getpid(); }

Word GetComputerNameA(char* buffer, uint32_t* size)
{
    if (!size) {
        set_last_error(kErrorInvalidParameter);
        return kFalse;
    }
    // The buffer is zeroed and one byte short of its size is passed, so the name stays terminated
    // even when it is truncated.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // The NetBIOS form: the first label of the host name, in capitals.
    std::string name(host, std::strcspn(host, "."));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A host named alpha.lan gives ALPHA, which needs 6 bytes; a smaller size is set to 6 with the
    // overflow error, while success sets it to 5, without the terminator.
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<uint32_t>(name.size() + 1);
        set_last_error(kErrorBufferOverflow);
        return kFalse;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<uint32_t>(name.size());
    return kTrue;
}

Word GetEnvironmentVariableA(const char* name, char* buffer, Word size)
{
    // A null name is treated as a missing variable.
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value) {
        set_last_error(kErrorEnvvarNotFound);
        return 0;
    }
    return fill_buffer(value, buffer, static_cast<uint32_t>(size));
}

Word SetEnvironmentVariableA(const char* name, const char* value)
{
    // An empty name or one containing '=' is rejected before setenv is called.
    if (!name || !*name || std::strchr(name, '=')) {
        set_last_error(kErrorInvalidParameter);
        return kFalse;
    }
    // A null value deletes the variable.
    const int result = value ? setenv(name, value, 1) : unsetenv(name);
    return result == 0 ? kTrue : fail_from_errno();
}

Word GetCurrentDirectoryA(Word size, char* buffer)
{
    const std::string path = current_folder();
    // An empty path counts as failure, and the error code comes from errno as it stands at that
    // point.
    if (path.empty()) {
        set_last_error(error_from_errno(errno));
        return 0;
    }
    return fill_buffer(path, buffer, static_cast<uint32_t>(size));
}

Word SetCurrentDirectoryA(const char* path)
{
    if (!path)
        return kFalse;
    return chdir(path) == 0 ? kTrue : fail_from_errno();
}

Word GetTempPathA(Word size, char* buffer)
{
    std::string path = "/tmp";
    // TMPDIR is used only when it is set and not empty.
    if (const char* folder = std::getenv("TMPDIR"); folder && *folder)
        path = folder;
    // The Windows form ends in the separator.
    if (path.back() != '/')
        path += '/';
    return fill_buffer(path, buffer, static_cast<uint32_t>(size));
}

// The Windows folder: BASALT_WINDOWS_DIR, else basalt/windows under the
// user's data folder, created on first use so that programs can keep their
// settings files there as they did.
Word GetWindowsDirectoryA(char* buffer, Word size)
{
    std::string folder;
    if (const char* setting = std::getenv("BASALT_WINDOWS_DIR"); setting && *setting) {
        folder = setting;
    } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folder = std::string(data) + "/basalt/windows";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::string(home) + "/.local/share/basalt/windows";
    } else {
        folder = "/tmp/basalt-windows";
    }
    create_folders(folder);
    // Trailing slashes are dropped, but the root "/" keeps its one.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return fill_buffer(folder, buffer, static_cast<uint32_t>(size));
}

Word CopyFileA(const char* source, const char* target, Word fail_if_exists)
{
    if (!source || !target)
        return kFalse;
    // A directory or a missing source is reported as file not found.
    if (!is_regular_file(source)) {
        set_last_error(kErrorFileNotFound);
        return kFalse;
    }
    // Any nonzero fail_if_exists refuses an existing target with code 80; otherwise the target is
    // replaced.
    if (fail_if_exists && path_exists(target)) {
        set_last_error(kErrorFileExists);
        return kFalse;
    }
    // copy_regular_file gives an errno value, 0 on success.
    if (const int failed = copy_regular_file(source, target, Existing::Replace)) {
        set_last_error(error_from_errno(failed));
        return kFalse;
    }
    return kTrue;
}

Word MoveFileA(const char* source, const char* target)
{
    if (!source || !target)
        return kFalse;
    // The move never replaces an existing file.
    if (path_exists(target)) {
        set_last_error(kErrorAlreadyExists);
        return kFalse;
    }
    if (std::rename(source, target) == 0)
        return kTrue;
    // Only EXDEV, a move across file systems, goes on to a copy followed by a removal; any other
    // rename failure ends here.
    if (errno != EXDEV)
        return fail_from_errno();
    int failed = copy_tree(source, target);
    if (!failed)
        failed = remove_tree(source);
    // If the removal fails the copy stays at the target, and the source is left as the removal
    // left it.
    if (failed) {
        set_last_error(error_from_errno(failed));
        return kFalse;
    }
    return kTrue;
}

Word DeleteFileA(const char* path)
{
    if (!path)
        return kFalse;
    struct stat info {};
    // A directory is refused with access denied instead of being passed to unlink.
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        set_last_error(kErrorAccessDenied);
        return kFalse;
    }
    return unlink(path) == 0 ? kTrue : fail_from_errno();
}

Word CreateDirectoryA(const char* path, const void*)
{
    if (!path)
        return kFalse;
    // The security argument is ignored; the mode 0777 is reduced by the process umask.
    return mkdir(path, 0777) == 0 ? kTrue : fail_from_errno();
}

Word RemoveDirectoryA(const char* path)
{
    if (!path)
        return kFalse;
    return rmdir(path) == 0 ? kTrue : fail_from_errno();
}

Word GetFileAttributesA(const char* path)
{
    struct stat info {};
    if (!path || stat(path, &info) != 0) {
        // A null path gives invalid parameter, and a failed stat gives its errno mapping.
        set_last_error(path ? error_from_errno(errno) : kErrorInvalidParameter);
        return kInvalidFileAttributes;
    }
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= kFileAttributeDirectory;
    // Read-only means the calling process may not write the path, as access reports it, not what
    // the mode bits say.
    if (access(path, W_OK) != 0)
        attributes |= kFileAttributeReadOnly;
    const char* slash = std::strrchr(path, '/');
    const char* file = slash ? slash + 1 : path;
    // A name starting with a dot counts as hidden, except "." and "..": "dir/.config" is hidden,
    // "dir/." is not.
    if (file[0] == '.' && std::strcmp(file, ".") != 0 && std::strcmp(file, "..") != 0)
        attributes |= kFileAttributeHidden;
    // A writable, visible regular file sets no bit and so gives Normal, 0x80.
    return attributes ? attributes : kFileAttributeNormal;
}

Word lstrlenA(const char* text) { return text ? static_cast<Word>(std::strlen(text)) : 0; }

Word lstrcpyA(char* target, const char* source)
{
    if (!target || !source)
        return 0;
    // memmove allows overlapping strings; no size is passed, so the target must already have room
    // for the source and its terminator. The result is the target pointer as a word.
    std::memmove(target, source, std::strlen(source) + 1);
    return reinterpret_cast<Word>(target);
}

Word lstrcatA(char* target, const char* source)
{
    if (!target || !source)
        return 0;
    // The source is written over the target's terminator, so the target must have room for both
    // strings.
    std::memmove(target + std::strlen(target), source, std::strlen(source) + 1);
    return reinterpret_cast<Word>(target);
}

Word GetLocalTime(uint16_t* fields) { return system_time(fields, true); }
Word GetSystemTime(uint16_t* fields) { return system_time(fields, false); }

// The counter counts nanoseconds of the monotonic clock.
Word QueryPerformanceCounter(int64_t* counter)
{
    if (!counter)
        return kFalse;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    *counter = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return kTrue;
}

Word QueryPerformanceFrequency(int64_t* frequency)
{
    if (!frequency)
        return kFalse;
    *frequency = 1000000000;
    return kTrue;
}

}
