// The token table. Operators carry their infix spelling and binding strength
// for the assembler; the runtime itself applies no precedence.
#include "eval/token_handlers.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "exec/structures.hpp"
#include "eval/token_table.hpp"
#include "native/library_calls.hpp"
#include "objects/object_access.hpp"

namespace basalt {

namespace {

using enum TokenClass;

// An operand this runtime does not evaluate yet stops with a clear error.
void operand_not_available(Interpreter& interpreter, EvalStacks&);


// Each row holds the token code read from the program, a name used in error messages, the class
// (operand, binary or unary), the infix spelling and binding strength (e.g. Power 8, Multiply 6,
// Add 5, Or 1), an operand layout and the handler. Operators have no layout and operands no
// spelling. Codes are sparse and unique: 4, 5 and 7, for example, have no row.
constexpr TokenEntry kTokens[] = {
    // code name                       class    spelling prec layout                       handler
    {1, "Variable", Operand, "", 0, "gvar", token_global_variable},
    {2, "Literal", Operand, "", 0, "literal", token_literal},
    {3, "ArrayElement", Operand, "", 0, "kind s16 subscripts", token_array_element},
    {6, "FunctionCall", Operand, "", 0, "u8 function", token_function_call},
    {8, "ObjectProperty", Operand, "", 0, "objectread", token_object_property},
    {12, "Parameter", Operand, "", 0, "parameter", token_parameter},
    {13, "UserFunctionCall", Operand, "", 0, "usercall", token_user_function},
    {15, "VarArgFunctionCall", Operand, "", 0, "u8 u8 addr items", token_vararg_function},
    {17, "DllFunctionCall", Operand, "", 0, "dllcall", token_library_function},
    {27, "IndirectFunctionCall", Operand, "", 0, "usercallat", token_indirect_function},
    {28, "IndirectVarArgFunctionCall", Operand, "", 0, "u8 u8 expr items", token_indirect_vararg_function},
    {29, "ObjectArrayMember", Operand, "", 0, "objectelementread", token_object_element},
    {37, "StructField", Operand, "", 0, "structurefield", token_structure_field},
    {38, "StructArrayField", Operand, "", 0, "structureelementfield", token_structure_element_field},
    {39, "StructSize", Operand, "", 0, "structuresize", token_structure_size},
    {40, "StructAddress", Operand, "", 0, "s16", token_structure_address},
    {41, "StructElementAddress", Operand, "", 0, "structureelementaddress", token_structure_element_address},
    {42, "LocalVariable", Operand, "", 0, "lvar", token_local_variable},
    {50, "And", Binary, "and", 2, "", op_and},
    {51, "Or", Binary, "or", 1, "", op_or},
    {52, "Xor", Binary, "xor", 1, "", op_xor},
    {53, "Not", Unary, "not", 3, "", op_not},
    {54, "Add", Binary, "+", 5, "", op_add},
    {55, "Subtract", Binary, "-", 5, "", op_subtract},
    {56, "Multiply", Binary, "*", 6, "", op_multiply},
    {57, "Divide", Binary, "/", 6, "", op_divide},
    {58, "Power", Binary, "^", 8, "", op_power},
    {59, "Mod", Binary, "mod", 6, "", op_mod},
    {60, "Equal", Binary, "=", 4, "", op_equal},
    {61, "NotEqual", Binary, "<>", 4, "", op_not_equal},
    {62, "Greater", Binary, ">", 4, "", op_greater},
    {63, "Less", Binary, "<", 4, "", op_less},
    {64, "GreaterOrEqual", Binary, ">=", 4, "", op_greater_equal},
    {65, "LessOrEqual", Binary, "<=", 4, "", op_less_equal},
    {70, "ShiftLeft", Binary, "shl", 7, "", op_shift_left},
    {71, "ShiftRight", Binary, "shr", 7, "", op_shift_right},
    {72, "ModInverse", Binary, "modinv", 7, "", op_mod_inverse},
    {73, "Negate", Unary, "-", 9, "", op_negate},
    {74, "IntDivide", Binary, "\\", 6, "", op_int_divide},
    {75, "CharAt", Binary, "charat", 7, "", op_char_at},
};

// Built at compile time from kTokens; token_rows hands these rows out and operand_not_available
// searches them for a token's name.
constexpr auto kTokenRows = make_rows<TokenRow>(kTokens);
// operand_not_available is passed to make_dispatch together with nullptr, so an operand reaching
// it reports an error rather than running nothing.
constexpr auto kTokenDispatch = make_dispatch<TokenHandler>(kTokens, nullptr, operand_not_available);

}

// The span points into a static constexpr array, so it stays valid for the whole run.
std::span<const TokenRow> token_rows() { return kTokenRows; }

namespace {

void operand_not_available(Interpreter& interpreter, EvalStacks&)
{
    const auto& code = interpreter.code();
    // The handler runs after the token byte was consumed, so that byte sits one before the current
    // position: position 101 reads the byte at index 100.
    const uint8_t token = code.bytes()[code.position() - 1];
    std::string_view name = "?";
    // Codes are unique in the table, so at most one row matches; with no match the name stays "?".
    for (const auto& row : kTokenRows)
        if (row.code == token)
            name = row.name;
    // Both name and numeric code are given, so a code with no row still shows, e.g., '?' (token
    // 4).
    throw RuntimeError("expression operand '" + std::string(name) + "' (token " + std::to_string(token) +
                       ") is not supported by this version of the runtime");
}

}

// The view refers to the static dispatch table and needs no owner.
DispatchView<TokenHandler> token_dispatch() { return kTokenDispatch.view(); }

}
