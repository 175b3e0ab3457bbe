// Byte streams: the memory stream (a byte vector with a position) and the file
// stream (a file descriptor with a write-behind buffer that reaches the file
// before any read, seek, size query, close or destruction). Both are the
// objects of kinds 46 and 47 and the sources and targets of the string-list
// members.
#pragma once

#include "objects/object_model.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace basalt {

struct RuntimeState;

class Stream {
public:
    virtual ~Stream() = default;
    // Reads up to n bytes at the position and advances it; gives the count read.
    virtual size_t read(void* out, size_t n) = 0;
    // Writes n bytes at the position (extending the stream) and advances it.
    virtual void write(const void* in, size_t n) = 0;
    virtual int64_t size() = 0;
    virtual void set_size(int64_t size) = 0;
    int64_t position() const { return m_position; }
    // Positions beyond the end are allowed (a write there fills the gap with
    // zeros); negative ones are errors.
    void seek(int64_t position);

    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

protected:
    int64_t m_position = 0;
};

class MemoryStream : public Stream {
public:
    // A memory stream grows to at most `limit` bytes; beyond is a run-time
    // error rather than an exhausted memory.
    explicit MemoryStream(uint64_t limit = 0x7FFFFFFF) : m_limit(limit) {}

    size_t read(void* out, size_t n) override;
    void write(const void* in, size_t n) override;
    using Stream::write;
    int64_t size() override { return static_cast<int64_t>(m_bytes.size()); }
    void set_size(int64_t size) override;
    void clear();
    uint8_t* data() { return m_bytes.data(); }

private:
    void check_size(uint64_t size) const;

    std::vector<uint8_t> m_bytes;
    uint64_t m_limit;
};

// Open modes of file streams: the access in the low two bits, sharing flags
// above them (accepted; Linux has no mandatory sharing), create when the high
// byte is 0xFF.
inline constexpr uint32_t kModeCreate = 0xFF00;
inline constexpr uint32_t kModeRead = 0;
inline constexpr uint32_t kModeWrite = 1;
inline constexpr uint32_t kModeReadWrite = 2;

class FileStream : public Stream {
public:
    // Opens or creates the file; a failure is a run-time error naming the
    // path and the system's reason.
    FileStream(const std::string& path, uint32_t mode);
    ~FileStream() override;

    size_t read(void* out, size_t n) override;
    void write(const void* in, size_t n) override;
    using Stream::write;
    int64_t size() override;
    void set_size(int64_t size) override;
    // Writes what is pending; errors are run-time errors.
    void flush();
    int handle();

private:
    [[noreturn]] void fail(const char* what, int error) const;

    std::string m_path;
    int m_fd = -1;
    bool m_readable = false;
    bool m_writable = false;
    std::vector<uint8_t> m_pending; // written at m_pending_at, not yet in the file
    int64_t m_pending_at = 0;
};

// The objects of kinds 47 and 46.
struct MemoryStreamObject : ObjectInstance {
    explicit MemoryStreamObject(uint64_t limit) : ObjectInstance(KindMemoryStream), stream(limit) {}
    MemoryStream stream;
};

struct FileStreamObject : ObjectInstance {
    FileStreamObject(const std::string& path, uint32_t mode) : ObjectInstance(KindFileStream), stream(path, mode) {}
    FileStream stream;
};

// The stream of a kind 46 or 47 object; a closed file stream, or another kind,
// is a run-time error.
Stream& stream_object(RuntimeState&, uint8_t kind, int32_t index);

}
