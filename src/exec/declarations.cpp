// DIM: declarations of scalars of every kind, global and local. Arrays and
// objects share the statement and are declared by their own forms.
#include "exec/arrays.hpp"
#include "exec/statement_handlers.hpp"
#include "objects/object_tables.hpp"
#include "values/value_store.hpp"

namespace basalt {

namespace {

// Form 1 declares a scalar and form 3 an array. Kinds from 30 upward are objects.
constexpr uint8_t kFormScalar = 1;
constexpr uint8_t kFormArray = 3;
constexpr uint8_t kFirstObjectKind = 30;

// Grows a numeric store so that it holds the value at the index.
void reserve_value(ByteStore& store, uint8_t kind, int16_t index)
{
    // The store only grows and existing bytes are kept. For an 8-byte kind whose value starts at
    // byte 16, the store must reach 24 bytes.
    const size_t end = value_position(index, kind) + kKindWidth[kind];
    if (store.size() < end)
        store.resize(end);
}

template <typename Item>
void reserve_item(std::vector<Item>& list, int16_t index, Item fresh)
{
    // A negative index raises before anything grows. Index 2 on an empty list appends three fresh
    // items.
    if (index < 0) [[unlikely]]
        raise_negative_index(index);
    while (list.size() <= static_cast<size_t>(index))
        list.push_back(fresh);
}

TFixString fresh_fixed() { return TFixString{std::string(), 1}; }

void set_fixed_length(TFixString& record, int32_t length)
{
    // A negative length stores an empty value but keeps the negative length as given.
    record.value.assign(static_cast<size_t>(std::max(length, 0)), ' ');
    record.length = length;
}

// Locals are never reset. A fixed string still evaluates its length on every declaration and
// refills its value with spaces.
void declare_local(Interpreter& interpreter, uint8_t kind, int16_t index)
{
    Frame& frame = interpreter.state().current_frame();
    if (is_numeric_kind(kind)) {
        // Existing values stay: a local keeps what the previous call at this
        // depth left in it.
        reserve_value(frame.numbers[kind], kind, index);
    } else if (kind == KindString) {
        reserve_item(frame.strings, index, std::string());
    } else if (kind == KindFixedString) {
        reserve_item(frame.fixed_strings, index, fresh_fixed());
        const int32_t length = fixed_length(interpreter.state(), interpreter.evaluate_number());
        set_fixed_length(frame.fixed_strings[static_cast<size_t>(index)], length);
    }
}

// reset is true for scope 0 and clears the value. Another scope only makes room for it. A fixed
// string always evaluates its length so the stream moves past it. The record is resized only on
// reset or when its value is shorter than its stored length.
void declare_global(Interpreter& interpreter, uint8_t kind, int16_t index, bool reset)
{
    RuntimeState& state = interpreter.state();
    if (is_numeric_kind(kind)) {
        reserve_value(state.number_vars[kind], kind, index);
        if (reset)
            store_at(state.number_vars[kind], kind, value_position(index, kind), 0);
    } else if (kind == KindString) {
        reserve_item(state.string_vars, index, std::string());
        if (reset)
            state.string_vars[static_cast<size_t>(index)].clear();
    } else if (kind == KindFixedString) {
        reserve_item(state.fixed_string_vars, index, fresh_fixed());
        const int32_t length = fixed_length(interpreter.state(), interpreter.evaluate_number());
        TFixString& record = state.fixed_string_vars[static_cast<size_t>(index)];
        if (reset || record.value.size() < static_cast<size_t>(std::max(record.length, 0)))
            set_fixed_length(record, length);
    } else if (kind == KindVariant) {
        reserve_item(state.variants, index, Variant());
        if (reset)
            state.variants[static_cast<size_t>(index)] = Variant();
    }
}

}

// Object kinds go to declare_object in any scope. Scope 0 inside a call declares a local.
// Everything else is global, reset only when the scope is 0. Any other form reads nothing further.
bool declare(Interpreter& interpreter)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    state.dim_scope = code.read_u8();
    const uint8_t form = code.read_u8();
    if (form == kFormScalar) {
        const uint8_t kind = code.read_u8();
        const int16_t index = code.read_s16();
        if (kind >= kFirstObjectKind)
            declare_object(interpreter, kind, static_cast<uint16_t>(index));
        else if (state.call_depth > 0 && state.dim_scope == 0)
            declare_local(interpreter, kind, index);
        else
            declare_global(interpreter, kind, index, state.dim_scope == 0);
    } else if (form == kFormArray) {
        // The dimensions come before the kind and the number because that is their order in the
        // stream.
        const Dimensions dims = read_dimensions(interpreter);
        const uint8_t kind = code.read_u8();
        const int number = code.read_u16();
        declare_array(interpreter, dims, kind, number);
    }
    return false;
}

}
