// What the assembler produces for a piece of a program: bytes, plus the u32
// fields that name a label or a subroutine and are filled in once the program's
// layout is known. Also the names the assembler knows while it reads lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace basalt::tools {

// The chunk tags of a payload, and the tag the compiler gives the final block.
inline constexpr uint8_t kCodeChunkTag = 10;
inline constexpr uint8_t kResourceChunkTag = 18;
inline constexpr uint8_t kDefaultFinalTag = 30;

enum class FixupKind : uint8_t {
    Relative, // a jump: the target minus the position just after the field
    Absolute, // a code address or a position used as a number
};

struct Fixup {
    size_t offset = 0; // of the u32 field within its buffer
    FixupKind kind = FixupKind::Absolute;
    std::string name;   // a label or subroutine; empty for a written-out position (@N)
    int64_t target = 0; // the position when name is empty
    int line = 0;
};

struct CodeBuffer {
    std::vector<uint8_t> bytes;
    std::vector<Fixup> fixups;

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void f32(float v) { put(v); }
    void f64(double v) { put(v); }
    void append(const CodeBuffer& other)
    {
        for (Fixup fixup : other.fixups) {
            fixup.offset += bytes.size();
            fixups.push_back(std::move(fixup));
        }
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    }
    // A u32 field whose value comes from a label, a subroutine or @N.
    void fixup(FixupKind kind, std::string name, int64_t target, int line)
    {
        fixups.push_back(Fixup{bytes.size(), kind, std::move(name), target, line});
        u32(0);
    }

private:
    template <typename T> void put(T v)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
};

// Fills in the fixups of a buffer placed at `base`. `lookup` gives the position
// of a name (nullopt: unknown). Throws AssemblyError for unknown names and for
// values that do not fit their field.
void resolve_fixups(CodeBuffer& buffer, int64_t base,
                    const std::function<std::optional<int64_t>(const std::string&)>& lookup);

struct Symbol {
    enum class Kind : uint8_t {
        Constant, // .const and .resource names: an integer
        Global,   // .global alias of a global scalar
        Local,    // .local alias of a local scalar
        Sub,      // a subroutine: its address, known once the layout is done
        Label,    // a code position, known once the layout is done
    };
    Kind kind = Kind::Constant;
    int64_t value = 0;    // constant value, variable index, or position
    uint8_t var_kind = 0; // aliases: the VarKind
};

class SymbolTable {
public:
    const Symbol* find(std::string_view name) const
    {
        auto it = m_symbols.find(name);
        return it == m_symbols.end() ? nullptr : &it->second;
    }
    bool add(const std::string& name, const Symbol& symbol) { return m_symbols.emplace(name, symbol).second; }
    void set(const std::string& name, const Symbol& symbol) { m_symbols[name] = symbol; }

private:
    std::map<std::string, Symbol, std::less<>> m_symbols;
};

// VarKind names as the language writes them (0 string ... 9 variant).
std::string kind_text(uint8_t kind);
std::optional<uint8_t> kind_from_name(std::string_view name);

}
