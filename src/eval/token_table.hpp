// The expression encoding as a table: one row per token byte, operands and
// operators alike. The evaluator dispatches from it; the assembler and the
// disassembler take names, layouts and operator spellings from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace basalt {

class Interpreter;
struct EvalStacks;

// Reads the rest of the token's operand and pushes a value, or combines the top
// entries of the stacks.
using TokenHandler = void (*)(Interpreter&, EvalStacks&);

enum class TokenClass : uint8_t {
    Operand,  // pushes one value; layout says what follows the token byte
    Binary,   // combines the two top entries
    Unary,    // changes the top entry
};

struct TokenRow {
    uint8_t code;
    std::string_view name;     // the token's name in listings
    TokenClass token_class;
    std::string_view spelling; // operators: how the assembler writes them infix
    uint8_t precedence;        // operators: binding strength in the assembler's infix
    std::string_view layout;   // operands: the bytes after the token (see the statement table)
    TokenHandler handler;      // null: known operand this runtime does not evaluate yet
};

inline constexpr uint8_t kEndOfExpression = 11;

std::span<const TokenRow> token_rows();

}
