// Checks of raw memory ranges that a program names by address (peeks, pokes,
// memory copies and fills): a range is usable only when every byte of it lies
// in a mapping of this process with the needed permission, so that a wrong
// address becomes a run-time error instead of a crash.
#pragma once

#include <cstdint>
#include <string_view>

namespace basalt {

enum class MemoryAccess : uint8_t { Read, Write };

// True when [address, address + length) lies in mappings of this process that
// allow the access. The mappings are read afresh from /proc/self/maps on every
// call, so memory freed in between is never taken for usable. A range of length
// 0 is always usable.
bool memory_range_usable(uint64_t address, uint64_t length, MemoryAccess access);

// The same, stopping with a run-time error that names the statement or function
// (`what`), the range and the access when the range is not usable.
void require_memory_range(uint64_t address, uint64_t length, MemoryAccess access, std::string_view what);

// An address given as a number: its integer part, which must lie in 0 to 2^64;
// anything else (negative, NaN, too large) stops with a run-time error naming
// `what`.
uint64_t address_from_number(double value, std::string_view what);

// A byte count given as a number: its integer part, which must not be negative.
uint64_t length_from_number(double value, std::string_view what);

}
