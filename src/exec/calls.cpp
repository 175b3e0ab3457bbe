/*
 * Executes calls of the program's own subroutines and functions. The caller writes each argument
 * into slot call_depth * kArgumentSlots + i, either as a value or as a kind byte plus a reference
 * index. run_body then pushes the resume position, enters a new level, jumps four bytes past the
 * body address, runs the interpreter and seeks back. Inside the body those slots are read at
 * call_depth - 1, for example by parameter_reference and assign_argument. The expression operands
 * wrap this in call_from_expression, which keeps the caller's pending result and pushes the
 * callee's, while variable argument lists go into 1-based vararg stores with counts.
 */
#include "exec/calls.hpp"

#include "exec/arrays.hpp"
#include "exec/structures.hpp"
#include "objects/object_access.hpp"
#include "objects/object_tables.hpp"
#include "values/value_store.hpp"

#include <cmath>

namespace basalt {

namespace {

// Byte 33 after a call makes run_continuation run the executor again, byte 11 ends a variable
// argument list, and -1 as a reference index means the argument passes on a reference this level
// received.
constexpr uint8_t kContinuation = 33;
constexpr uint8_t kListEnd = 11;
constexpr int16_t kPassedOn = -1;

// One argument of a call into slot i of the level about to be entered.
void write_argument(Interpreter& interpreter, unsigned i)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    // The slot belongs to level call_depth, which the callee sees as call_depth - 1 once run_body
    // has entered it; at depth 2, argument 3 lands in slot 2 * kArgumentSlots + 3.
    const size_t slot = static_cast<size_t>(state.call_depth) * kArgumentSlots + i;
    const uint8_t code_byte = code.read_u8();
    // Code bytes below 13, other than the variant kind, pass by value: the expression is evaluated
    // and its string or number is copied. Every other code byte passes a reference.
    if (code_byte < 13 && code_byte != KindVariant) {
        const uint8_t kind = interpreter.evaluate_last();
        state.ensure_argument_slot(slot);
        if (kind == String)
            state.param_strings[slot] = state.last_string;
        else
            state.param_values[slot] = state.last_number;
        return;
    }
    // Read as signed 16 bits, so the code's own -1 compares equal to kPassedOn.
    int32_t index = code.read_s16();
    // Only the code's own -1 passes a received reference on: an element
    // whose number works out as -1 is an element like any other.
    const bool passed_on = index == kPassedOn;
    // Variant arrays and codes 29 and above carry a form byte. Forms 29, 3 and 38 have subscripts
    // after them, which turn the array number into an element number; other forms keep the index
    // as read.
    if (!passed_on && (code_byte == KindVariant || code_byte >= 29)) {
        const uint8_t form = code.read_u8();
        if (form == 29 || form == 3 || form == 38)
            index = resolve_element_reference(interpreter, code_byte, form, index);
    }
    // The next byte is a parameter number of the running call, and only its stored index is
    // copied; the kind stored is this argument's own code byte.
    if (passed_on)
        index = parameter_reference(state, code.read_u8()).index;
    state.ensure_argument_slot(slot);
    // The index is narrowed to 16 bits, so an element number of 70000 is stored as 4464.
    state.param_kinds[slot] = ParamRef{code_byte, static_cast<uint16_t>(index)};
}

// Runs a body: the resume position goes on the return stack, the level is
// entered, and the caller's position is restored afterwards.
enum class LevelEntry { Grow, CountOnly };

void run_body(Interpreter& interpreter, double address, LevelEntry entry)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const size_t resume = code.position();
    // The resume position is pushed before the level is entered and before the address is checked,
    // so both have already happened when an address is rejected.
    state.return_stack.push_back(static_cast<uint32_t>(resume));
    if (entry == LevelEntry::Grow)
        state.enter_call_level();
    else
        state.enter_call_level_unsized();
    // The negated form also rejects a NaN address. The body starts four bytes in, so with a
    // 100-byte program address 96 passes and 97 fails.
    if (!(address >= 0 && address + 4 <= static_cast<double>(code.size()))) [[unlikely]]
        throw RuntimeError("call of code address " + std::to_string(static_cast<int64_t>(address)) +
                           " outside the program");
    code.seek(static_cast<size_t>(address) + 4);
    interpreter.run();
    // Returning to the position after the call's operands lets the caller carry on as if the call
    // were one statement.
    code.seek(resume);
}

}

void run_continuation(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    // At the end of the code there is no byte to test. A byte other than 33 is unread so that the
    // next statement starts with it.
    if (code.at_end())
        return;
    if (code.read_u8() == kContinuation)
        interpreter.run();
    else
        code.unread_u8();
}

