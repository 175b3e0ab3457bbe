// The disassembler: lists a payload in the assembler language. The listing
// always assembles back to the identical bytes, whatever the payload holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace basalt {

// The whole listing; assemble(listing) == payload, byte for byte.
std::string disassemble(const std::vector<uint8_t>& payload);

// One line for traces and error messages: the statement starting at `position`
// of the payload, e.g. "let g.long.0 = g.long.0 + 1".
std::string describe_statement(const std::vector<uint8_t>& payload, size_t position);

}
