// Structures: records of packed typed fields, single or in arrays, declared,
// filled field by field, copied whole, and read in expressions.
#pragma once

#include "exec/interpreter.hpp"

namespace basalt {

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