namespace {

// The items are gathered in local stores first, so a failing evaluation or an overflow throws
// before the previous list's counts and values are touched.
void read_vararg_items(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    std::array<double, kVarArgCapacity> numbers;
    std::vector<std::string> strings;
    int number_count = 0;
    // One byte is consumed before each item; 11 ends the list, and any other byte is only a
    // separator.
    while (code.read_u8() != kListEnd) {
        if (interpreter.evaluate_last() == String) {
            if (strings.size() == kVarArgCapacity) [[unlikely]]
                throw RuntimeError("more than 256 string arguments in a variable argument list");
            strings.push_back(state.last_string);
        } else {
            if (number_count == kVarArgCapacity) [[unlikely]]
                throw RuntimeError("more than 256 numeric arguments in a variable argument list");
            numbers[static_cast<size_t>(number_count++)] = state.last_number;
        }
    }
    state.vararg_number_count = number_count;
    state.vararg_string_count = static_cast<int32_t>(strings.size());
    // The lists are 1-based: the first number goes to index 1, which fn_vararg_number(1) reads
    // back.
    for (int i = 0; i < number_count; ++i)
        state.vararg_numbers[static_cast<size_t>(i) + 1] = numbers[static_cast<size_t>(i)];
    if (state.vararg_strings.size() < strings.size() + 1)
        state.vararg_strings.resize(strings.size() + 1);
    for (size_t i = 0; i < strings.size(); ++i)
        state.vararg_strings[i + 1] = std::move(strings[i]);
}

// The shared protocol of the call operands: run the body with the caller's
// pending function result saved around it, then push the callee's result.
void call_from_expression(Interpreter& interpreter, EvalStacks& stacks, uint8_t result_type, double address,
                          LevelEntry entry)
{
    RuntimeState& state = interpreter.state();
    // The caller's own pending result is put back after the call; most
    // functions never set a string result, so an empty one costs nothing.
    std::string saved_string;
    // The string is copied only when one is pending, so in the common case nothing is allocated.
    if (!state.saved_string.empty())
        saved_string = state.saved_string;
    const double saved_number = state.saved_number;
    run_body(interpreter, address, entry);
    // Result type 0 pushes the string result. A variant result is pushed as a string only if the
    // callee's last evaluation was a string, and every other type pushes the number.
    if (result_type == 0 || (result_type == KindVariant && state.last_kind == String))
        stacks.push_string(state.saved_string);
    else
        stacks.push_number(state.saved_number);
    // The swap puts the caller's string back and leaves the callee's in the local, which is then
    // dropped; when both are empty, nothing is touched.
    if (!saved_string.empty() || !state.saved_string.empty())
        state.saved_string.swap(saved_string);
    state.saved_number = saved_number;
    run_continuation(interpreter);
}

// The other result types return at once, having read only the type byte of the operand.
bool acts_on_result(uint8_t result_type) { return result_type == 0 || (result_type >= 2 && result_type <= 9); }

}

namespace {

[[gnu::noinline]] void call_keeping_saved_string(Interpreter& interpreter, uint32_t entry, size_t resume)
{
    RuntimeState& state = interpreter.state();
    // The caller's pending string is copied before the compiled call and swapped back afterwards,
    // so the callee's string result is dropped.
    std::string saved_string = state.saved_string;
    interpreter.call_compiled_body(entry + 4, static_cast<uint32_t>(resume));
    state.saved_string.swap(saved_string);
}

}

double call_numeric_function(Interpreter& interpreter, uint32_t entry, size_t resume)
{
    RuntimeState& state = interpreter.state();
    // As call_from_expression: the caller's pending result is put back after
    // the call. Most callers have no string result pending, and then nothing
    // is copied.
    const double saved_number = state.saved_number;
    if (!state.saved_string.empty()) [[unlikely]] {
        call_keeping_saved_string(interpreter, entry, resume);
    } else {
        // The body is entered four bytes past the entry, as run_body does.
        interpreter.call_compiled_body(entry + 4, static_cast<uint32_t>(resume));
        // With no caller string pending, any string the callee left is cleared so that it is not
        // taken as the caller's result.
        state.saved_string.clear();
    }
    // The callee's result is taken before the caller's pending number is restored over it.
    const double result = state.saved_number;
    state.saved_number = saved_number;
    return result;
}

void raise_parameter_outside(uint32_t number)
{
    throw RuntimeError("parameter " + std::to_string(number) + " read outside a subroutine or function");
}

