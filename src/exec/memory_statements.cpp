// Statements over raw memory and the program's own bytes: copying and filling
// memory named by address, and writing an embedded block out to a file.
#include "exec/statement_handlers.hpp"
#include "values/memory_check.hpp"
#include "values/numeric.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace basalt {

// The three operands are evaluated before the sandbox test, so a sandboxed run still moves the
// code position past the statement and still raises any error from the operands, but copies
// nothing.
bool copy_memory(Interpreter& interpreter)
{
    const uint64_t destination = address_from_number(interpreter.evaluate_number(), "copymemory");
    const uint64_t source = address_from_number(interpreter.evaluate_number(), "copymemory");
    const uint64_t length = length_from_number(interpreter.evaluate_number(), "copymemory");
    if (interpreter.state().sandboxed)
        return false;
    // Both ranges are checked before any byte moves. The source is checked first, so when both are
    // bad the error names the source.
    require_memory_range(source, length, MemoryAccess::Read, "copymemory (source)");
    require_memory_range(destination, length, MemoryAccess::Write, "copymemory (destination)");
    // memmove, because the two ranges may overlap. A zero length skips the call but still passes
    // the range checks above.
    if (length != 0)
        std::memmove(reinterpret_cast<void*>(destination), reinterpret_cast<const void*>(source), length);
    return false;
}

bool fill_memory(Interpreter& interpreter)
{
    const uint64_t destination = address_from_number(interpreter.evaluate_number(), "fillmemory");
    // Only the low byte of the truncated value is written: 300 gives 300 & 0xFF = 44, and -1 gives
    // 0xFF.
    const int32_t value = trunc32(interpreter.evaluate_number());
    const uint64_t length = length_from_number(interpreter.evaluate_number(), "fillmemory");
    if (interpreter.state().sandboxed)
        return false;
    require_memory_range(destination, length, MemoryAccess::Write, "fillmemory");
    if (length != 0)
        std::memset(reinterpret_cast<void*>(destination), value & 0xFF, length);
    return false;
}

bool write_block(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    // The position comes first, then the path into LastString. The path is read from LastString as
    // it stands, without a copy.
    const double where = interpreter.evaluate_number();
    interpreter.evaluate_last();
    const std::string& path = state.last_string;
    if (state.sandboxed)
        return false;

    // The block is a u32 length and that many bytes, read from the program's
    // own bytes; the statement's position is untouched.
    const CodeStream& code = state.code;
    // Written as a negated test so that a NaN position fails too. With a program of 100 bytes, 96
    // passes (96 + 4 = 100) and 97 is refused.
    if (!(where >= 0 && where + 4 <= static_cast<double>(code.size()))) [[unlikely]]
        throw RuntimeError("writeblock: position " + std::to_string(static_cast<long long>(where)) +
                           " holds no block of the program");
    // A fractional position is truncated: 10.7 reads the block at 10.
    const size_t at = static_cast<size_t>(where);
    uint32_t length;
    // memcpy reads the length from a position that may not be aligned, in the host's byte order.
    std::memcpy(&length, code.data() + at, 4);
    // The subtraction cannot wrap, since at + 4 <= size was checked above. With 100 bytes and the
    // block at 10, at most 86 bytes may follow.
    if (length > code.size() - at - 4) [[unlikely]]
        throw RuntimeError("writeblock: the block at position " + std::to_string(at) + " claims " +
                           std::to_string(length) + " bytes, more than the program holds");

    // An existing file is truncated and replaced. New files get mode 0666 less the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) [[unlikely]]
        throw RuntimeError("writeblock: cannot create the file '" + std::string(path.c_str()) +
                           "': " + std::strerror(errno));
    const uint8_t* bytes = code.data() + at + 4;
    size_t left = length;
    // write may take fewer bytes than asked for, so the loop goes on from where the last write
    // stopped.
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure. errno is saved first because close may change
        // it.
        if (written <= 0) {
            const int error = errno;
            ::close(fd);
            throw RuntimeError("writeblock: cannot write the file '" + std::string(path.c_str()) +
                               "': " + std::strerror(error));
        }
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    // A failing close is reported as a failed write, since the data may not have been stored.
    if (::close(fd) != 0) [[unlikely]]
        throw RuntimeError("writeblock: cannot write the file '" + std::string(path.c_str()) +
                           "': " + std::strerror(errno));
    return false;
}

}
