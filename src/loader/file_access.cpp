/*
 * Wraps POSIX calls for whole-file reads and writes, path tests, working-folder and link lookups,
 * and recursive copying, creation and removal. Descriptor closes each opened file on every exit
 * while keeping errno. The read, write and test functions report failure as nullopt, false or an
 * empty string, with errno set where the call set it; the copy, create and remove functions return
 * an errno value and stop at the first failure.
 */
#include "loader/file_access.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

namespace basalt {

namespace {

// Closes a descriptor on every way out, keeping errno.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0) {
            // close can change errno, so restoring it keeps an earlier failure's cause readable by
            // a caller after this destructor has run.
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
};

bool write_all(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was written; an
        // interrupted call retries.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// The names in a folder other than "." and ".."; false when it cannot be read.
bool folder_entries(const std::string& path, std::vector<std::string>& names)
{
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(path.c_str()));
    if (!folder)
        return false;
    // readdir returns null both at the end and on error, so errno is cleared first and checked
    // after the loop.
    errno = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return errno == 0;
}

}

std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path, FileKinds kinds)
{
    // Not blocking in the open: a pipe without a writer would wait there.
    const int wait = kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0;
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | wait));
    if (file.fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return std::nullopt;
    if (S_ISDIR(status.st_mode) || (kinds == FileKinds::RegularOnly && !S_ISREG(status.st_mode))) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    if (S_ISREG(status.st_mode))
        bytes.reserve(static_cast<size_t>(status.st_size));
    // The loop reads until read returns 0 rather than trusting st_size, so a pipe or a file whose
    // size changed is still read whole.
    uint8_t block[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.insert(bytes.end(), block, block + got);
    }
}

bool write_whole_file(const std::string& path, const void* data, size_t size)
{
    const Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return file.fd >= 0 && write_all(file.fd, static_cast<const uint8_t*>(data), size);
}

bool is_regular_file(const char* path)
{
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool path_exists(const char* path)
{
    struct stat status {};
    return ::stat(path, &status) == 0;
}

std::string current_folder()
{
    std::string path(PATH_MAX, '\0');
    for (;;) {
        // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles from
        // PATH_MAX; the text is cut at its NUL.
        if (::getcwd(path.data(), path.size())) {
            path.resize(path.find('\0'));
            return path;
        }
        if (errno != ERANGE)
            return {};
        path.resize(path.size() * 2);
    }
}

std::string link_target(const char* path)
{
    std::string target(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path, target.data(), target.size());
        if (length < 0)
            return {};
        // readlink neither adds a NUL nor reports truncation, so a length equal to the buffer may
        // be cut off: with a 4096-byte buffer, a result of 4096 retries with 8192.
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

std::string parent_folder(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // For "a/b/c" the slash at 3 gives "a/b"; for "/a" the slash at 0 keeps "/" rather than an
    // empty path.
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

int copy_regular_file(const char* from, const char* to, Existing existing)
{
    const Descriptor source(::open(from, O_RDONLY | O_CLOEXEC));
    if (source.fd < 0)
        return errno;
    struct stat status {};
    if (::fstat(source.fd, &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    // Keep opens with O_EXCL, so an existing target fails with EEXIST; masking with 07777 drops
    // the file-type bits.
    const int replace = existing == Existing::Replace ? O_TRUNC : O_EXCL;
    const Descriptor target(::open(to, O_WRONLY | O_CREAT | O_CLOEXEC | replace, status.st_mode & 07777));
    if (target.fd < 0)
        return errno;
    uint8_t block[65536];
    for (;;) {
        const ssize_t got = ::read(source.fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        if (!write_all(target.fd, block, static_cast<size_t>(got)))
            return errno;
    }
    // A replaced file keeps the source's permission bits too.
    if (::fchmod(target.fd, status.st_mode & 07777) != 0)
        return errno;
    return 0;
}

int create_folders(const std::string& path)
{
    // The search starts at index 1 so a leading '/' yields no empty prefix; for "/a/b" it makes
    // "/a", then "/a/b". EEXIST is tolerated, so the final stat checks the path is a folder, not a
    // file.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (at == std::string::npos)
            break;
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

int copy_tree(const std::string& from, const std::string& to)
{
    struct stat status {};
    if (::stat(from.c_str(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return copy_regular_file(from.c_str(), to.c_str(), Existing::Keep);
    // mkdir fails if the target exists, so a folder copy never merges into an existing one; a
    // failure partway leaves what was copied.
    if (::mkdir(to.c_str(), status.st_mode & 07777) != 0)
        return errno;
    std::vector<std::string> names;
    if (!folder_entries(from, names))
        return errno;
    for (const std::string& name : names)
        if (const int failed = copy_tree(from + "/" + name, to + "/" + name))
            return failed;
    return 0;
}

int remove_tree(const std::string& path)
{
    struct stat status {};
    // lstat keeps a link to a folder from being followed, so the link itself is unlinked; entries
    // go first because rmdir needs an empty folder.
    if (::lstat(path.c_str(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode)) {
        std::vector<std::string> names;
        if (!folder_entries(path, names))
            return errno;
        for (const std::string& name : names)
            if (const int failed = remove_tree(path + "/" + name))
                return failed;
        return ::rmdir(path.c_str()) == 0 ? 0 : errno;
    }
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}
