// Operands that read storage or the code: variables, literals, parameters and
// the dispatch of built-in function numbers.
#include "eval/function_table.hpp"
#include "values/number_format.hpp"
#include "eval/token_handlers.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "exec/structures.hpp"
#include "objects/object_access.hpp"
#include "values/value_store.hpp"

namespace basalt {

namespace {

// Pushes the scalar of kind `kind` at `index` from `stores`, which hold either the globals or the
// running call's variables. Both variable tokens end here.
void push_scalar(Interpreter& interpreter, EvalStacks& stacks, uint8_t kind, int16_t index, ScalarStores stores)
{
    switch (kind) {
    case KindString: stacks.push_string(stores.string_at(index)); break;
    // A fixed-length string is read into a fresh string slot rather than pushed as a ready string.
    case KindFixedString: read_fixed(stores.fixed_at(index), stacks.push_string_slot()); break;
    case KindVariant:
        // When the stores have no variants, a variant pushes nothing.
        if (stores.variants)
            push_variant(interpreter, stacks, stores.variant_at(index));
        break;
    default:
        // The byte position comes from value_position, which takes the kind as well as the index.
        if (is_numeric_kind(kind))
            stacks.push_number(load_at(stores.numbers[kind], kind, value_position(index, kind)));
        break; // kinds without storage push nothing
    }
}

}

// Both conversions use the program's decimal separator.
void push_variant(Interpreter& interpreter, EvalStacks& stacks, const Variant& variant)
{
    const char separator = interpreter.state().decimal_separator;
    if (variant.subtype == Variant::String) {
        // A String variant is scanned into a number when the expression is numeric and stays text
        // otherwise.
        if (stacks.kind == Number)
            stacks.push_number(scan_number(variant.text, separator));
        else
            stacks.push_string(variant.text);
    } else if (stacks.kind == String && stacks.string_count > 0) {
        variant_text(variant, separator, stacks.push_string_slot());
    } else {
        stacks.push_number(variant_number(variant, separator));
    }
}

// Reads a kind byte and then a signed 16-bit index from the code, in that order, and pushes that
// global.
void token_global_variable(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const int16_t index = code.read_s16();
    push_scalar(interpreter, stacks, kind, index, ScalarStores::globals(interpreter.state()));
}

void token_local_variable(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const int16_t index = code.read_s16();
    // The same code layout as a global, read from the current frame's stores instead.
    push_scalar(interpreter, stacks, kind, index, ScalarStores::locals(interpreter.state().current_frame()));
}

void token_literal(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    // A type byte selects the payload that follows: 0 a string with a signed 16-bit length, 1 an
    // unsigned byte, 2 a signed 16-bit value, 3 and 5 a signed 32-bit value, 4 an unsigned 16-bit
    // value, 6 a 32-bit float and 7 a 64-bit float.
    switch (code.read_u8()) {
    case 0: {
        const int16_t length = code.read_s16();
        if (length < 0) [[unlikely]]
            throw PayloadError("string literal with negative length " + std::to_string(length));
        stacks.push_string(code.read_bytes(static_cast<size_t>(length)));
        break;
    }
    case 1: stacks.push_number(code.read_u8()); break;
    case 2: stacks.push_number(code.read_s16()); break;
    case 3:
    case 5: stacks.push_number(code.read_s32()); break;
    case 4: stacks.push_number(code.read_u16()); break;
    case 6: stacks.push_number(code.read_f32()); break;
    case 7: stacks.push_number(code.read_f64()); break;
    // No bytes after the type byte are read here.
    default: break; // an unknown literal type carries no value
    }
}

void token_function_call(Interpreter& interpreter, EvalStacks& stacks)
{
    const uint8_t number = interpreter.code().read_u8();
    // The function number indexes function_dispatch(). A number with no handler pushes nothing.
    if (FunctionHandler handler = function_dispatch()[number])
        handler(interpreter, stacks);
}

void token_parameter(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    const uint8_t type = code.read_u8();
    const uint8_t number = code.read_u8();
    RuntimeState& state = interpreter.state();
    // A call_depth of 0 means no call is running, so no row of argument slots exists yet.
    if (state.call_depth <= 0) [[unlikely]]
        throw RuntimeError("parameter " + std::to_string(number) + " read outside a subroutine or function");
    // Each call level owns kArgumentSlots consecutive slots. At call_depth 2, parameter 3 is slot
    // kArgumentSlots + 3. A slot beyond the stored values reads as 0, or as an empty string.
    const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + number;
    const double value = slot < state.param_values.size() ? state.param_values[slot] : 0;
    switch (type) {
    case KindString:
        stacks.push_string(slot < state.param_strings.size() ? std::string_view(state.param_strings[slot])
                                                             : std::string_view());
        break;
    // Integer kinds are rounded to 32 bits and then narrowed. Byte keeps the low 8 bits (300 gives
    // 44, -1 gives 255), Short wraps signed (40000 gives -25536), and Word keeps the low 16 bits.
    case KindByte: stacks.push_number(round32(value) & 0xFF); break;
    case KindShort: stacks.push_number(static_cast<int16_t>(round32(value))); break;
    case KindWord: stacks.push_number(round32(value) & 0xFFFF); break;
    case KindInteger:
    case KindLong: stacks.push_number(round32(value)); break;
    case KindSingle:
    case KindDouble: stacks.push_number(value); break;
    case KindVariant: {
        // A Variant parameter goes through parameter_reference, whose index names a global
        // variant.
        const uint16_t index = parameter_reference(state, number).index;
        push_variant(interpreter, stacks, ScalarStores::globals(state).variant_at(index));
        break;
    }
    // Types 13 to 20 and 22 read an element through element_position and push_element, with kind
    // equal to the type minus 13, so type 13 gives kind 0.
    case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 22: {
        const uint8_t kind = static_cast<uint8_t>(type - 13);
        const size_t position = element_position(interpreter, kind, parameter_reference(state, number).index);
        push_element(interpreter, stacks, kind, position);
        break;
    }
    case 29:
        push_structure_parameter(interpreter, stacks, parameter_reference(state, number).index);
        break;
    default:
        // Every other type is an object passed by reference; the type is its kind.
        read_object_parameter(interpreter, stacks, type, parameter_reference(state, number).index);
        break;
    }
}

}
