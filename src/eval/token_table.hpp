// The expression encoding as a table: one row per token byte, operands and
// operators alike. The evaluator dispatches from it; the assembler and the
// disassembler take names, layouts and operator spellings from it.
#pragma once

#include "values/table_rows.hpp"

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

// A row as the table is written, with its handler (null: known operand this
// runtime does not evaluate yet). The compiler splits these into the rows
// below and the dispatch (src/values/table_rows.hpp).
struct TokenEntry {
    uint8_t code;
    std::string_view name;
    TokenClass token_class;
    std::string_view spelling;
    uint8_t precedence;
    std::string_view layout;
    RowHandler<TokenHandler> handler;
};

struct TokenRow {
    uint8_t code;
    TokenClass token_class;
    uint8_t precedence;       // operators: binding strength in the assembler's infix
    RowText<31> name;         // the token's name in listings
    RowText<7> spelling;      // operators: how the assembler writes them infix
    RowText<31> layout;       // operands: the bytes after the token (see the statement table)

    constexpr TokenRow() = default;
    consteval explicit TokenRow(const TokenEntry& entry)
        : code(entry.code), token_class(entry.token_class), precedence(entry.precedence), name(entry.name),
          spelling(entry.spelling), layout(entry.layout)
    {
    }
};

inline constexpr uint8_t kEndOfExpression = 11;

std::span<const TokenRow> token_rows();

// The handler of each token byte: null for bytes without a row; operands
// without a handler get one that stops with "not supported by this version".
DispatchView<TokenHandler> token_dispatch();

}
