// The top-level opcode table, and the scalar assignments it leads to.
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "exec/statement_handlers.hpp"
#include "exec/structures.hpp"
#include "exec/statement_table.hpp"
#include "objects/object_access.hpp"
#include "values/value_store.hpp"

namespace basalt {

namespace {

// Opcodes are sparse. Codes 1 and 42 are both "let": one takes a global and the other a local, as
// their layouts show. The layout strings describe the operands each handler reads.
constexpr StatementEntry kOpcodes[] = {
    // code name           layout                        handler
    {0, "group", "u8", statement_group},
    {1, "let", "gvar '=' expr", assign_global},
    {3, "letelement", "kind s16 subscripts '=' expr", assign_element},
    {8, "object", "object", object_statement},
    {11, "endbody", "", end_of_body},
    {12, "letarg", "argassign", assign_argument},
    {14, "result", "expr", function_result},
    {29, "objectelement", "objectelement", object_element_statement},
    {33, "continue", "", no_operation},
    {34, "end", "", end_of_code},
    {37, "structure", "structure", structure_statement},
    {38, "structureelement", "structureelement", assign_structure_element_field},
    {40, "structurecopy", "structurecopy", copy_structure},
    {41, "structureelementcopy", "structureelementcopy", copy_structure_element},
    {42, "let", "lvar '=' expr", assign_local},
};

// Stores the value just evaluated into a scalar of one of the stores, by the
// kind of the variable: numbers are converted, strings stored as they are.
void store_scalar(RuntimeState& state, uint8_t kind, int16_t index, ScalarStores stores, uint8_t value_kind)
{
    // LastString and LastNumber hold the value just evaluated. The variable's kind, not the
    // value's kind, picks the conversion.
    switch (kind) {
    case KindString: stores.string_at(index) = state.last_string; break;
    case KindFixedString: store_fixed(stores.fixed_at(index), state.last_string); break;
    case KindVariant:
        // When the store has no variants, the assignment is dropped silently.
        if (!stores.variants)
            break;
        if (value_kind == String)
            assign_variant_string(stores.variant_at(index), state.last_string);
        else
            assign_variant_number(stores.variant_at(index), state.last_number);
        break;
    // Any kind that is neither a string nor a numeric kind stores nothing. Numbers are placed at
    // value_position(index, kind) in the store for that kind.
    default:
        if (is_numeric_kind(kind))
            store_at(stores.numbers[kind], kind, value_position(index, kind), state.last_number);
        break;
    }
}

}

// The rows and the dispatch are both built at compile time from kOpcodes, so names and handlers
// cannot drift apart.
constexpr auto kOpcodeRows = make_rows<StatementRow>(kOpcodes);
constexpr auto kOpcodeDispatch = make_dispatch<StatementHandler>(kOpcodes, nullptr, statement_not_available);

std::span<const StatementRow> opcode_rows() { return kOpcodeRows; }

DispatchView<StatementHandler> opcode_dispatch() { return kOpcodeDispatch.view(); }

// The kind byte and the s16 index precede the expression in the code and must be read first.
bool assign_global(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const int16_t index = code.read_s16();
    RuntimeState& state = interpreter.state();
    // evaluate writes straight into LastNumber and LastString. Unlike evaluate_last, it leaves a
    // pending LastString unsettled after a numeric result.
    const uint8_t value_kind = interpreter.evaluate(state.last_number, state.last_string);
    // Only the kinds that read LastString in store_scalar need the pending value copied in. A
    // numeric target saves that copy.
    if (!is_numeric_kind(kind))
        interpreter.settle_pending_last_string();
    store_scalar(state, kind, index, ScalarStores::globals(state), value_kind);
    return false;
}

// The same as assign_global, but the value is stored into the current frame's locals.
bool assign_local(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint8_t kind = code.read_u8();
    const int16_t index = code.read_s16();
    RuntimeState& state = interpreter.state();
    const uint8_t value_kind = interpreter.evaluate(state.last_number, state.last_string);
    if (!is_numeric_kind(kind))
        interpreter.settle_pending_last_string();
    store_scalar(state, kind, index, ScalarStores::locals(state.current_frame()), value_kind);
    return false;
}

}
