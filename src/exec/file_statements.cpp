// Statements over files and directories. Changing directory reports failure as
// an I/O error; making and removing directories, deleting and renaming files
// ignore it. Paths end at their first zero byte.
#include "exec/statement_handlers.hpp"
#include "loader/file_access.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace basalt {

namespace {

const char* path_of(const std::string& text) { return text.c_str(); }

[[noreturn]] void raise_directory_error(const std::string& path)
{
    throw RuntimeError("I/O error: cannot change the current directory to '" + std::string(path_of(path)) +
                       "': " + std::strerror(errno));
}

std::string evaluate_path(Interpreter& interpreter)
{
    interpreter.evaluate_last();
    return interpreter.state().last_string;
}

bool sandboxed(Interpreter& interpreter) { return interpreter.state().sandboxed; }

// Renames without replacing an existing destination, as a move of a file
// does; across file systems a regular file is copied and the original deleted.
void move_path(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace form: check, then rename.
        struct stat existing;
        if (::lstat(to, &existing) == 0)
            return;
        if (::rename(from, to) == 0)
            return;
    }
    if (errno != EXDEV)
        return;
    if (is_regular_file(from) && copy_regular_file(from, to, Existing::Keep) == 0)
        ::unlink(from);
}

}

bool change_directory(Interpreter& interpreter)
{
    const std::string path = evaluate_path(interpreter);
    if (sandboxed(interpreter))
        return false;
    if (::chdir(path_of(path)) != 0)
        raise_directory_error(path);
    return false;
}

// Drives do not exist here: a text naming a directory makes it current, any
// other text (a drive such as "D:") changes nothing.
bool change_drive(Interpreter& interpreter)
{
    const std::string path = evaluate_path(interpreter);
    if (sandboxed(interpreter))
        return false;
    struct stat info;
    if (::stat(path_of(path), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (::chdir(path_of(path)) != 0)
        raise_directory_error(path);
    return false;
}

bool make_directory(Interpreter& interpreter)
{
    const std::string path = evaluate_path(interpreter);
    if (!sandboxed(interpreter))
        ::mkdir(path_of(path), 0777);
    return false;
}

bool remove_directory(Interpreter& interpreter)
{
    const std::string path = evaluate_path(interpreter);
    if (!sandboxed(interpreter))
        ::rmdir(path_of(path));
    return false;
}

bool delete_file(Interpreter& interpreter)
{
    const std::string path = evaluate_path(interpreter);
    if (!sandboxed(interpreter))
        ::unlink(path_of(path));
    return false;
}

bool rename_file(Interpreter& interpreter)
{
    const std::string from = evaluate_path(interpreter);
    const std::string to = evaluate_path(interpreter);
    if (!sandboxed(interpreter))
        move_path(path_of(from), path_of(to));
    return false;
}

}
