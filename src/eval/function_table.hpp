// The built-in functions as a table: one row per function number of the
// FunctionCall token. The evaluator dispatches from it; the assembler and the
// disassembler take each function's name and argument layout from it.
#pragma once

#include "values/table_rows.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace basalt {

class Interpreter;
struct EvalStacks;

// Reads the function's arguments (after the function number) and pushes its
// one result.
using FunctionHandler = void (*)(Interpreter&, EvalStacks&);

// Argument layout items (besides those of the statement table):
//   expr        one argument expression
//   optexpr     one byte: 11 for no argument, else a separator and an expr
//   list        separator byte + expr items until the byte 11
//   arrayref varref variantref   raw references (arrays, variables, variants)
// A row as the table is written, with its handler (null: known function this
// runtime does not evaluate yet). The compiler splits these into the rows
// below and the dispatch (src/values/table_rows.hpp).
struct FunctionEntry {
    uint8_t code;
    std::string_view name;
    std::string_view layout;
    RowHandler<FunctionHandler> handler;
};

struct FunctionRow {
    uint8_t number;
    RowText<23> name;
    RowText<31> layout;

    constexpr FunctionRow() = default;
    consteval explicit FunctionRow(const FunctionEntry& entry)
        : number(entry.code), name(entry.name), layout(entry.layout)
    {
    }
};

std::span<const FunctionRow> function_rows();

// Handler per function number; numbers without a function are null (the call
// is a no-op that reads nothing more).
DispatchView<FunctionHandler> function_dispatch();

}
