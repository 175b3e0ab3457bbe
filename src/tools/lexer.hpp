// Splits one source line into tokens. Comments start with '#' anywhere outside
// a string and run to the end of the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace basalt::tools {

enum class TokenType : uint8_t {
    Identifier, // names, mnemonics, directives (".sub") and dotted references ("g.long.3")
    Number,     // as written: 12, 0x1F, 1.5, 2e-3
    String,     // the decoded bytes of a "..." literal
    Position,   // @N, an absolute payload position
    Punct,      // ( ) [ ] , ; : = <> <= >= < > + - * / \ ^
    End,        // past the last token of the line
};

struct Token {
    TokenType type = TokenType::End;
    std::string text;
    int64_t position = 0; // Position tokens
};

// Throws AssemblyError for characters and literals that are not part of the
// language.
std::vector<Token> tokenize(std::string_view line, int line_number);

// How a token is quoted in error messages.
std::string describe_token(const Token& token);

// A string literal that the lexer reads back as exactly these bytes.
std::string quote_string(std::string_view bytes);

bool equals_ignoring_case(std::string_view a, std::string_view b);
std::string lower_case(std::string_view text);

}
