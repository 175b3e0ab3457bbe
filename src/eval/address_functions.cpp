// VarAddress: the memory address of a variable's or array element's value, for
// passing to library functions. Addresses are valid until the store holding
// the value grows or the string is assigned again.
#include "eval/function_handlers.hpp"

#include "exec/arrays.hpp"
#include "values/value_store.hpp"

namespace basalt {

namespace {

constexpr uint8_t kGlobalForm = 1;
constexpr uint8_t kLocalForm = 42;

double address_of(const void* p) { return static_cast<double>(reinterpret_cast<uintptr_t>(p)); }

// The characters of a string, or 0 for an empty one.
double text_address(const std::string& text) { return text.empty() ? 0 : address_of(text.data()); }

}

void fn_var_address(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const uint8_t form = code.read_u8();
    const int16_t index = code.read_s16();
    const uint8_t kind = code.read_u8();
    if (form == kGlobalForm || form == kLocalForm) {
        ScalarStores stores = form == kGlobalForm ? ScalarStores::globals(state)
                                                  : ScalarStores::locals(state.current_frame());
        if (is_numeric_kind(kind)) {
            ByteStore& store = stores.numbers[kind];
            const size_t position = value_position(index, kind);
            // The callee may write the value: the store holds it from now on.
            if (position + kKindWidth[kind] > store.size())
                grow_store(store, position + kKindWidth[kind]);
            stacks.push_number(address_of(store.data() + position));
        } else if (kind == KindString) {
            stacks.push_number(text_address(stores.string_at(index)));
        } else if (kind == KindFixedString) {
            stacks.push_number(text_address(stores.fixed_at(index).value));
        } else {
            stacks.push_number(-1);
        }
        return;
    }
    if (kind > KindFixedString) // nothing is read or pushed for these
        return;
    const size_t position = element_position(interpreter, kind, index);
    if (is_numeric_kind(kind)) {
        ByteStore& store = state.array_data[kind];
        if (position + kKindWidth[kind] > store.size()) [[unlikely]]
            throw RuntimeError("address of an element beyond the end of its array store");
        stacks.push_number(address_of(store.data() + position));
    } else if (kind == KindString) {
        if (position >= state.string_array_store.size()) [[unlikely]]
            throw RuntimeError("address of an element beyond the end of its array store");
        stacks.push_number(text_address(state.string_array_store[position]));
    }
}

}
