// Built-in functions that look at the program's own storage: DATA items, the
// resource chunks, addresses of variables and elements, strings and blocks
// read from raw addresses, the declared length of fixed strings and the type a
// Variant holds; and Choose and NumberOf, which pick among evaluated values.
//
// Raw addresses are checked against the mappings of this process before they
// are read, so a wrong address is a run-time error, never a crash.
#include "eval/function_handlers.hpp"
#include "eval/token_table.hpp"
#include "exec/arrays.hpp"
#include "values/memory_check.hpp"
#include "values/number_format.hpp"
#include "values/numeric.hpp"
#include "values/value_store.hpp"

#include <cstring>

namespace basalt {

namespace {

// The pointer value itself, passed to the program as a number.
double address_of(const void* p) { return static_cast<double>(reinterpret_cast<uintptr_t>(p)); }

// An empty text gives 0 instead of a pointer into its buffer; PeekString turns 0 back into an
// empty string, so that round trip holds.
double text_address(const std::string& text) { return text.empty() ? 0 : address_of(text.data()); }

// The address of a scalar variable of one scope; -1 for kinds above 8.
double scalar_address(ScalarStores stores, uint8_t kind, int16_t index)
{
    // Numeric kinds live in one byte store per kind, laid out by value_position.
    if (is_numeric_kind(kind)) {
        if (index < 0)
            throw RuntimeError("VarAddress: negative variable index " + std::to_string(index));
        ByteStore& store = stores.numbers[kind];
        const size_t position = value_position(index, kind);
        // The check covers the value's full width: at position 16 with width 8, the store must
        // hold at least 24 bytes.
        if (position + kKindWidth[kind] > store.size())
            throw RuntimeError("VarAddress: numeric variable " + std::to_string(index) + " of kind " +
                               std::to_string(kind) + " does not exist (never declared)");
        return address_of(store.data() + position);
    }
    // Strings and fixed strings are addressed through their text buffers, not the byte stores.
    switch (kind) {
    case KindString: return text_address(stores.string_at(index));
    case KindFixedString: return text_address(stores.fixed_at(index).value);
    default: return -1;
    }
}

// The values a DATA item delivers: pushed on the stacks and left in the
// caller's places.
void deliver_text(EvalStacks& stacks, const std::string& text, char separator)
{
    // The two places are optional destinations in the caller; each is written only when set.
    if (stacks.text_place)
        *stacks.text_place = text;
    // The text is always pushed; a number follows only when the text parses strictly with the
    // program's decimal separator, so one or two values end up on the stacks.
    stacks.push_string(text);
    double value = 0;
    if (parse_strict_number(text, separator, value)) {
        if (stacks.number_place)
            *stacks.number_place = value;
        stacks.push_number(value);
    }
}

}

void fn_read_data(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    CodeStream& code = interpreter.code();
    // The range is half-open: a pointer equal to data_end means every item has been read.
    if (state.data_pointer < state.data_start || state.data_pointer >= state.data_end)
        throw RuntimeError("ReadData: no DATA item left to read (the DATA pointer is at position " +
                           std::to_string(state.data_pointer) + ", the DATA area is " +
                           std::to_string(state.data_start) + " to " + std::to_string(state.data_end) + ")");
    // DATA is read by seeking in the same code stream, so the caller's position is kept and
    // restored on every return path; without that, evaluation would carry on inside the DATA area.
    const size_t kept = code.position();
    code.seek(state.data_pointer);
    const char separator = state.decimal_separator;
    // A first byte of 2 marks a raw text item; any other first byte is consumed and the item is
    // evaluated as an expression from the byte that follows.
    if (code.read_u8() == 2) {
        // A raw text item.
        const int16_t length = code.read_s16();
        if (length < 0)
            throw RuntimeError("ReadData: DATA text item at position " + std::to_string(state.data_pointer) +
                               " has a negative length");
        const std::string text(code.read_bytes(static_cast<size_t>(length)));
        // The pointer moves past the item, so the next ReadData reads the next item.
        state.data_pointer = static_cast<uint32_t>(code.position());
        code.seek(kept);
        deliver_text(stacks, text, separator);
        stacks.kind = Number;
        return;
    }
    double number = 0;
    std::string text;
    // Evaluating moves the code position to the end of the item, and that end becomes the new DATA
    // pointer.
    const uint8_t kind = interpreter.evaluate(number, text);
    state.data_pointer = static_cast<uint32_t>(code.position());
    code.seek(kept);
    if (kind == String) {
        deliver_text(stacks, text, separator);
        stacks.kind = String;
        return;
    }
    // A numeric item is delivered both ways: the number and its general form, built with
    // format_general with 15 and the program's separator.
    if (stacks.number_place)
        *stacks.number_place = number;
    stacks.push_number(number);
    const std::string general = format_general(number, 15, separator);
    if (stacks.text_place)
        *stacks.text_place = general;
    stacks.push_string(general);
    stacks.kind = Number;
}

void fn_choose(Interpreter& interpreter, EvalStacks& stacks)
{
    // Any non-zero value selects the first choice; for example, 0.5 picks a.
    const double c = interpreter.evaluate_number();
    double a_number = 0, b_number = 0;
    std::string a_text, b_text;
    const uint8_t a_kind = interpreter.evaluate(a_number, a_text);
    const uint8_t b_kind = interpreter.evaluate(b_number, b_text);
    const bool first = c != 0;
    if ((first ? a_kind : b_kind) == String)
        stacks.push_string_slot() = std::move(first ? a_text : b_text);
    else
        stacks.push_number(first ? a_number : b_number);
}

void fn_chunk_position(Interpreter& interpreter, EvalStacks& stacks)
{
    const RuntimeState& state = interpreter.state();
    const double k = interpreter.evaluate_number();
    // Written as a negation so that NaN also lands here and yields 0.
    if (!(k >= 0 && k < state.resource_count)) {
        stacks.push_number(0);
        return;
    }
    // Rounding can reach the count: with 3 chunks, k = 2.7 rounds to 3, which is why the index is
    // checked again.
    const int32_t index = round32(k);
    stacks.push_number(index < state.resource_count ? state.resource_table[static_cast<size_t>(index)] : 0);
}

void fn_chunk_count(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(interpreter.state().resource_count);
}

void fn_fixed_length(Interpreter& interpreter, EvalStacks& stacks)
{
    // Only global fixed strings are looked up here, and the pushed value is the declared length
    // rather than the current text.
    const int16_t index = interpreter.code().read_s16();
    stacks.push_number(ScalarStores::globals(interpreter.state()).fixed_at(index).length);
}

void fn_var_address(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    // Form 1 is a global scalar and form 42 a local one in the current frame; any other form is an
    // array element followed by subscripts.
    const uint8_t form = code.read_u8();
    const int16_t index = code.read_s16();
    const uint8_t kind = code.read_u8();
    RuntimeState& state = interpreter.state();
    if (form == 1) {
        stacks.push_number(scalar_address(ScalarStores::globals(state), kind, index));
        return;
    }
    if (form == 42) {
        stacks.push_number(scalar_address(ScalarStores::locals(state.current_frame()), kind, index));
        return;
    }
    // An array element: its subscripts follow.
    if (kind > KindFixedString) {
        ArrayDescriptor none;
        element_offset(interpreter, none); // only consumes the subscripts
        return;
    }
    // The element's position within its kind's store, worked out from the subscripts that
    // element_position reads.
    const size_t position = element_position(interpreter, kind, index);
    if (is_numeric_kind(kind)) {
        ByteStore& store = state.array_data[kind];
        if (position + kKindWidth[kind] > store.size())
            throw RuntimeError("VarAddress: element at byte " + std::to_string(position) +
                               " lies beyond the array store");
        stacks.push_number(address_of(store.data() + position));
        return;
    }
    if (kind == KindString) {
        // String elements are indexed by element, not by byte.
        if (position >= state.string_array_store.size())
            throw RuntimeError("VarAddress: string element " + std::to_string(position) +
                               " lies beyond the array store");
        stacks.push_number(text_address(state.string_array_store[position]));
    }
    // Fixed-string elements push nothing.
}

void fn_peek_string(Interpreter& interpreter, EvalStacks& stacks)
{
    constexpr uint64_t kPage = 4096;
    // 0 is accepted and gives an empty string without any memory check.
    const uint64_t address = address_from_number(interpreter.evaluate_number(), "PeekString");
    std::string& out = stacks.push_string_slot();
    out.clear();
    if (address == 0)
        return;
    // Page by page: each page is checked before it is searched for the end.
    for (uint64_t at = address;;) {
        // The end of the page holding at: with at = 5000, page_end = 8192, so 3192 bytes are
        // checked.
        const uint64_t page_end = (at / kPage + 1) * kPage;
        // A range is only read after it has passed the check, and a string ending before the page
        // boundary needs just one check.
        require_memory_range(at, page_end - at, MemoryAccess::Read, "PeekString");
        const char* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(at));
        const size_t span = static_cast<size_t>(page_end - at);
        if (const void* zero = std::memchr(p, 0, span)) {
            out.append(p, static_cast<size_t>(static_cast<const char*>(zero) - p));
            return;
        }
        out.append(p, span);
        // No terminator in this page, so the search goes on at the start of the next one.
        at = page_end;
    }
}

