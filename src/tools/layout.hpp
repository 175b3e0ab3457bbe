// The layout items of the runtime's tables (statement rows, token rows and
// built-in function rows), each as one print routine for the disassembler and
// one parse routine for the assembler, plus the expression and statement
// readers built on them.
#pragma once

#include "tools/decoder.hpp"
#include "tools/line_parser.hpp"
#include "values/table_rows.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace basalt {
struct FunctionRow;
struct TokenRow;
}

namespace basalt::tools {

// One item of a layout: reads its bytes and adds its words to a listing line,
// or reads its words from a source line and emits its bytes.
struct LayoutItem {
    RowText<31> name;
    void (*print)(Decoder&, Words&);
    void (*parse)(LineParser&, CodeBuffer&);
};

// One step of a layout: an item, or a quoted word ('=') that the source shows
// and that has no bytes. `item` is null for quoted words and for items the
// tools do not implement yet (then `name` says which).
struct LayoutStep {
    const LayoutItem* item = nullptr;
    std::string_view word;
    std::string_view name;
};

const LayoutItem* find_layout_item(std::string_view name);

// The layout of the operand token that a structure name written in an
// expression stands for: "structurefield" (s.3.long.1), "structureelementfield"
// (sa.2.long.1(5)) or "parameter" (p.29.0.long.1, p.29.0.size); empty when the
// name is not one.
std::string_view structure_operand_layout(std::string_view name);

// The layout of the operand token that an object member written in an
// expression stands for: "objectread" (stringlist.1.Count),
// "objectelementread" (stringlist.a2(1).Count) or "parameter"
// (p.stringlist.0.Count); empty when the name is not one.
std::string_view object_operand_layout(std::string_view name);

// Splits a layout into steps. The run "kind s16 subscripts" is one array
// element reference, written a.KIND.NUMBER(SUBSCRIPTS).
std::vector<LayoutStep> layout_steps(std::string_view layout);

// Whole layouts. Items the tools do not implement make the print throw
// DecodeFailure and the parse report "not supported yet".
void print_layout(Decoder& decoder, std::string_view layout, Words& words);
void parse_layout(LineParser& parser, std::string_view layout, CodeBuffer& code);

// Built-in function arguments in parentheses, by the function row's layout.
std::string print_function_arguments(Decoder& decoder, const FunctionRow& row);
void parse_function_arguments(LineParser& parser, const FunctionRow& row, CodeBuffer& code);
const FunctionRow* find_function(int64_t number);
const FunctionRow* find_function(std::string_view name);

// Expressions: infix, or postfix in brackets when the tokens do not form one
// clean tree. Both include the end byte 11.
void parse_expression(LineParser& parser, CodeBuffer& code);
std::string print_expression(Decoder& decoder);
void parse_operand(LineParser& parser, CodeBuffer& code);
const TokenRow* find_token(uint8_t code);

// A literal's value as the language writes it.
std::string print_literal(Decoder& decoder);
void parse_literal(LineParser& parser, CodeBuffer& code);

// Statements: MNEMONIC OPERANDS, by the statement rows.
std::string print_statement(Decoder& decoder);
void parse_statement(LineParser& parser, CodeBuffer& code);

// One DATA item: "text" alone is a raw text item (byte 2, u16 length, bytes);
// anything else a separator byte (0, or marker(N); the word expr may precede)
// and an expression.
void parse_data_item(LineParser& parser, CodeBuffer& code);
std::string print_data_item(Decoder& decoder);

// Re-assembles printed text with `parse` and compares the result with
// payload[begin, end), the bytes it was printed from, placed at `begin`.
using ParseRoutine = void (*)(LineParser&, CodeBuffer&);
bool reassembles_to(std::string_view text, ParseRoutine parse, const std::vector<uint8_t>& payload, size_t begin,
                    size_t end, const Naming& naming);

}
