/*
 * Finds a program's payload from the four-byte length at the very end of a file. It decides the
 * mode from the eight bytes just before the payload or, failing that, from a Windows executable's
 * subsystem field. load_payload then walks the chunks in a fixed order: subroutine chunks, then
 * resource chunks, then a final block with the DATA area, after which the main code begins.
 */
#include "loader/payload.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace basalt {

namespace {

// Any tag byte other than these ends the runs of chunks, and it is consumed before the final
// block's length is read.
constexpr uint8_t kCodeChunkTag = 10;
constexpr uint8_t kResourceChunkTag = 18;

uint32_t read_le32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A program file read with positioned reads: a run reads only its trailer and
// payload, and the C++ file streams would set up the whole locale machinery
// at every start for those few reads.
class ProgramFileReader {
public:
    explicit ProgramFileReader(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status {};
        if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || S_ISDIR(status.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_size = m_fd >= 0 ? static_cast<uint64_t>(status.st_size) : 0;
    }
    ~ProgramFileReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProgramFileReader(const ProgramFileReader&) = delete;
    ProgramFileReader& operator=(const ProgramFileReader&) = delete;

    bool is_open() const { return m_fd >= 0; }
    uint64_t size() const { return m_size; }

    // Reads exactly `count` bytes at `offset`; false when they cannot be read.
    bool read_at(uint64_t offset, void* out, size_t count) const
    {
        auto* to = static_cast<char*>(out);
        while (count > 0) {
            // pread may return fewer bytes than asked for. The loop carries on from where it
            // stopped, retries after a signal interruption, and fails on an error or at end of
            // file (a return of 0).
            const ssize_t got = ::pread(m_fd, to, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            to += got;
            offset += static_cast<uint64_t>(got);
            count -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_size = 0;
};

// A Windows executable says in its PE optional header whether it is a console
// (3) or a windowed (2) program.
std::optional<ProgramMode> pe_subsystem(const ProgramFileReader& file, uint64_t file_size)
{
    uint8_t dos[64];
    // A file too short for the DOS header, or without the MZ signature, is not treated as a
    // Windows executable, so no mode is derived from it.
    if (file_size < sizeof dos || !file.read_at(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    const uint32_t pe_offset = read_le32(dos + 0x3C);
    // The 4 signature bytes and the 20-byte file header make 24. The optional header follows, read
    // up to its two-byte subsystem field at offset 68.
    uint8_t header[24 + 70];
    if (static_cast<uint64_t>(pe_offset) + sizeof header > file_size)
        return std::nullopt;
    if (!file.read_at(pe_offset, header, sizeof header) || std::memcmp(header, "PE\0\0", 4) != 0)
        return std::nullopt;
    const uint16_t subsystem = static_cast<uint16_t>(header[24 + 68] | header[24 + 69] << 8);
    if (subsystem == 2)
        return ProgramMode::Windowed;
    if (subsystem == 3)
        return ProgramMode::Console;
    return std::nullopt;
}

}

std::optional<ProgramFile> read_program_file(const std::string& path)
{
    const ProgramFileReader file(path);
    if (!file.is_open())
        throw PayloadError("cannot open program file '" + path + "'");
    const uint64_t file_size = file.size();
    if (file_size < 4)
        throw PayloadError("'" + path + "' is too short to hold a program (" + std::to_string(file_size) +
                           " bytes)");
    uint8_t trailer[4];
    if (!file.read_at(file_size - 4, trailer, 4))
        throw PayloadError("cannot read the program from '" + path + "'");
    const uint32_t length = read_le32(trailer);
    if (length == 0)
        return std::nullopt;
    if (length > file_size - 4)
        throw PayloadError("'" + path + "' is not a valid program: its trailer gives a payload of " +
                           std::to_string(length) + " bytes but only " + std::to_string(file_size - 4) +
                           " bytes precede it");
    ProgramFile program;
    // A 1000-byte file with a trailer of 200 has its payload at 796…995, and any marker at
    // 788…795.
    const uint64_t start = file_size - 4 - length;
    program.payload.resize(length);
    if (!file.read_at(start, program.payload.data(), length))
        throw PayloadError("cannot read the program from '" + path + "'");

    // A windowed marker selects Windowed and a console marker keeps the default, Console. Any
    // other eight bytes fall back to the PE subsystem. A failed read keeps Console.
    if (start >= sizeof kModeMarkerConsole) {
        char marker[8];
        if (file.read_at(start - sizeof marker, marker, sizeof marker)) {
            if (std::memcmp(marker, kModeMarkerWindowed, sizeof marker) == 0)
                program.mode = ProgramMode::Windowed;
            else if (std::memcmp(marker, kModeMarkerConsole, sizeof marker) != 0)
                if (auto mode = pe_subsystem(file, file_size))
                    program.mode = *mode;
        }
    }
    return program;
}

size_t load_payload(RuntimeState& state, std::vector<uint8_t> payload)
{
    state.code = CodeStream(std::move(payload));
    CodeStream& code = state.code;
    code.seek(0);
    // Reads past the end raise PayloadError from the stream itself; chunk
    // lengths that seek past the end are caught here.
    auto skip = [&](uint64_t count, const char* what) {
        // The check compares against the bytes that remain rather than position + count, so a
        // 32-bit length near its maximum cannot wrap around it.
        if (count > code.size() - code.position())
            throw PayloadError(std::string("truncated ") + what + " at position " + std::to_string(code.position()) +
                               ": its length runs " + std::to_string(count - (code.size() - code.position())) +
                               " bytes past the end of the program");
        code.seek(code.position() + count);
    };

    uint8_t tag = code.read_u8();
    while (tag == kCodeChunkTag) {
        const uint32_t length = code.read_u32();
        // A subroutine chunk's length counts its own four-byte field. A length of 10 is followed
        // by 6 more bytes before the next tag.
        if (length < 4)
            throw PayloadError("subroutine chunk at position " + std::to_string(code.position() - 4) +
                               " has a length of " + std::to_string(length) + ", less than its length field");
        skip(length - 4, "subroutine chunk");
        tag = code.read_u8();
    }
    state.resource_count = 0;
    while (tag == kResourceChunkTag) {
        if (state.resource_count == kMaxResources)
            throw PayloadError("the program holds more than 201 embedded resources");
        // Each entry records where the chunk's length field sits, so the resource's bytes start
        // four bytes after it.
        state.resource_table[static_cast<size_t>(state.resource_count++)] = static_cast<uint32_t>(code.position());
        const uint32_t length = code.read_u32();
        // Unlike the other chunks, a resource's length leaves out its own field.
        skip(length, "resource chunk");
        tag = code.read_u8();
    }
    // This length also counts its own field. The DATA area lies between that field and data_end,
    // which is where the main code starts and the position returned.
    const uint32_t length = code.read_u32();
    state.data_start = state.data_pointer = static_cast<uint32_t>(code.position());
    if (length < 4)
        throw PayloadError("final block has a length of " + std::to_string(length) + ", less than its length field");
    skip(length - 4, "DATA area");
    state.data_end = static_cast<uint32_t>(code.position());
    return code.position();
}

}
