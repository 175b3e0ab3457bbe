// shell32 and advapi32 of the compatibility table: opening a document with
// the desktop's handler, and the user's name.
#include "native/windows_functions.hpp"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace basalt::windows {

namespace {

// ShellExecute's results: above 32 is success; these are its error values.
constexpr Word kShellFileNotFound = 2;
constexpr Word kShellNoAssociation = 31;
constexpr Word kShellSuccess = 42;

bool same_word(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}

// "open" (or no operation) hands the file or address to xdg-open, without a
// shell, so that its text is only ever a name. Parameters for a program to
// run are not passed on; other operations (print, edit, explore, ...) have
// no handler here and answer as a Windows without an association does.
Word ShellExecuteA(Word, const char* operation, const char* file, const char*, const char*, Word)
{
    if (!file || !*file)
        return kShellFileNotFound;
    if (operation && *operation && !same_word(operation, "open"))
        return kShellNoAssociation;
    char program[] = "xdg-open";
    std::string target = file;
    char* arguments[] = {program, target.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return kShellNoAssociation;
    // xdg-open hands over and ends; its status says whether a handler took it.
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return kShellSuccess;
    return WIFEXITED(status) && WEXITSTATUS(status) == 2 ? kShellFileNotFound : kShellNoAssociation;
}

Word GetUserNameA(char* buffer, uint32_t* size)
{
    if (!size)
        return kFalse;
    std::string name;
    if (const passwd* entry = getpwuid(geteuid()))
        name = entry->pw_name;
    else if (const char* user = std::getenv("USER"))
        name = user;
    // The size counts the terminator, on the way in and on the way out.
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<uint32_t>(name.size() + 1);
        set_last_error(122); // ERROR_INSUFFICIENT_BUFFER
        return kFalse;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<uint32_t>(name.size() + 1);
    return kTrue;
}

}
