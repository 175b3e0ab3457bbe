// The program image: finding the payload at the end of a program file, and
// indexing its chunks into the RuntimeState.
#pragma once

#include "loader/runtime_state.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace basalt {

// A payload read from the end of a file, with what the bytes ahead of it say
// about the program.
struct ProgramFile {
    std::vector<uint8_t> payload;
    ProgramMode mode = ProgramMode::Console;
};

// Reads the trailer and the payload before it. No value for a trailer of 0 (a
// file that carries no program); PayloadError when the trailer does not fit the
// file or the file cannot be read.
std::optional<ProgramFile> read_program_file(const std::string& path);

// The marker that `bind` writes just ahead of the payload to record the mode.
inline constexpr char kModeMarkerConsole[8] = {'B', 'A', 'S', 'A', 'L', 'T', 'c', '\0'};
inline constexpr char kModeMarkerWindowed[8] = {'B', 'A', 'S', 'A', 'L', 'T', 'w', '\0'};

// Puts the payload into the CodeStream and indexes its chunks: the resource
// table, the DATA area and the start of the main code, which it returns.
// PayloadError for a truncated chunk or more resources than the table holds.
size_t load_payload(RuntimeState& state, std::vector<uint8_t> payload);

}
