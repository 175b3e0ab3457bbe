#include "loader/payload.hpp"

#include <cstring>
#include <fstream>

namespace basalt {

namespace {

constexpr uint8_t kCodeChunkTag = 10;
constexpr uint8_t kResourceChunkTag = 18;

uint32_t read_le32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A Windows executable says in its PE optional header whether it is a console
// (3) or a windowed (2) program.
std::optional<ProgramMode> pe_subsystem(std::ifstream& file, uint64_t file_size)
{
    uint8_t dos[64];
    file.seekg(0);
    if (file_size < sizeof dos || !file.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' ||
        dos[1] != 'Z')
        return std::nullopt;
    const uint32_t pe_offset = read_le32(dos + 0x3C);
    uint8_t header[24 + 70];
    if (static_cast<uint64_t>(pe_offset) + sizeof header > file_size)
        return std::nullopt;
    file.seekg(pe_offset);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, "PE\0\0", 4) != 0)
        return std::nullopt;
    const uint16_t subsystem = static_cast<uint16_t>(header[24 + 68] | header[24 + 69] << 8);
    if (subsystem == 2)
        return ProgramMode::Windowed;
    if (subsystem == 3)
        return ProgramMode::Console;
    return std::nullopt;
}

}

std::optional<ProgramFile> read_program_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PayloadError("cannot open program file '" + path.string() + "'");
    file.seekg(0, std::ios::end);
    const uint64_t file_size = static_cast<uint64_t>(file.tellg());
    if (file_size < 4)
        throw PayloadError("'" + path.string() + "' is too short to hold a program (" + std::to_string(file_size) +
                           " bytes)");
    uint8_t trailer[4];
    file.seekg(static_cast<std::streamoff>(file_size - 4));
    file.read(reinterpret_cast<char*>(trailer), 4);
    const uint32_t length = read_le32(trailer);
    if (length == 0)
        return std::nullopt;
    if (length > file_size - 4)
        throw PayloadError("'" + path.string() + "' is not a valid program: its trailer gives a payload of " +
                           std::to_string(length) + " bytes but only " + std::to_string(file_size - 4) +
                           " bytes precede it");
    ProgramFile program;
    const uint64_t start = file_size - 4 - length;
    program.payload.resize(length);
    file.seekg(static_cast<std::streamoff>(start));
    if (!file.read(reinterpret_cast<char*>(program.payload.data()), length))
        throw PayloadError("cannot read the program from '" + path.string() + "'");

    if (start >= sizeof kModeMarkerConsole) {
        char marker[8];
        file.seekg(static_cast<std::streamoff>(start - sizeof marker));
        if (file.read(marker, sizeof marker)) {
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
        if (count > code.size() - code.position())
            throw PayloadError(std::string("truncated ") + what + " at position " + std::to_string(code.position()) +
                               ": its length runs " + std::to_string(count - (code.size() - code.position())) +
                               " bytes past the end of the program");
        code.seek(code.position() + count);
    };

    uint8_t tag = code.read_u8();
    while (tag == kCodeChunkTag) {
        const uint32_t length = code.read_u32();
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
        state.resource_table[static_cast<size_t>(state.resource_count++)] = static_cast<uint32_t>(code.position());
        const uint32_t length = code.read_u32();
        skip(length, "resource chunk");
        tag = code.read_u8();
    }
    const uint32_t length = code.read_u32();
    state.data_start = state.data_pointer = static_cast<uint32_t>(code.position());
    if (length < 4)
        throw PayloadError("final block has a length of " + std::to_string(length) + ", less than its length field");
    skip(length - 4, "DATA area");
    state.data_end = static_cast<uint32_t>(code.position());
    return code.position();
}

}