void fn_number_of(Interpreter& interpreter, EvalStacks& stacks)
{
    // The value comes from state.last_number, which evaluate_last leaves behind.
    interpreter.evaluate_last();
    stacks.push_number(interpreter.state().last_number);
}

void fn_variant_type(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const uint8_t form = code.read_u8();
    long number;
    if (form == 1 || form == 3) {
        // A variant names itself by number in both forms.
        number = code.read_s16();
    } else if (form == 12) {
        // Only the parameter number is needed; the type byte is skipped.
        code.read_u8(); // the parameter type
        const uint8_t parameter = code.read_u8();
        if (state.call_depth <= 0)
            throw RuntimeError("VariantType: parameter " + std::to_string(parameter) +
                               " read outside a subroutine or function");
        // Each call level owns kArgumentSlots slots: at call depth 2, parameter p uses slot
        // kArgumentSlots + p.
        const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + parameter;
        // A slot past the table falls back to variant 0.
        number = slot < state.param_kinds.size() ? state.param_kinds[slot].index : 0;
    } else {
        return; // no variant named: nothing pushed
    }
    const Variant& variant = ScalarStores::globals(state).variant_at(number);
    // Integer gives 0, Extended 1 and String 2; any other subtype pushes nothing.
    switch (variant.subtype) {
    case Variant::Integer: stacks.push_number(0); break;
    case Variant::Extended: stacks.push_number(1); break;
    case Variant::String: stacks.push_number(2); break;
    default: break;
    }
}

void fn_mem_compare(Interpreter& interpreter, EvalStacks& stacks)
{
    const uint64_t first = address_from_number(interpreter.evaluate_number(), "MemCompare");
    const uint64_t second = address_from_number(interpreter.evaluate_number(), "MemCompare");
    const double count = interpreter.evaluate_number();
    // A count below 1, or NaN, gives -1 (equal) without touching memory.
    if (!(count >= 1)) {
        stacks.push_number(-1);
        return;
    }
    const uint64_t length = length_from_number(count, "MemCompare");
    // Both blocks are checked over the full length before memcmp reads either one.
    require_memory_range(first, length, MemoryAccess::Read, "MemCompare");
    require_memory_range(second, length, MemoryAccess::Read, "MemCompare");
    const bool same = std::memcmp(reinterpret_cast<const void*>(static_cast<uintptr_t>(first)),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(second)),
                                  static_cast<size_t>(length)) == 0;
    stacks.push_number(same ? -1 : 0);
}

}
