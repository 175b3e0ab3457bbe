// The token cursor of one source line and the readers shared by all items.
#include "tools/line_parser.hpp"

#include "objects/object_model.hpp"
#include "tools/assembler.hpp"
#include "values/table_rows.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace basalt::tools {

namespace {

// The position in the array is the kind code, from 0 "string" to 9 "variant", so "long" is kind 5.
constexpr std::array<RowText<7>, 10> kKindNames = {"string", "byte",   "short",  "integer", "word",
                                                         "long",   "single", "double", "fixstr",  "variant"};

// A default Token, whose type is End. peek() returns a reference to it past the last token, so
// callers always have a token to inspect.
const Token kEndToken{};

}

// Codes 0 to 9 come from kKindNames and other codes from find_kind. A code found in neither prints
// as its decimal number, so it still reads back through the numeric branch of split_reference.
std::string kind_text(uint8_t kind)
{
    if (kind < kKindNames.size())
        return std::string(kKindNames[kind]);
    // Object kinds go by the names of the object layer's kind table.
    if (const KindRow* row = find_kind(kind))
        return std::string(row->name);
    return std::to_string(kind);
}

// The built-in names are matched first, ignoring case. Only when none matches is the object
// layer's kind table asked.
std::optional<uint8_t> kind_from_name(std::string_view name)
{
    for (size_t i = 0; i < kKindNames.size(); ++i)
        if (equals_ignoring_case(name, kKindNames[i]))
            return static_cast<uint8_t>(i);
    if (const KindRow* row = find_kind(name))
        return row->code;
    return std::nullopt;
}

// A "0x" prefix counts only when more text follows it; "0x" alone stays base 10 and fails on the
// 'x'. from_chars takes no sign, so "-5" fails and callers handle negation. Values above INT64_MAX
// also fail, which keeps a later negation defined.
std::optional<int64_t> parse_integer_text(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() ||
        value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return static_cast<int64_t>(value);
}

// The shortest accepted shape is five characters, such as "g.5.3". OR-ing 0x20 lowercases an ASCII
// letter, so "G.long.1" counts as global. For example, "p.14.-2" yields prefix 'p', kind 14 and
// index -2.
std::optional<VarRef> split_reference(std::string_view name)
{
    if (name.size() < 5 || name[1] != '.')
        return std::nullopt;
    const char prefix = static_cast<char>(name[0] | 0x20);
    if (prefix != 'g' && prefix != 'l' && prefix != 'p' && prefix != 'a')
        return std::nullopt;
    // The first dot after the kind ends it. In "g.long.3.4" the index part is "3.4", which
    // parse_integer_text rejects.
    const size_t dot = name.find('.', 2);
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view kind_part = name.substr(2, dot - 2);
    std::string_view index_part = name.substr(dot + 1);
    VarRef ref;
    ref.prefix = prefix;
    if (auto named = kind_from_name(kind_part)) {
        ref.kind = *named;
    } else {
        auto number = parse_integer_text(kind_part);
        if (!number || *number > 255)
            return std::nullopt;
        ref.kind = static_cast<uint8_t>(*number);
    }
    bool negative = false;
    if (!index_part.empty() && index_part[0] == '-') {
        negative = true;
        index_part.remove_prefix(1);
    }
    auto index = parse_integer_text(index_part);
    if (!index || *index > 0xFFFFFFFF)
        return std::nullopt;
    ref.index = negative ? -*index : *index;
    return ref;
}

LineParser::LineParser(std::vector<Token> tokens, int line_number, const SymbolTable& symbols)
    : m_tokens(std::move(tokens)), m_line(line_number), m_symbols(symbols)
{
}

const Token& LineParser::peek(size_t ahead) const
{
    // Reading past the end is allowed and yields kEndToken instead of indexing out of range.
    return m_at + ahead < m_tokens.size() ? m_tokens[m_at + ahead] : kEndToken;
}

