// The statement encoding as tables: one row per top-level opcode and one per
// sub-opcode of the statement group (opcode 0). The executor dispatches from
// these rows, the disassembler prints from them and the assembler parses from
// them, so the three cannot disagree.
#pragma once

#include "values/table_rows.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace basalt {

class Interpreter;

// Runs one statement whose opcode byte (and sub-opcode byte) has been read.
// Returns true when the statement ends the running executor run.
using StatementHandler = bool (*)(Interpreter&);

// Operand layout of a row, for the assembler and disassembler: items separated
// by spaces, in stream order.
//   u8 u16 s16 u32  raw integers
//   kind            u8 VarKind, written by name (string, byte, short, …)
//   expr            one expression (ends with its own end byte)
//   jump            u32 offset relative to the end of the field (a label)
//   addr            u32 code address of a subroutine chunk (its name)
//   end             PRINT end byte: 11 stays on the line (written ";")
//   gvar lvar       u8 kind + s16 index of a global / local scalar
//   'text'          words the source shows there; no bytes
// Compound items whose grammar the tools implement (src/tools/layout_items.cpp):
//   statements      dim redim for caseitems color locate randomize call callat
//                   varargs varargsat fill sort argassign structure
//                   structureelement structurecopy structureelementcopy
//   tokens and      subscripts literal parameter function items optexpr list
//   functions       arrayref varref variantref usercall usercallat
//                   structurefield structureelementfield structuresize
//                   structureelementaddress
//   library calls   library (statement 19), libraryfunction (statement 20),
//                   dllcall (token 17)
// Items the tools do not implement yet (such rows are listed as raw bytes):
// object, objectelement.
// A row as the tables are written: the handler beside the name and layout
// (null: known statement that this runtime does not run yet). The compiler
// splits these into the rows below and the dispatch (src/values/table_rows.hpp).
struct StatementEntry {
    uint8_t code;
    std::string_view name;
    std::string_view layout;
    RowHandler<StatementHandler> handler;
};

struct StatementRow {
    uint8_t code;
    RowText<23> name;
    RowText<47> layout;

    constexpr StatementRow() = default;
    consteval explicit StatementRow(const StatementEntry& entry)
        : code(entry.code), name(entry.name), layout(entry.layout)
    {
    }
};

std::span<const StatementRow> opcode_rows();
std::span<const StatementRow> group_rows();

// The handler of each opcode and of each sub-opcode of the statement group:
// null for codes without a row; rows without a handler get one that stops
// with "not supported by this version of the runtime".
DispatchView<StatementHandler> opcode_dispatch();
DispatchView<StatementHandler> group_dispatch();

}
