// The reading side of the tools: a bounded reader over the payload, the names
// the listing gives to positions, and the word joiner of listing lines.
#pragma once

#include "tools/code_buffer.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace basalt::tools {

// Thrown when the bytes do not form the item being read (truncated, or a form
// the tools cannot list); the caller falls back to a rawer listing.
struct DecodeFailure {};

// How a listing names positions: labels at jump targets (L<pos>), subroutines
// by their address (S<pos>). The symbol table holds the same names for
// re-assembling what was printed.
struct Naming {
    std::set<int64_t> labels;
    std::set<int64_t> subs;
    SymbolTable symbols;

    std::string jump(int64_t target) const;
    std::string address(int64_t address) const;
    bool is_sub(int64_t address) const { return subs.count(address) != 0; }
    void add_sub(int64_t address);
    void add_label(int64_t position);
};

class Decoder {
public:
    Decoder(const std::vector<uint8_t>& payload, size_t position, size_t end, const Naming& naming)
        : m_payload(payload), m_at(position), m_end(end), m_naming(naming)
    {
    }

    uint8_t u8()
    {
        need(1);
        return m_payload[m_at++];
    }
    uint8_t peek_u8() const
    {
        if (m_at >= m_end)
            throw DecodeFailure{};
        return m_payload[m_at];
    }
    uint16_t u16() { return read<uint16_t>(); }
    int16_t s16() { return static_cast<int16_t>(read<uint16_t>()); }
    uint32_t u32() { return read<uint32_t>(); }
    int32_t s32() { return static_cast<int32_t>(read<uint32_t>()); }
    float f32() { return read<float>(); }
    double f64() { return read<double>(); }
    std::string_view bytes(size_t count)
    {
        need(count);
        std::string_view view(reinterpret_cast<const char*>(m_payload.data()) + m_at, count);
        m_at += count;
        return view;
    }

    size_t position() const { return m_at; }
    size_t end() const { return m_end; }
    const std::vector<uint8_t>& payload() const { return m_payload; }
    const Naming& naming() const { return m_naming; }

    // Records a jump target for the label pass and names it.
    std::string jump_target(int64_t target)
    {
        if (targets)
            targets->push_back(target);
        return m_naming.jump(target);
    }

    std::vector<int64_t>* targets = nullptr; // jump targets met, when collecting
    bool verify = true;                      // re-assemble printed expressions to check them
    bool in_sub = false;                     // reading a subroutine body
    int64_t last_u8 = -1;                    // see LineParser::last_u8
    unsigned nesting = 0;                    // expressions being read, one inside another

private:
    void need(size_t count) const
    {
        if (count > m_end - std::min(m_at, m_end))
            throw DecodeFailure{};
    }
    template <typename T> T read()
    {
        need(sizeof(T));
        T value;
        std::memcpy(&value, m_payload.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }

    const std::vector<uint8_t>& m_payload;
    size_t m_at;
    size_t m_end;
    const Naming& m_naming;
};

// Joins the words of a listing line: one space between words, none before a
// comma or semicolon.
class Words {
public:
    void add(std::string_view word)
    {
        if (word.empty())
            return;
        if (!m_text.empty() && word != "," && word != ";")
            m_text += ' ';
        m_text += word;
    }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

}
