// The CodeStream: the whole payload in memory with the interpreter's program
// counter. Every reader of the byte code (statements, expressions, the loader)
// goes through the bounds-checked inline readers here, so no malformed program
// can make the runtime read outside the payload.
#pragma once

#include "values/runtime_error.hpp"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

namespace basalt {

class CodeStream {
public:
    CodeStream() = default;
    explicit CodeStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)), m_size(m_bytes.size()) {}

    size_t size() const { return m_size; }
    size_t position() const { return m_pos; }
    bool at_end() const { return m_pos >= m_size; }
    const uint8_t* data() const { return m_bytes.data(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    // Positions beyond the end are allowed (a run that finds itself there ends),
    // reads from them are not.
    void seek(size_t position) { m_pos = position; }

    // Relative jump: the offset is a u32 whose two's-complement value moves the
    // position backwards. A target outside the payload is a malformed program.
    void seek_relative(uint32_t offset)
    {
        int64_t target = static_cast<int64_t>(m_pos) + static_cast<int32_t>(offset);
        if (target < 0 || target > static_cast<int64_t>(m_size)) [[unlikely]]
            jump_outside(target);
        m_pos = static_cast<size_t>(target);
    }

    uint8_t read_u8()
    {
        if (m_pos >= m_size) [[unlikely]]
            overrun(1);
        return m_bytes[m_pos++];
    }
    uint16_t read_u16() { return read_le<uint16_t>(); }
    int16_t read_s16() { return static_cast<int16_t>(read_le<uint16_t>()); }
    uint32_t read_u32() { return read_le<uint32_t>(); }
    int32_t read_s32() { return static_cast<int32_t>(read_le<uint32_t>()); }
    float read_f32() { return read_le<float>(); }
    double read_f64() { return read_le<double>(); }

    // Reads n raw bytes (string literals, data items).
    std::string_view read_bytes(size_t n)
    {
        if (n > m_size - std::min(m_pos, m_size)) [[unlikely]]
            overrun(n);
        std::string_view view(reinterpret_cast<const char*>(m_bytes.data()) + m_pos, n);
        m_pos += n;
        return view;
    }

    // Puts back the byte just read (the optional continuation byte after calls).
    void unread_u8() { --m_pos; }

private:
    template <typename T>
    T read_le()
    {
        if (m_pos + sizeof(T) > m_size) [[unlikely]]
            overrun(sizeof(T));
        T value;
        std::memcpy(&value, m_bytes.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }

    [[noreturn]] void overrun(size_t wanted) const;
    [[noreturn]] void jump_outside(int64_t target) const;

    std::vector<uint8_t> m_bytes;
    size_t m_size = 0; // the code never changes size; kept apart for the hot readers
    size_t m_pos = 0;
};

}
