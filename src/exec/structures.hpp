// Structures: records of packed typed fields, single or in arrays, declared,
// filled field by field, copied whole, and read in expressions.
#pragma once

#include "exec/interpreter.hpp"
#include "values/value_store.hpp"

namespace basalt {

[[noreturn]] void raise_missing_structure(const RuntimeState&, int64_t index);
[[noreturn]] void raise_missing_field(const TStructs&, int field);
[[noreturn]] void raise_field_beyond_end(int field);

// Structure `index` of the structure store; one never declared is an error.
[[gnu::always_inline]] inline TStructs& structure_at(RuntimeState& state, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(state.struct_store.size())) [[unlikely]]
        raise_missing_structure(state, index);
    return *state.struct_store[static_cast<size_t>(index)];
}

// The byte position of a field in its structure; a field the structure does
// not have is an error.
[[gnu::always_inline]] inline size_t field_position(const TStructs& structure, int field)
{
    if (field < 0 || static_cast<size_t>(field) >= structure.field_offsets.size()) [[unlikely]]
        raise_missing_field(structure, field);
    return structure.field_offsets[static_cast<size_t>(field)];
}

// The value of a numeric field read as `kind`; a field whose bytes lie beyond
// the structure's (after a copy from a shorter one) is an error.
[[gnu::always_inline]] inline double load_field(const TStructs& structure, uint8_t kind, int field)
{
    const size_t position = field_position(structure, field);
    if (position + kKindWidth[kind] > structure.bytes.size()) [[unlikely]]
        raise_field_beyond_end(field);
    return load_at(structure.bytes, kind, position);
}

// The structure number of an element of structure array `number` from its
// subscripts, already evaluated (compiled code): the subscripts enter
// unconverted and the sum is truncated (statements) or rounded (operands).
enum class StructureIndexConversion : uint8_t { Trunc, Round };
int32_t structure_element_index(RuntimeState&, int number, const double* subscripts, int count,
                                StructureIndexConversion);
// Checks that structure array `number` was declared (before its subscripts
// are evaluated).
void check_structure_array(RuntimeState&, int number);

// Statements (opcodes 37, 38, 40, 41) and the structure form of opcode 12.
bool structure_statement(Interpreter&);
bool assign_structure_element_field(Interpreter&);
bool copy_structure(Interpreter&);
bool copy_structure_element(Interpreter&);
void assign_structure_argument_field(Interpreter&, int32_t structure_index);

// Expression operands (tokens 37 to 41) and the structure parameter.
void token_structure_field(Interpreter&, EvalStacks&);
void token_structure_element_field(Interpreter&, EvalStacks&);
void token_structure_size(Interpreter&, EvalStacks&);
void token_structure_address(Interpreter&, EvalStacks&);
void token_structure_element_address(Interpreter&, EvalStacks&);
void push_structure_parameter(Interpreter&, EvalStacks&, int32_t structure_index);

}
