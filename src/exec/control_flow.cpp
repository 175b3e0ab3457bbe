// Control flow: jumps, FOR/NEXT, GOSUB/RETURN, SELECT/CASE, and the ends of
// runs and subroutine bodies.
#include "exec/statement_handlers.hpp"
#include "values/value_store.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace basalt {

namespace {

// The storage of a FOR loop's variable: a numeric store and a byte position, or
// a variant.
struct LoopVariable {
    // Set for a numeric kind, with position the byte offset of the value inside it. variant is set
    // only for a global Variant. For any other case both stay null: FOR then stores nothing and
    // NEXT steps a value of 0.
    ByteStore* store = nullptr;
    size_t position = 0;
    Variant* variant = nullptr;
};

// Scope 1 takes the global stores and any other scope the running call's frame. The byte position
// is index times the kind's width, so index 3 of a 4-byte kind starts at byte 12. A Variant
// outside scope 1, or any other kind, gives an empty result.
LoopVariable locate_loop_variable(RuntimeState& state, uint8_t scope, uint8_t kind, uint16_t index)
{
    LoopVariable variable;
    if (is_numeric_kind(kind)) {
        variable.store = scope == 1 ? &state.number_vars[kind] : &state.current_frame().numbers[kind];
        variable.position = static_cast<size_t>(index) * kKindWidth[kind];
    } else if (kind == KindVariant && scope == 1) {
        variable.variant = &ScalarStores::globals(state).variant_at(index);
    }
    return variable;
}

// For a whole loop variable v: v <= limit exactly when v <= floor(limit),
// and v >= limit when v >= ceil(limit); limits beyond the 32-bit range (or
// not a number) become one beyond it (or a limit nothing reaches).
int64_t whole_loop_limit(double limit, bool upward)
{
    // Upward loops go on while v <= limit. A limit of 5.7 gives 5, so v = 5 goes on and v = 6
    // ends. NaN fails the test and gives INT32_MIN - 1, which no 32-bit value reaches, so the loop
    // ends.
    if (upward) {
        if (!(limit >= -2147483648.0))
            return int64_t(INT32_MIN) - 1;
        return limit >= 2147483647.0 ? INT32_MAX : static_cast<int64_t>(std::floor(limit));
    }
    // Downward mirror: a limit of 5.2 gives 6, so v = 6 goes on and v = 5 ends. A limit at or
    // below INT32_MIN becomes INT32_MIN, which every 32-bit value reaches.
    if (!(limit <= 2147483647.0))
        return int64_t(INT32_MAX) + 1;
    return limit <= -2147483648.0 ? INT32_MIN : static_cast<int64_t>(std::ceil(limit));
}

[[noreturn]] void raise_select_index(unsigned index)
{
    throw RuntimeError("SELECT index " + std::to_string(index) + " exceeds the 11 nesting levels");
}

}

// The condition is evaluated before the offset is read because the offset follows the expression
// in the stream. A result of 0 takes the jump. Returning false keeps the statement loop running;
// true would end the run.
bool conditional_jump(Interpreter& interpreter)
{
    interpreter.evaluate_last();
    CodeStream& code = interpreter.code();
    const uint32_t offset = code.read_u32();
    if (interpreter.state().last_number == 0.0)
        code.seek_relative(offset);
    return false;
}

bool go_to(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    code.seek_relative(code.read_u32());
    return false;
}

// The operands come in stream order: variable, start, limit, step, then the offset past the loop.
// The start is stored before the limit and step are evaluated, so those expressions see the
// variable's new value.
bool for_loop(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    ForRecord record;
    record.scope = code.read_u8();
    record.kind = code.read_u8();
    record.index = code.read_u16();
    const uint8_t start_kind = interpreter.evaluate_last();
    const double start = state.last_number;

    LoopVariable variable = locate_loop_variable(state, record.scope, record.kind, record.index);
    if (variable.store)
        store_at(*variable.store, record.kind, variable.position, start);
    else if (variable.variant)
        start_kind == String ? assign_variant_string(*variable.variant, state.last_string)
                             : assign_variant_number(*variable.variant, start);

    record.limit = interpreter.evaluate_number();
    record.step = interpreter.evaluate_number();
    const uint32_t offset = code.read_u32();

    // The body is skipped when the start is already past the limit, for example FOR i = 5 TO 1
    // with step 1. No record is pushed, so the matching NEXT is never reached. A step of 0 never
    // skips.
    if ((record.step < 0 && start < record.limit) || (record.step > 0 && start > record.limit)) {
        code.seek_relative(offset);
        return false;
    }
    // This fast path needs an Integer or Long variable and a whole step within 32 bits. A step of
    // 2.0 gives whole_step 2. A step of 0.5 leaves the record without a whole step.
    if ((record.kind == KindLong || record.kind == KindInteger) && record.step >= -2147483648.0 &&
        record.step <= 2147483647.0 && record.step == std::trunc(record.step)) {
        record.whole_step = static_cast<int32_t>(record.step);
        record.whole_limit = whole_loop_limit(record.limit, record.whole_step > 0);
        // A step of 0 keeps the general NEXT, which ends the loop.
        if (record.scope == 1 && record.whole_step != 0)
            record.whole_store = &state.number_vars[record.kind];
    }
    // Slots above for_top hold finished records. They are overwritten in place, so the vector
    // grows only at a new greatest nesting depth.
    if (state.for_top == state.for_stack.size())
        state.for_stack.push_back(record);
    else
        state.for_stack[state.for_top] = record;
    ++state.for_top;
    ++state.for_depth;
    return false;
}

