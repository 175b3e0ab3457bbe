/*
 * Implements the two stream kinds behind the stream members. One is an in-memory byte buffer
 * capped at a size limit. The other is a file stream over a POSIX descriptor that reads with pread
 * and gathers consecutive writes in a pending buffer sent out with pwrite. Both keep their own
 * position in m_position, so the descriptor's file offset plays no part. Each file operation that
 * reads data, the size or the descriptor flushes pending bytes first, so it sees earlier writes.
 * stream_object maps an entry's kind and index to its stream.
 */
#include "objects/streams.hpp"

#include "objects/object_tables.hpp"
#include "values/runtime_error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace basalt {

namespace {

// Pending writes beyond this size go to the file at once.
constexpr size_t kPendingLimit = 1 << 16;

}

void Stream::seek(int64_t position)
{
    // Only negative positions are rejected. A memory read past the end returns 0 bytes, and a
    // write there extends the buffer up to its end.
    if (position < 0) [[unlikely]]
        throw RuntimeError("stream position " + std::to_string(position) + " lies before the start of the stream");
    m_position = position;
}

size_t MemoryStream::read(void* out, size_t n)
{
    const int64_t available = static_cast<int64_t>(m_bytes.size()) - m_position;
    if (available <= 0 || n == 0)
        return 0;
    const size_t count = std::min(n, static_cast<size_t>(available));
    std::memcpy(out, m_bytes.data() + m_position, count);
    m_position += static_cast<int64_t>(count);
    return count;
}

void MemoryStream::check_size(uint64_t size) const
{
    if (size > m_limit) [[unlikely]]
        throw RuntimeError("a memory stream of " + std::to_string(size) + " bytes is larger than the most allowed (" +
                           std::to_string(m_limit) + ")");
}

void MemoryStream::write(const void* in, size_t n)
{
    if (n == 0)
        return;
    // The limit applies to the end the write would reach, checked before the buffer grows.
    check_size(static_cast<uint64_t>(m_position) + n);
    const size_t end = static_cast<size_t>(m_position) + n;
    if (end > m_bytes.size())
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_position, in, n);
    m_position = static_cast<int64_t>(end);
}

void MemoryStream::set_size(int64_t size)
{
    if (size < 0) [[unlikely]]
        throw RuntimeError("stream size " + std::to_string(size) + " is negative");
    check_size(static_cast<uint64_t>(size));
    m_bytes.resize(static_cast<size_t>(size));
    // A shrink pulls the position back to the new end.
    if (m_position > size)
        m_position = size;
}

void MemoryStream::clear()
{
    m_bytes.clear();
    // Releases the buffer's memory as well as its contents.
    m_bytes.shrink_to_fit();
    m_position = 0;
}

FileStream::FileStream(const std::string& path, uint32_t mode) : m_path(path)
{
    int flags;
    // The create mode in the high byte takes precedence over the access bits and truncates the
    // file. Otherwise the low two bits must name one of the three access modes.
    if ((mode & 0xFF00) == kModeCreate) {
        flags = O_RDWR | O_CREAT | O_TRUNC;
        m_readable = m_writable = true;
    } else {
        switch (mode & 3) {
        case kModeRead: flags = O_RDONLY; m_readable = true; break;
        case kModeWrite: flags = O_WRONLY; m_writable = true; break;
        case kModeReadWrite: flags = O_RDWR; m_readable = m_writable = true; break;
        default:
            throw RuntimeError("cannot open file \"" + path + "\": open mode " + std::to_string(mode) + " is not valid");
        }
    }
    // New files get 0666, reduced by the process umask.
    m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw RuntimeError(std::string((mode & 0xFF00) == kModeCreate ? "cannot create file \"" : "cannot open file \"") +
                           path + "\": " + std::strerror(errno));
}

FileStream::~FileStream()
{
    if (m_fd < 0)
        return;
    // Write errors are printed instead of thrown, because an exception leaving a destructor would
    // terminate the program.
    try {
        flush();
    } catch (const RuntimeError& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    ::close(m_fd);
}

void FileStream::fail(const char* what, int error) const
{
    throw RuntimeError(std::string(what) + " file \"" + m_path + "\": " + std::strerror(error));
}

void FileStream::flush()
{
    size_t done = 0;
    while (done < m_pending.size()) {
        // Loops over partial writes and retries on EINTR. On any other error the pending bytes are
        // dropped before throwing, so later flushes do not retry them.
        const ssize_t n = ::pwrite(m_fd, m_pending.data() + done, m_pending.size() - done,
                                   static_cast<off_t>(m_pending_at + static_cast<int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            m_pending.clear();
            fail("cannot write to", error);
        }
        done += static_cast<size_t>(n);
    }
    m_pending.clear();
}

size_t FileStream::read(void* out, size_t n)
{
    if (!m_readable) [[unlikely]]
        throw RuntimeError("cannot read from file \"" + m_path + "\": the stream was opened for writing only");
    flush();
    size_t done = 0;
    // Stops at end of file (a read of 0). The position advances by the bytes actually read.
    while (done < n) {
        const ssize_t got = ::pread(m_fd, static_cast<uint8_t*>(out) + done, n - done,
                                    static_cast<off_t>(m_position + static_cast<int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read from", errno);
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    m_position += static_cast<int64_t>(done);
    return done;
}

void FileStream::write(const void* in, size_t n)
{
    if (!m_writable) [[unlikely]]
        throw RuntimeError("cannot write to file \"" + m_path + "\": the stream was opened for reading only");
    if (n == 0)
        return;
    // Pending bytes are kept contiguous. For example, with 10 bytes pending from 100, a write at
    // 110 appends, but a write after a seek to 50 flushes them first.
    if (!m_pending.empty() && m_pending_at + static_cast<int64_t>(m_pending.size()) != m_position)
        flush();
    if (m_pending.empty())
        m_pending_at = m_position;
    const auto* bytes = static_cast<const uint8_t*>(in);
    m_pending.insert(m_pending.end(), bytes, bytes + n);
    m_position += static_cast<int64_t>(n);
    if (m_pending.size() >= kPendingLimit)
        flush();
}

int64_t FileStream::size()
{
    flush();
    struct stat info;
    if (::fstat(m_fd, &info) != 0)
        fail("cannot read the size of", errno);
    return static_cast<int64_t>(info.st_size);
}

void FileStream::set_size(int64_t size)
{
    flush();
    if (size < 0) [[unlikely]]
        throw RuntimeError("stream size " + std::to_string(size) + " is negative");
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        fail("cannot change the size of", errno);
    if (m_position > size)
        m_position = size;
}

int FileStream::handle()
{
    flush();
    return m_fd;
}

Stream& stream_object(RuntimeState& state, uint8_t kind, int32_t index)
{
    if (kind == KindMemoryStream)
        return lookup<MemoryStreamObject>(state, kind, index).stream;
    if (kind == KindFileStream) {
        auto& slot = record_slot(state, kind, index);
        // An entry with no stream, never opened or closed by Close, throws here.
        if (!slot) [[unlikely]]
            throw RuntimeError("file stream " + std::to_string(index) + " is not open");
        return static_cast<FileStreamObject&>(*slot).stream;
    }
    throw RuntimeError(describe_object(kind, index) + " is not a stream");
}

}