void store_parameter(RuntimeState& state, uint8_t kind, unsigned number, double x)
{
    // The slot is made to exist before the value is converted, which may fail.
    double* place;
    // The running level's own slots are used directly; a higher number goes through the general
    // argument store of level call_depth - 1.
    if (number < state.level_slots()) [[likely]] {
        place = state.level_values() + number;
    } else {
        const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + number;
        state.ensure_argument_slot(slot);
        place = &state.param_values[slot];
    }
    double stored = x;
    // Narrow kinds keep the low bits of the 32-bit truncation, so a Byte given 300.7 stores 44 and
    // a Short given 40000 stores -25536. Other kinds store x unchanged.
    switch (kind) {
    case KindByte: stored = static_cast<uint8_t>(trunc32(x)); break;
    case KindWord: stored = static_cast<uint16_t>(trunc32(x)); break;
    case KindShort: stored = static_cast<int16_t>(trunc32(x)); break;
    case KindInteger:
    case KindLong: stored = trunc32(x); break;
    default: break;
    }
    *place = stored;
}

ParamRef& parameter_reference(RuntimeState& state, unsigned number)
{
    if (state.call_depth <= 0) [[unlikely]]
        throw RuntimeError("parameter " + std::to_string(number) + " used outside a subroutine or function");
    // The slot is made to exist, so a reference never written reads as whatever
    // ensure_argument_slot fills it with.
    const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + number;
    state.ensure_argument_slot(slot);
    return state.param_kinds[slot];
}

// form is not used here. Variant arrays use their kind's descriptor, code 29 uses a declared
// structure array within kStructureArrays, and every other code goes to object_element_index.
int32_t resolve_element_reference(Interpreter& interpreter, uint8_t code_byte, [[maybe_unused]] uint8_t form,
                                  int32_t array_number)
{
    RuntimeState& state = interpreter.state();
    const ArrayDescriptor* descriptor = nullptr;
    if (code_byte == KindVariant) {
        descriptor = &array_descriptor(state, KindVariant, array_number);
    } else if (code_byte == 29) {
        if (array_number < 0 || array_number >= kStructureArrays || !state.struct_array_descriptors[static_cast<size_t>(array_number)])
            throw RuntimeError("structure array " + std::to_string(array_number) + " was never declared");
        descriptor = state.struct_array_descriptors[static_cast<size_t>(array_number)].get();
    } else {
        return object_element_index(interpreter, code_byte, array_number);
    }
    const double sum = element_index_sum(interpreter, *descriptor);
    // The floating sum of base and element offset is truncated to 32 bits only here.
    return trunc32(sum);
}

bool call_subroutine(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    // Statement layout: argument count, 32-bit body address, then one argument per count.
    const unsigned count = code.read_u8();
    const uint32_t address = code.read_u32();
    for (unsigned i = 0; i < count; ++i)
        write_argument(interpreter, i);
    run_body(interpreter, address, LevelEntry::Grow);
    run_continuation(interpreter);
    return false;
}

bool call_at_address(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const unsigned count = code.read_u8();
    // The address is an expression truncated to 32 bits. Unlike call_subroutine, no continuation
    // byte is tested after the body.
    const int32_t address = trunc32(interpreter.evaluate_number());
    for (unsigned i = 0; i < count; ++i)
        write_argument(interpreter, i);
    run_body(interpreter, address, LevelEntry::Grow);
    return false;
}

bool call_with_varargs(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    // The byte after the statement code is read and dropped. This form alone enters its level with
    // LevelEntry::CountOnly.
    code.read_u8();
    const uint32_t address = code.read_u32();
    read_vararg_items(interpreter);
    run_body(interpreter, address, LevelEntry::CountOnly);
    return false;
}

bool call_at_address_with_varargs(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    code.read_u8();
    const int32_t address = trunc32(interpreter.evaluate_number());
    read_vararg_items(interpreter);
    run_body(interpreter, address, LevelEntry::Grow);
    return false;
}

void token_user_function(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t result_type = code.read_u8();
    if (!acts_on_result(result_type))
        return;
    const unsigned count = code.read_u8();
    const uint32_t address = code.read_u32();
    for (unsigned i = 0; i < count; ++i)
        write_argument(interpreter, i);
    call_from_expression(interpreter, stacks, result_type, address, LevelEntry::Grow);
}

void token_vararg_function(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t result_type = code.read_u8();
    if (!acts_on_result(result_type))
        return;
    code.read_u8();
    const uint32_t address = code.read_u32();
    read_vararg_items(interpreter);
    call_from_expression(interpreter, stacks, result_type, address, LevelEntry::Grow);
}

void token_indirect_function(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t result_type = code.read_u8();
    if (!acts_on_result(result_type))
        return;
    const unsigned count = code.read_u8();
    // Indirect function addresses are rounded, not truncated as in call_at_address, so 10.6 calls
    // address 11.
    const int32_t address = round32(interpreter.evaluate_number());
    for (unsigned i = 0; i < count; ++i)
        write_argument(interpreter, i);
    call_from_expression(interpreter, stacks, result_type, address, LevelEntry::Grow);
}

