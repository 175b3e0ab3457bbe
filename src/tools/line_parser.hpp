// A cursor over the tokens of one source line, with the error reporting and the
// small readers (integers, modifiers, variable references) that every layout
// item shares.
#pragma once

#include "tools/code_buffer.hpp"
#include "tools/lexer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace basalt::tools {

// A written variable reference: PREFIX.KIND.INDEX ("g.long.3", "l.fixstr.0",
// "p.14.2", "a.double.1") or an alias from .global / .local.
struct VarRef {
    char prefix = 'g'; // g global, l local, p parameter, a array
    uint8_t kind = 0;
    int64_t index = 0;
};

// Splits "g.long.3" into its parts; nullopt when the name has another shape.
std::optional<VarRef> split_reference(std::string_view name);

class LineParser {
public:
    LineParser(std::vector<Token> tokens, int line_number, const SymbolTable& symbols);

    const Token& peek(size_t ahead = 0) const;
    bool at_end() const { return m_at >= m_tokens.size(); }
    const Token& next();
    size_t mark() const { return m_at; }
    void reset(size_t mark) { m_at = mark; }
    int line() const { return m_line; }
    const SymbolTable& symbols() const { return m_symbols; }

    // True when the token `ahead` is this punctuation, or this word (any case).
    bool is(std::string_view text, size_t ahead = 0) const;
    bool accept(std::string_view text);
    void expect(std::string_view text);
    void expect_end();

    // "expected WHAT after 'PREVIOUS', found 'CURRENT'".
    [[noreturn]] void fail_expected(std::string_view what) const;
    [[noreturn]] void fail(const std::string& message) const;

    // An integer written in decimal, hex or as a .const name, optionally negative.
    int64_t integer(int64_t low, int64_t high, std::string_view what);
    // WORD(N): an explicit byte or value where the language has a default.
    std::optional<int64_t> modifier(std::string_view word, int64_t low, int64_t high);
    // A variable reference with one of the prefixes in `prefixes`; aliases count
    // as 'g' (global) and 'l' (local).
    std::optional<VarRef> reference(std::string_view prefixes);

    // The value of the last u8 item read: the argument count or function number
    // that a later item of the same layout depends on.
    int64_t last_u8 = -1;
    // Depth of nested expressions and parentheses being read.
    unsigned nesting = 0;

private:
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    int m_line;
    const SymbolTable& m_symbols;
};

// Reads an integer literal ("12", "0x1F"); nullopt for anything else or overflow.
std::optional<int64_t> parse_integer_text(std::string_view text);

}