const Token& LineParser::next()
{
    // Unlike peek(), next() never hands out the End token; it throws "expected more" instead.
    if (at_end())
        fail_expected("more");
    return m_tokens[m_at++];
}

bool LineParser::is(std::string_view text, size_t ahead) const
{
    const Token& token = peek(ahead);
    // Punctuation must match exactly and words match in any case. Number and string tokens never
    // match, so the string "," is not taken for a comma.
    if (token.type == TokenType::Punct)
        return token.text == text;
    if (token.type == TokenType::Identifier)
        return equals_ignoring_case(token.text, text);
    return false;
}

bool LineParser::accept(std::string_view text)
{
    if (!is(text))
        return false;
    ++m_at;
    return true;
}

void LineParser::expect(std::string_view text)
{
    if (!accept(text))
        fail_expected("'" + std::string(text) + "'");
}

void LineParser::expect_end()
{
    if (!at_end())
        fail_expected("the end of the line");
}

void LineParser::fail_expected(std::string_view what) const
{
    std::string message = "expected " + std::string(what);
    // The previous token is named only once one has been consumed. For example: "expected ')'
    // after '3', found the end of the line".
    if (m_at > 0 && m_at <= m_tokens.size())
        message += " after " + describe_token(m_tokens[m_at - 1]);
    message += ", found " + describe_token(peek());
    throw AssemblyError(m_line, message);
}

void LineParser::fail(const std::string& message) const { throw AssemblyError(m_line, message); }

// Only Constant symbols stand for numbers here; a name of any other kind fails like a non-number.
// For example, "-0x10" gives -16 when low is -20 or less.
int64_t LineParser::integer(int64_t low, int64_t high, std::string_view what)
{
    const size_t start = m_at;
    const bool negative = accept("-");
    const Token& token = peek();
    std::optional<int64_t> value;
    if (token.type == TokenType::Number) {
        value = parse_integer_text(token.text);
    } else if (token.type == TokenType::Identifier) {
        const Symbol* symbol = m_symbols.find(token.text);
        if (symbol && symbol->kind == Symbol::Kind::Constant)
            value = symbol->value;
    }
    if (!value) {
        // On failure the cursor is put back just past any '-', so the message reports "after '-'"
        // and the token that was found.
        m_at = start;
        if (negative)
            ++m_at;
        fail_expected(what);
    }
    ++m_at;
    const int64_t result = negative ? -*value : *value;
    if (result < low || result > high) {
        // The cursor is rewound to before the '-' so that the message names the token preceding
        // the whole number.
        m_at = start;
        fail_expected(std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return result;
}

std::optional<int64_t> LineParser::modifier(std::string_view word, int64_t low, int64_t high)
{
    // Both the word and a following "(" are required, so a bare identifier spelled like the word
    // is left unconsumed.
    if (!is(word) || !is("(", 1))
        return std::nullopt;
    m_at += 2;
    const int64_t value = integer(low, high, "a number");
    expect(")");
    return value;
}

std::optional<VarRef> LineParser::reference(std::string_view prefixes)
{
    const Token& token = peek();
    if (token.type != TokenType::Identifier)
        return std::nullopt;
    std::optional<VarRef> ref;
    // An alias from the symbol table takes precedence over the dotted form. Symbols that are
    // neither Global nor Local fall through to split_reference.
    if (const Symbol* symbol = m_symbols.find(token.text)) {
        if (symbol->kind == Symbol::Kind::Global)
            ref = VarRef{'g', symbol->var_kind, symbol->value};
        else if (symbol->kind == Symbol::Kind::Local)
            ref = VarRef{'l', symbol->var_kind, symbol->value};
    }
    if (!ref)
        ref = split_reference(token.text);
    // A reference whose prefix is not allowed is rejected without moving the cursor, so the caller
    // can try another reading of the same token.
    if (!ref || prefixes.find(ref->prefix) == std::string_view::npos)
        return std::nullopt;
    ++m_at;
    return ref;
}

}
