// The line lexer of the assembler language.
#include "tools/lexer.hpp"

#include "tools/assembler.hpp"

#include <cctype>

namespace basalt::tools {

namespace {

// The casts to unsigned char keep bytes above 127 from reaching the <cctype> functions as negative
// values, which is undefined behavior.
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Expects a decimal or hex digit: '7' gives 7 and 'F' or 'f' gives 15. position() also uses it for
// decimal digits, which take the first branch.
int hex_value(char c)
{
    if (is_digit(c))
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Makes one pass over a single line with m_at as the shared cursor. Each reader starts at the
// character that selected it and moves m_at past everything it consumed, or throws, so run()
// always makes progress.
class Lexer {
public:
    Lexer(std::string_view line, int line_number) : m_line(line), m_number(line_number) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        while (m_at < m_line.size()) {
            const char c = m_line[m_at];
            // A '\n' is not skipped as whitespace; it reaches punctuation() and is rejected as
            // unexpected byte 10.
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_at;
            } else if (c == '#') {
                // A '#' outside a string ends the line. A '#' inside a string never gets here,
                // because string_literal() consumes the whole literal.
                break;
            } else if (c == '"') {
                tokens.push_back(string_literal());
            } else if (c == '@') {
                tokens.push_back(position());
            } else if (is_digit(c)) {
                tokens.push_back(number());
            } else if (is_name_start(c) || (c == '.' && next_is_name_start())) {
                tokens.push_back(identifier());
            } else {
                tokens.push_back(punctuation());
            }
        }
        return tokens;
    }

private:
    bool next_is_name_start() const { return m_at + 1 < m_line.size() && is_name_start(m_line[m_at + 1]); }
    // Reads past the end as '\0', so lookahead tests need no bounds checks. '\0' is not a digit,
    // name character or quote, so every scan stops there.
    char at(size_t i) const { return i < m_line.size() ? m_line[i] : '\0'; }

    [[noreturn]] void fail(const std::string& message) const { throw AssemblyError(m_number, message); }

    // The token text holds the decoded bytes, not the source spelling: the four characters "\x0a"
    // become one byte of value 10.
    Token string_literal()
    {
        Token token{TokenType::String, {}, 0};
        ++m_at;
        while (true) {
            if (m_at >= m_line.size())
                fail("expected the closing '\"' of a string, found the end of the line");
            const char c = m_line[m_at++];
            if (c == '"')
                return token;
            if (c != '\\') {
                token.text += c;
                continue;
            }
            // After a backslash at the very end of the line, e is '\0'. That falls to the default
            // case and fails.
            const char e = at(m_at++);
            switch (e) {
            case '"': token.text += '"'; break;
            case '\\': token.text += '\\'; break;
            case 'n': token.text += '\n'; break;
            case 'r': token.text += '\r'; break;
            case 't': token.text += '\t'; break;
            case 'x':
                if (!is_hex_digit(at(m_at)) || !is_hex_digit(at(m_at + 1)))
                    fail("expected two hex digits after '\\x' in a string");
                // Both indexes were checked as hex digits just above, so the direct m_line reads
                // stay in range.
                token.text += static_cast<char>(hex_value(m_line[m_at]) * 16 + hex_value(m_line[m_at + 1]));
                m_at += 2;
                break;
            default:
                fail(std::string("expected an escape (\\\" \\\\ \\n \\r \\t \\xHH) in a string, found '\\") + e + "'");
            }
        }
    }

    // Reads @N or @-N in decimal or in 0x hex. The 0x prefix counts only when a hex digit follows
    // it, so "@0x" lexes as @0 followed by the identifier "x".
    Token position()
    {
        const size_t start = m_at++;
        bool negative = false;
        if (at(m_at) == '-') {
            negative = true;
            ++m_at;
        }
        uint64_t value = 0;
        int base = 10;
        if (at(m_at) == '0' && (at(m_at + 1) == 'x' || at(m_at + 1) == 'X') && is_hex_digit(at(m_at + 2))) {
            base = 16;
            m_at += 2;
        }
        const size_t digits = m_at;
        while (base == 16 ? is_hex_digit(at(m_at)) : is_digit(at(m_at))) {
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(hex_value(m_line[m_at]));
            // The check runs after each digit, so value never exceeds 2^40 before the next
            // multiply: 2^40 * 16 + 15 fits easily in 64 bits. Exactly 2^40 is still accepted.
            if (value > (uint64_t{1} << 40))
                fail("position " + std::string(m_line.substr(start, m_at - start)) + "... is too large");
            ++m_at;
        }
        if (m_at == digits)
            fail("expected a number after '@'");
        // The cast is exact because value is at most 2^40. The token text keeps the spelling,
        // including '@' and any '-'.
        const int64_t signed_value = static_cast<int64_t>(value);
        return Token{TokenType::Position, std::string(m_line.substr(start, m_at - start)),
                     negative ? -signed_value : signed_value};
    }

