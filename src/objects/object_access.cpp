/*
 * Decodes the object operands of statements and expression tokens and routes them to the member
 * handlers registered for each kind. Each entry point reads a kind, an object index (a u16, an
 * array number resolved with its subscripts, or a parameter slot) and a member byte, then goes to
 * object_dispatch or property_reader. These check the kind with implemented_kind and look up the
 * handler by member number. The handler then reads its own operands from the same code stream, so
 * the bytes consumed here must be exactly those that precede them. The O, OK and OL readers serve
 * handlers that take other objects as operands.
 */
#include "objects/object_access.hpp"

#include "exec/calls.hpp"
#include "objects/object_tables.hpp"

namespace basalt {

namespace {

// This is not an object kind code (the lowest is 30), so it can end a list in the kind position.
constexpr uint8_t kListEnd = 11;

uint16_t parameter_object_index(Interpreter& interpreter, uint8_t slot)
{
    return parameter_reference(interpreter.state(), slot).index;
}

}

// When there is no handler, nothing is read, so the stream must not hold operands for such a
// member.
void object_dispatch(Interpreter& interpreter, uint8_t kind, int32_t index, uint8_t member)
{
    implemented_kind(kind);
    // A member the kind does not define does nothing and reads no operand.
    if (const StatementMemberHandler handler = find_statement_member(kind, member)) {
        MemberCall call{interpreter, kind, index};
        handler(call);
    }
}

void property_reader(Interpreter& interpreter, EvalStacks& stacks, uint8_t kind, int32_t index, uint8_t member)
{
    implemented_kind(kind);
    if (const ReadMemberHandler handler = find_read_member(kind, member)) {
        MemberCall call{interpreter, kind, index};
        handler(call, stacks);
    }
}

bool object_statement(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const uint16_t index = code.read_u16();
    const uint8_t member = code.read_u8();
    object_dispatch(interpreter, kind, index, member);
    return false;
}

// The member byte is read only after object_element_index, because the array's subscripts come
// between the number and the member in the stream.
bool object_element_statement(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const uint16_t number = code.read_u16();
    const int32_t index = object_element_index(interpreter, kind, number);
    const uint8_t member = code.read_u8();
    object_dispatch(interpreter, kind, index, member);
    return false;
}

// The caller has already consumed opcode 12 and the kind byte; only the slot and the member
// remain.
void object_argument_statement(Interpreter& interpreter, uint8_t kind)
{
    CodeStream& code = interpreter.code();
    const uint16_t index = parameter_object_index(interpreter, code.read_u8());
    const uint8_t member = code.read_u8();
    object_dispatch(interpreter, kind, index, member);
}

void token_object_property(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const uint16_t index = code.read_u16();
    const uint8_t member = code.read_u8();
    property_reader(interpreter, stacks, kind, index, member);
}

void token_object_element(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const uint16_t number = code.read_u16();
    const int32_t index = object_element_index(interpreter, kind, number);
    const uint8_t member = code.read_u8();
    property_reader(interpreter, stacks, kind, index, member);
}

// Kind and index come from the parameter already decoded by the caller; only the member byte and
// its operands follow.
void read_object_parameter(Interpreter& interpreter, EvalStacks& stacks, uint8_t kind, uint16_t index)
{
    const uint8_t member = interpreter.code().read_u8();
    property_reader(interpreter, stacks, kind, index, member);
}

// Form 12 reads a one-byte slot; every other form reads a u16. Form 29 treats it as an array
// number with subscripts following, while any other form uses it directly, so number 5 gives index
// 5.
int32_t read_reference_index(Interpreter& interpreter, uint8_t form, uint8_t kind)
{
    CodeStream& code = interpreter.code();
    if (form == kRefParameter)
        return parameter_object_index(interpreter, code.read_u8());
    const uint16_t number = code.read_u16();
    if (form == kRefElement)
        return object_element_index(interpreter, kind, number);
    return number;
}

ObjectRef read_object_operand(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint8_t form = code.read_u8();
    const uint8_t kind = code.read_u8();
    return ObjectRef{kind, read_reference_index(interpreter, form, kind)};
}

// Same result as read_object_operand, but with the kind byte before the form byte.
ObjectRef read_kind_first_operand(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const uint8_t form = code.read_u8();
    return ObjectRef{kind, read_reference_index(interpreter, form, kind)};
}

// At the end byte, item is left unchanged and only the kind byte is consumed.
bool read_object_list_item(Interpreter& interpreter, ObjectRef& item)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    if (kind == kListEnd)
        return false;
    const uint8_t form = code.read_u8();
    item = ObjectRef{kind, read_reference_index(interpreter, form, kind)};
    return true;
}

}