// Returns true while the loop goes on, and the caller then jumps back into the body. When the loop
// ends, the top record is popped. last_number is left holding the step.
bool step_loop(RuntimeState& state)
{
    if (state.for_top == 0) [[unlikely]]
        throw RuntimeError("NEXT without FOR");
    const ForRecord& record = state.for_stack[state.for_top - 1];
    state.last_number = record.step;

    // Add the step in the variable's own width: integers wrap, floats round to
    // their precision. The value read back is the loop value.
    double value = 0;
    // The variable is located again on each step because the global stores and frames can be
    // resized while the body runs.
    LoopVariable variable = locate_loop_variable(state, record.scope, record.kind, record.index);
    if (variable.store) {
        ByteStore& store = *variable.store;
        const uint8_t kind = record.kind;
        const size_t at = variable.position;
        // 32-bit fast path, taken only when the value lies inside the store. The add goes through
        // uint32_t to wrap without overflow.
        if ((kind == KindLong || kind == KindInteger) && at + 4 <= store.size()) {
            int32_t current;
            std::memcpy(&current, store.data() + at, 4);
            const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(current) +
                                                      static_cast<uint32_t>(trunc32(record.step)));
            std::memcpy(store.data() + at, &next, 4);
            value = next;
        } else if (kind <= KindLong) {
            const int64_t sum = static_cast<int64_t>(load_at(store, kind, at)) + trunc32(record.step);
            store_at(store, kind, at, static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(sum))));
            value = load_at(store, kind, at);
        } else {
            // Floating kinds add through checked with the operation named NEXT. The value is read
            // back so that the store's rounding counts in the limit test.
            const double current = load_at(store, kind, at);
            store_at(store, kind, at, checked(current + record.step, current, record.step, "NEXT"));
            value = load_at(store, kind, at);
        }
    } else if (variable.variant) {
        // A Variant is converted with the state's decimal separator, so one that holds text still
        // steps as a number.
        const double current = variant_number(*variable.variant, state.decimal_separator);
        assign_variant_number(*variable.variant, checked(current + record.step, current, record.step, "NEXT"));
        value = variant_number(*variable.variant, state.decimal_separator);
    }

    // The test compares against the original limit, not whole_limit. With a step of 0 neither
    // branch holds, so the loop ends after one pass.
    if ((record.step < 0 && value >= record.limit) || (record.step > 0 && value <= record.limit))
        return true;
    --state.for_top;
    --state.for_depth;
    return false;
}

namespace {

// The whole step of a loop variable at `at` in `store`; true while the loop
// goes on.
[[gnu::always_inline]] inline bool step_whole(RuntimeState& state, const ForRecord& record, ByteStore& store, size_t at)
{
    // Mirrors step_loop's 32-bit branch but tests against whole_limit. With an upward limit of
    // 10.5, whole_limit is 10: next = 10 goes on and 11 ends, as v <= 10.5 would decide.
    state.last_number = record.step;
    const int32_t step = record.whole_step;
    int32_t current;
    std::memcpy(&current, store.data() + at, 4);
    const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(current) + static_cast<uint32_t>(step));
    std::memcpy(store.data() + at, &next, 4);
    if (step > 0 ? next <= record.whole_limit : next >= record.whole_limit)
        return true;
    --state.for_top;
    --state.for_depth;
    return false;
}

}

// The index is multiplied by 4 because only Integer and Long records take this path. A local has
// no whole_store: it needs a whole step other than 0, a running call and a value inside the
// frame's store. Everything else falls back to step_loop.
bool step_whole_loop(RuntimeState& state)
{
    // step_loop for a loop with a whole step on an Integer or Long variable,
    // where the variable is in its store. A global's store is in the record
    // (only with a whole step), and the global lies inside it: FOR stored the
    // start there, and the global stores only grow. A local's is the running
    // call's.
    if (state.for_top != 0) [[likely]] {
        const ForRecord& record = state.for_stack[state.for_top - 1];
        const size_t at = static_cast<size_t>(record.index) * 4;
        if (record.whole_store) [[likely]]
            return step_whole(state, record, *record.whole_store, at);
        if (record.whole_step != 0 && state.call_depth > 0) {
            ByteStore& store = state.current_frame().numbers[record.kind];
            if (at + 4 <= store.size())
                return step_whole(state, record, store, at);
        }
    }
    return step_loop(state);
}