    // Finds only the extent of the literal and keeps its spelling; conversion happens later, for
    // example in parse_integer_text. A fraction or exponent is consumed only when digits follow
    // it, so "2e-3" is one token while "2e" lexes as "2" and then the identifier "e".
    Token number()
    {
        const size_t start = m_at;
        // Hex literals take no fraction or exponent, and "0x" without a hex digit after it lexes
        // as "0" followed by the identifier "x".
        if (m_line[m_at] == '0' && (at(m_at + 1) == 'x' || at(m_at + 1) == 'X') && is_hex_digit(at(m_at + 2))) {
            m_at += 2;
            while (is_hex_digit(at(m_at)))
                ++m_at;
        } else {
            while (is_digit(at(m_at)))
                ++m_at;
            if (at(m_at) == '.' && is_digit(at(m_at + 1))) {
                ++m_at;
                while (is_digit(at(m_at)))
                    ++m_at;
            }
            if (at(m_at) == 'e' || at(m_at) == 'E') {
                size_t e = m_at + 1;
                if (at(e) == '+' || at(e) == '-')
                    ++e;
                if (is_digit(at(e))) {
                    m_at = e;
                    while (is_digit(at(m_at)))
                        ++m_at;
                }
            }
        }
        return Token{TokenType::Number, std::string(m_line.substr(start, m_at - start)), 0};
    }

    // Names may carry dotted parts ("g.long.3", "p.14.-2"); a part may start
    // with '-' so that negative indexes stay one token.
    Token identifier()
    {
        // The first character may be a name start or the leading '.' of a directive. Either way it
        // is consumed before the name-character loop.
        const size_t start = m_at++;
        while (is_name_char(at(m_at)))
            ++m_at;
        while (at(m_at) == '.') {
            size_t part = m_at + 1;
            if (at(part) == '-')
                ++part;
            // When no name character follows the '.' (and its optional '-'), the dot is left for
            // the next token. So "g.long." ends at "g.long", and the '.' then fails in
            // punctuation().
            if (!is_name_char(at(part)))
                break;
            m_at = part;
            while (is_name_char(at(m_at)))
                ++m_at;
        }
        return Token{TokenType::Identifier, std::string(m_line.substr(start, m_at - start)), 0};
    }

    // The two-character operators are tried first so that "<=" is not split into '<' and '='. On
    // the last character substr yields a single character, which matches no pair.
    Token punctuation()
    {
        static constexpr std::string_view kPairs[] = {"<>", "<=", ">="};
        for (std::string_view pair : kPairs) {
            if (m_line.substr(m_at, 2) == pair) {
                m_at += 2;
                return Token{TokenType::Punct, std::string(pair), 0};
            }
        }
        static constexpr std::string_view kSingles = "()[],;:=<>+-*/\\^";
        const char c = m_line[m_at];
        if (kSingles.find(c) == std::string_view::npos) {
            // Control bytes and bytes of 127 or more are reported by their number rather than
            // printed raw.
            const bool printable = static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
            fail(printable ? std::string("unexpected character '") + c + "'"
                           : "unexpected byte " + std::to_string(static_cast<unsigned char>(c)));
        }
        ++m_at;
        return Token{TokenType::Punct, std::string(1, c), 0};
    }

    std::string_view m_line;
    int m_number;
    size_t m_at = 0;
};

}

// Uses a fresh Lexer for each line. No End token is appended; LineParser::peek returns one past
// the last token.
std::vector<Token> tokenize(std::string_view line, int line_number) { return Lexer(line, line_number).run(); }

// String tokens are re-quoted through quote_string so that control bytes show as escapes. Every
// other token shows its source spelling in single quotes.
std::string describe_token(const Token& token)
{
    switch (token.type) {
    case TokenType::End: return "the end of the line";
    case TokenType::String: return quote_string(token.text);
    default: return "'" + token.text + "'";
    }
}

// Inverts the decoding in string_literal. Bytes with a named escape get it, bytes 32 to 126 pass
// through, and every other byte becomes \xHH with uppercase digits: byte 10 gives "\n", byte 0
// gives "\x00" and byte 200 gives "\xC8".
std::string quote_string(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u >= 32 && u < 127) {
                out += c;
            } else {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 15];
            }
        }
    }
    out += '"';
    return out;
}

// Compares byte by byte after tolower. Strings of different lengths are never equal.
bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string lower_case(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}
