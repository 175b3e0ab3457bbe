// How statements and expressions reach objects: the object statements
// (opcodes 8 and 29, opcode 12 with an object argument) hand over to
// ObjectDispatch, the object operands of expressions (tokens 8 and 29, object
// parameters) to PropertyReader. Also the object operands of members (O, OK,
// OL) and the other readers of member operands.
#pragma once

#include "exec/interpreter.hpp"
#include "objects/object_model.hpp"
#include "values/numeric.hpp"

#include <string>

namespace basalt {

// Statements.
bool object_statement(Interpreter&);
bool object_element_statement(Interpreter&);
// Opcode 12 whose kind byte is an object kind (read already): slot, member.
void object_argument_statement(Interpreter&, uint8_t kind);

// Expression operands.
void token_object_property(Interpreter&, EvalStacks&);
void token_object_element(Interpreter&, EvalStacks&);
// A parameter of object type (the type byte is the kind): member and operands.
void read_object_parameter(Interpreter&, EvalStacks&, uint8_t kind, uint16_t index);

// ObjectDispatch and PropertyReader.
void object_dispatch(Interpreter&, uint8_t kind, int32_t index, uint8_t member);
void property_reader(Interpreter&, EvalStacks&, uint8_t kind, int32_t index, uint8_t member);

// An object named by an operand.
struct ObjectRef {
    uint8_t kind = 0;
    int32_t index = 0;
};

// Reference forms of object operands.
inline constexpr uint8_t kRefParameter = 12;
inline constexpr uint8_t kRefElement = 29;

// The object index of a reference of a given form (the form and kind bytes
// read): a parameter slot, a u16 index, or an array number and subscripts.
int32_t read_reference_index(Interpreter&, uint8_t form, uint8_t kind);
// O: reference form, kind, then the reference.
ObjectRef read_object_operand(Interpreter&);
// OK: kind, reference form, then the reference.
ObjectRef read_kind_first_operand(Interpreter&);
// One item of OL: false at the end byte 11.
bool read_object_list_item(Interpreter&, ObjectRef&);

// Member operands (N, F, S, B, H and reads' rounded numbers).
inline int32_t operand_n(MemberCall& call) { return trunc32(call.interpreter.evaluate_number()); }
inline int32_t operand_rounded(MemberCall& call) { return round32(call.interpreter.evaluate_number()); }
inline double operand_f(MemberCall& call) { return call.interpreter.evaluate_number(); }
inline const std::string& operand_s(MemberCall& call)
{
    call.interpreter.evaluate_last();
    return call.interpreter.state().last_string;
}
inline uint8_t operand_b(MemberCall& call) { return call.interpreter.code().read_u8(); }
inline uint32_t operand_h(MemberCall& call) { return call.interpreter.code().read_u32(); }

}