// The offset is read first so the stream moves past it whether or not the loop goes on.
bool next_loop(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    const uint32_t offset = code.read_u32();
    if (step_loop(interpreter.state()))
        code.seek_relative(offset);
    return false;
}

// Jumps out of the loop, then drops the innermost FOR record if there is one.
bool exit_for(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    code.seek_relative(code.read_u32());
    if (state.for_top > 0)
        --state.for_top;
    return false;
}

// Saves the position just after the offset as the return point. gosub_recorded lets a later RETURN
// at depth 0 reuse slot 0 instead of failing.
bool gosub(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const uint32_t offset = code.read_u32();
    if (state.gosub_depth >= kGosubLevels) [[unlikely]]
        throw RuntimeError("GOSUB nested more than 101 levels deep");
    state.gosub_stack[static_cast<size_t>(state.gosub_depth++)] = static_cast<uint32_t>(code.position());
    state.gosub_recorded = true;
    code.seek_relative(offset);
    return false;
}

bool return_from_gosub(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (state.gosub_depth > 0)
        --state.gosub_depth;
    else if (!state.gosub_recorded) [[unlikely]]
        throw RuntimeError("RETURN without GOSUB");
    // At depth 0 after any GOSUB has run, this returns again to the position stored by the
    // outermost one.
    interpreter.code().seek(state.gosub_stack[static_cast<size_t>(state.gosub_depth)]);
    return false;
}

// The nesting level comes from the code, not from a counter. The selector is kept per level along
// with a flag that says whether it is text or a number.
bool select_case(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    const uint8_t index = interpreter.code().read_u8();
    if (index >= kSelectLevels) [[unlikely]]
        raise_select_index(index);
    state.select_depth = index;
    if (interpreter.evaluate_last() == String) {
        state.select_strings[index] = state.last_string;
        state.select_is_string[index] = 1;
    } else {
        state.select_numbers[index] = state.last_number;
        state.select_is_string[index] = 0;
    }
    return false;
}

// count counts operands, and a range uses two of them. For CASE 1, 2 TO 5 the count is 3. Form 2
// tests equality and form 19 matches a non-zero condition. Any other form is a range, and the byte
// after its lower bound is read and skipped before the upper bound.
bool case_items(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const unsigned count = code.read_u8();
    const uint8_t index = state.select_depth;
    if (index >= kSelectLevels) [[unlikely]]
        raise_select_index(index);
    const bool is_string = state.select_is_string[index] != 0;
    const std::string& select_text = state.select_strings[index];
    const double select_number = state.select_numbers[index];

    // Items are evaluated into scratch places, except a range's upper bound,
    // which goes to LastNumber / LastString. Every item is evaluated, also after
    // a match, so that the stream moves past all of them.
    double number = 0;
    std::string text;
    bool matched = false;
    for (unsigned counter = 1; counter <= count;) {
        const uint8_t form = code.read_u8();
        interpreter.evaluate(number, text);
        ++counter;
        if (form == 2) {
            if (!matched)
                matched = is_string ? text == select_text : number == select_number;
        } else if (form == 19) {
            if (!matched)
                matched = number != 0;
        } else {
            code.read_u8();
            interpreter.evaluate_last();
            ++counter;
            if (!matched)
                matched = is_string ? !(select_text < text) && !(state.last_string < select_text)
                                    : number <= select_number && select_number <= state.last_number;
        }
    }
    // The offset follows every item, so it is read only after all of them. A CASE that matched
    // nothing jumps by it.
    const uint32_t offset = code.read_u32();
    if (!matched)
        code.seek_relative(offset);
    return false;
}

// The depth never drops below 0, so an extra END SELECT is harmless.
bool end_select(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (state.select_depth > 0)
        --state.select_depth;
    return false;
}

// Returning true ends the run.
bool end_of_code(Interpreter&) { return true; }

// Requires a running call with a saved return position. Returning true ends the run the body
// executes in. No seek happens here, unlike return_from_body.
bool end_of_body(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (state.call_depth <= 0 || state.return_stack.empty()) [[unlikely]]
        throw RuntimeError("end of a subroutine body reached outside a call");
    state.leave_call_level();
    state.return_stack.pop_back();
    return true;
}

// The resume position is read at the call depth that leave_call_level leaves behind, then popped
// from the return stack.
bool return_from_body(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (state.call_depth <= 0 || state.return_stack.size() < static_cast<size_t>(state.call_depth)) [[unlikely]]
        throw RuntimeError("RETURN from a subroutine outside a call");
    state.leave_call_level();
    interpreter.code().seek(state.return_stack[static_cast<size_t>(state.call_depth)]);
    state.return_stack.pop_back();
    return true;
}

// The result is saved by kind in saved_string or saved_number. last_kind records which of the two
// holds it.
bool function_result(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    state.last_kind = interpreter.evaluate_last();
    if (state.last_kind == String)
        state.saved_string = state.last_string;
    else
        state.saved_number = state.last_number;
    return false;
}

}
