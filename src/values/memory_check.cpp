// Memory range checks against the mappings listed in /proc/self/maps.
#include "values/memory_check.hpp"
#include "values/runtime_error.hpp"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace basalt {

namespace {

// Reads the whole mapping list. The file is generated on read, so it is read in
// one pass into a buffer rather than line by line through stdio.
std::string read_mappings()
{
    std::string text;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

uint64_t parse_hex(const std::string& text, size_t& at)
{
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value;
}

}

bool memory_range_usable(uint64_t address, uint64_t length, MemoryAccess access)
{
    if (length == 0)
        return true;
    if (address + length < address)
        return false; // the range wraps round the address space
    const uint64_t end = address + length;
    const char permission = access == MemoryAccess::Read ? 'r' : 'w';
    const size_t slot = access == MemoryAccess::Read ? 0 : 1;

    // Lines are sorted by address: "start-end perms offset dev inode path".
    const std::string maps = read_mappings();
    uint64_t covered = address; // everything below this is known usable
    size_t at = 0;
    while (at < maps.size()) {
        const uint64_t start = parse_hex(maps, at);
        ++at; // '-'
        const uint64_t stop = parse_hex(maps, at);
        ++at; // ' '
        const bool allowed = at + slot < maps.size() && maps[at + slot] == permission;
        const size_t newline = maps.find('\n', at);
        at = newline == std::string::npos ? maps.size() : newline + 1;
        if (stop <= covered)
            continue;
        if (start > covered || !allowed)
            return false; // a gap or a mapping without the permission
        covered = stop;
        if (covered >= end)
            return true;
    }
    return false;
}

void require_memory_range(uint64_t address, uint64_t length, MemoryAccess access, std::string_view what)
{
    if (memory_range_usable(address, length, access)) [[likely]]
        return;
    char range[96];
    std::snprintf(range, sizeof range, " of %" PRIu64 " bytes at address 0x%" PRIx64, length, address);
    throw RuntimeError(std::string(what) + ": the range" + range + " is not " +
                       (access == MemoryAccess::Read ? "readable" : "writable") + " memory of this process");
}

uint64_t address_from_number(double value, std::string_view what)
{
    const double whole = std::trunc(value);
    if (!(whole >= 0 && whole < 18446744073709551616.0)) [[unlikely]]
        throw RuntimeError(std::string(what) + ": " + std::to_string(value) + " is not a memory address");
    return static_cast<uint64_t>(whole);
}

uint64_t length_from_number(double value, std::string_view what)
{
    const double whole = std::trunc(value);
    if (!(whole >= 0 && whole < 18446744073709551616.0)) [[unlikely]]
        throw RuntimeError(std::string(what) + ": " + std::to_string(value) + " is not a byte count");
    return static_cast<uint64_t>(whole);
}

}