void token_indirect_vararg_function(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t result_type = code.read_u8();
    if (!acts_on_result(result_type))
        return;
    code.read_u8();
    const int32_t address = round32(interpreter.evaluate_number());
    read_vararg_items(interpreter);
    call_from_expression(interpreter, stacks, result_type, address, LevelEntry::Grow);
}

bool assign_argument(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const uint8_t code_byte = code.read_u8();
    // These codes carry nothing more, not even the slot.
    if (code_byte == KindFixedString || (code_byte >= 10 && code_byte <= 12) || (code_byte >= 23 && code_byte <= 28))
        return false;
    if (code_byte >= 30) {
        object_argument_statement(interpreter, code_byte);
        return false;
    }
    const unsigned number = code.read_u8();
    if (state.call_depth <= 0) [[unlikely]]
        throw RuntimeError("argument " + std::to_string(number) + " assigned outside a subroutine or function");
    // Argument assignment happens inside a body, so the slot belongs to level call_depth - 1.
    const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + number;
    state.ensure_argument_slot(slot);

    if (code_byte == KindString) {
        interpreter.evaluate_last();
        state.param_strings[slot] = state.last_string;
    } else if (is_numeric_kind(code_byte)) {
        store_parameter(state, code_byte, number, interpreter.evaluate_number());
    } else if (code_byte == KindVariant) {
        // The variant argument's reference index names a global variant, which receives the value.
        const uint16_t index = state.param_kinds[slot].index;
        const uint8_t kind = interpreter.evaluate_last();
        Variant& variant = ScalarStores::globals(state).variant_at(index);
        if (kind == String)
            assign_variant_string(variant, state.last_string);
        else
            assign_variant_number(variant, state.last_number);
    } else if ((code_byte >= 13 && code_byte <= 20) || code_byte == 22) {
        // Codes 13 to 20 and 22 are array elements of kind code - 13 (15 gives kind 2). The
        // subscripts are read from the code before the value, in that order.
        const uint8_t kind = static_cast<uint8_t>(code_byte - 13);
        const size_t position = element_position(interpreter, kind, state.param_kinds[slot].index);
        const uint8_t value_kind = interpreter.evaluate_last();
        store_element(interpreter, kind, position, value_kind);
    } else if (code_byte == 29) {
        assign_structure_argument_field(interpreter, state.param_kinds[slot].index);
    }
    return false;
}

void fn_vararg_number_count(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(interpreter.state().vararg_number_count);
}

void fn_vararg_string_count(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(interpreter.state().vararg_string_count);
}

void fn_vararg_number(Interpreter& interpreter, EvalStacks& stacks)
{
    // Masking keeps the index within 0 to 255, so 257 reads entry 1 and -1 reads entry 255.
    const int32_t n = round32(interpreter.evaluate_number()) & 255;
    stacks.push_number(interpreter.state().vararg_numbers[static_cast<size_t>(n)]);
}

void fn_vararg_string(Interpreter& interpreter, EvalStacks& stacks)
{
    const size_t n = static_cast<size_t>(round32(interpreter.evaluate_number()) & 255);
    const std::vector<std::string>& slots = interpreter.state().vararg_strings;
    // An index past the string store yields an empty string, not an error.
    stacks.push_string(n < slots.size() ? std::string_view(slots[n]) : std::string_view());
}

namespace {

// Slot n of the level above the running one (the next call's arguments).
size_t next_level_slot(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    // n is counted from the start of level call_depth, the one the next call will enter, and is
    // not limited to kArgumentSlots.
    const int32_t n = round32(interpreter.evaluate_number());
    const int64_t slot = static_cast<int64_t>(state.call_depth) * kArgumentSlots + n;
    // At depth 0 with n = -1 the slot would be -1, which is rejected.
    if (slot < 0) [[unlikely]]
        throw RuntimeError("argument slot " + std::to_string(slot) + " lies before the start of its store");
    state.ensure_argument_slot(static_cast<size_t>(slot));
    return static_cast<size_t>(slot);
}

}

void fn_next_param_number(Interpreter& interpreter, EvalStacks& stacks)
{
    const size_t slot = next_level_slot(interpreter);
    stacks.push_number(interpreter.state().param_values[slot]);
}

void fn_next_param_string(Interpreter& interpreter, EvalStacks& stacks)
{
    const size_t slot = next_level_slot(interpreter);
    stacks.push_string(interpreter.state().param_strings[slot]);
}

void fn_function_result(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    // A nonzero byte reads the pending numeric result and zero reads the string one, without
    // making any call.
    if (interpreter.code().read_u8() != 0)
        stacks.push_number(state.saved_number);
    else
        stacks.push_string(state.saved_string);
}

}
