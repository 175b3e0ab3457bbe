/*
 * Compiles a stream of expression tokens into a flat block of CompiledOperation records, and runs
 * such blocks on a small stack of doubles. compile_into walks the tokens once, keeping the stack
 * depth and which entries are known to be whole 32-bit numbers. It returns false on any form it
 * does not handle, so that expression stays with the general path. Peephole helpers fold a
 * trailing constant into its operator, simple subscripts into term operations and an element's
 * position into its load. CompiledExpressions owns each block, ended by End, and run_compiled
 * executes one with threaded dispatch, writing LastNumber where the general path does.
 */
#include "eval/compiled_expression.hpp"

#include "values/numeric.hpp"
#include "eval/subscript_terms.hpp"
#include "eval/token_handlers.hpp"
#include "exec/arrays.hpp"
#include "exec/calls.hpp"
#include "exec/structures.hpp"
#include "values/value_store.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace basalt {

namespace {

using Op = CompiledOperation;

// Operators with an operation code of their own, by token.
bool binary_code(uint8_t token, Op::Code& code)
{
    // Only the four arithmetic tokens (54 to 57) and the six comparisons (60 to 65) get a code
    // here. For any other token it returns false and leaves `code` unset, and compile_into then
    // tests for tokens 73 and 58 and the integer operators itself.
    switch (token) {
    case 54: code = Op::Add; return true;
    case 55: code = Op::Subtract; return true;
    case 56: code = Op::Multiply; return true;
    case 57: code = Op::Divide; return true;
    case 60: code = Op::Equal; return true;
    case 61: code = Op::NotEqual; return true;
    case 62: code = Op::Greater; return true;
    case 63: code = Op::Less; return true;
    case 64: code = Op::GreaterOrEqual; return true;
    case 65: code = Op::LessOrEqual; return true;
    default: return false;
    }
}

// The integer operators (Round of their operands, a whole 32-bit result).
bool integer_operator(uint8_t token)
{
    // Eight tokens. compile_into marks the result of any of them as a whole number, whatever its
    // operands were, because the result is a whole 32-bit value in both the IntegerOperator form
    // and the whole forms.
    switch (token) {
    case 50: case 51: case 52: case 53: case 59: case 70: case 71: case 74: return true;
    default: return false;
    }
}

// The operation on operands known to be whole 32-bit numbers.
Op::Code whole_code(uint8_t token)
{
    // Seven of the eight integer tokens have a case, and token 74, the remaining one, falls to the
    // default IntDivideWhole. Any other token would also get IntDivideWhole, so callers pass only
    // tokens that integer_operator accepts.
    switch (token) {
    case 50: return Op::AndWhole;
    case 51: return Op::OrWhole;
    case 52: return Op::XorWhole;
    case 53: return Op::NotWhole;
    case 59: return Op::ModWhole;
    case 70: return Op::ShiftLeftWhole;
    case 71: return Op::ShiftRightWhole;
    default: return Op::IntDivideWhole;
    }
}

// The constant form of a whole-number operation, or the operation itself.
Op::Code whole_constant_code(Op::Code code)
{
    // Only And, Or, Mod and IntDivide have a form with a constant right operand. XorWhole,
    // NotWhole and the two shifts come back unchanged, which compile_into reads as "push the
    // operation as it is".
    switch (code) {
    case Op::AndWhole: return Op::AndWholeConstant;
    case Op::OrWhole: return Op::OrWholeConstant;
    case Op::ModWhole: return Op::ModWholeConstant;
    case Op::IntDivideWhole: return Op::IntDivideWholeConstant;
    default: return code;
    }
}

bool is_whole_32(double value) { return value >= -2147483648.0 && value <= 2147483647.0 && value == std::trunc(value); }

// The value of an operand known to be a whole 32-bit number.
[[gnu::always_inline]] inline int32_t whole(double value) { return static_cast<int32_t>(value); }

// IntDivide adds 0.5 before it truncates: on a whole number that is the number
// itself, or one more for a negative one.
[[gnu::always_inline]] inline int32_t int_divide_operand(int32_t value) { return value < 0 ? value + 1 : value; }

// Token 53 is also an integer operator (NotWhole) and token 73 is Negate. All other operators that
// compile_into accepts take two operands.
bool is_unary(uint8_t token) { return token == 53 || token == 73; }


// Every kind without a case here, Integer and Long among them, maps to GlobalInteger. That
// operation reads a 32-bit value from number_vars[op->kind], so kinds that share the code still
// read their own store. compile_into calls this only after is_numeric_kind has accepted the kind.
Op::Code global_code(uint8_t kind)
{
    switch (kind) {
    case KindByte: return Op::GlobalByte;
    case KindShort: return Op::GlobalShort;
    case KindWord: return Op::GlobalWord;
    case KindSingle: return Op::GlobalSingle;
    case KindDouble: return Op::GlobalDouble;
    default: return Op::GlobalInteger;
    }
}

// Folds "constant, operator" into one operation where the operator has a
// constant form.
void append_operator(std::vector<Op>& operations, Op::Code code)
{
    // The constant was pushed last, so it is the right operand. For example, "x - 2" compiles as a
    // load of x and Constant 2, and then Subtract turns that constant into SubtractConstant in
    // place, keeping 2 in its value field. At run time it computes top - 2, the same order as
    // before.
    if (!operations.empty() && operations.back().code == Op::Constant) {
        Op::Code folded;
        switch (code) {
        case Op::Add: folded = Op::AddConstant; break;
        case Op::Subtract: folded = Op::SubtractConstant; break;
        case Op::Multiply: folded = Op::MultiplyConstant; break;
        case Op::Divide: folded = Op::DivideConstant; break;
        case Op::Equal: folded = Op::EqualConstant; break;
        case Op::NotEqual: folded = Op::NotEqualConstant; break;
        case Op::Greater: folded = Op::GreaterConstant; break;
        case Op::Less: folded = Op::LessConstant; break;
        case Op::GreaterOrEqual: folded = Op::GreaterOrEqualConstant; break;
        case Op::LessOrEqual: folded = Op::LessOrEqualConstant; break;
        default: folded = code; break;
        }
        // A changed code means this operator has a constant form. Power, Negate, and any other
        // code without a case, is pushed after the constant instead.
        if (folded != code) {
            operations.back().code = folded;
            return;
        }
    }
    // The fields are code, kind, count, offset and value, in that order, as the other initialisers
    // in this file use them. An operator needs no operand fields, so they are zero.
    operations.push_back({code, 0, 0, 0, 0});
}

// An argument that is an Integer or Long parameter plus or minus a whole
// 32-bit constant (the operations from `first` on): its read, sum and store
// become one StoreParameterSum. The sum of two 32-bit numbers is exact, so the
// general path's checked sum cannot fail on it.
bool fold_parameter_argument(std::vector<Op>& operations, size_t first, uint8_t slot)
{
    // The argument must compile to exactly two operations: a RoundedParameter followed by an Add
    // or Subtract constant. For example, with an Integer parameter 3 and argument "n + 1" for slot
    // 0, RoundedParameter(3) and AddConstant(1) become StoreParameterSum with count 0, offset 3
    // and value 1.
    if (operations.size() - first != 2 || operations[first].code != Op::RoundedParameter)
        return false;
    const Op& constant = operations[first + 1];
    // RoundedParameter yields a round32 result, so both terms are whole 32-bit numbers. Their sum
    // is at most about 2^32 in size, which a double holds exactly.
    if ((constant.code != Op::AddConstant && constant.code != Op::SubtractConstant) || !is_whole_32(constant.value))
        return false;
    // A subtraction is stored as a negative addend: "n - 5" gives an addend of -5.
    const double addend = constant.code == Op::AddConstant ? constant.value : -constant.value;
    const uint32_t number = operations[first].offset;
    // Both operations are dropped. Because this returns true, the caller pushes no StoreArgument,
    // and StoreParameterSum does the store itself.
    operations.resize(first);
    operations.push_back({Op::StoreParameterSum, 0, slot, number, addend});
    return true;
}

// A numeric parameter of the running call, converted for its type.
double parameter_value(RuntimeState& state, uint8_t type, uint32_t number)
{
    // Each type keeps the general path's conversion. A Byte keeps the low 8 bits of round32, so a
    // stored 300 reads as 44. A Short keeps the low 16 bits, sign-extended. A Word keeps the low
    // 16 bits, unsigned. Integer and Long read as round32, and Single and Double read as stored.
    const double value = parameter_slot(state, number);
    switch (type) {
    case KindByte: return round32(value) & 0xFF;
    case KindShort: return static_cast<int16_t>(round32(value));
    case KindWord: return round32(value) & 0xFFFF;
    case KindInteger:
    case KindLong: return round32(value);
    default: return value;
    }
}

// The byte position of element `subscript` (truncated) of numeric array
// `number` (checked), as element_position_of gives it for one subscript.
[[gnu::always_inline]] inline double element_position_1(RuntimeState& state, uint8_t kind, int number, double subscript)
{
    // The array number is not checked here. Callers pass either a number that compile_element
    // checked while compiling, or one that parameter_array returned.
    const ArrayDescriptor& descriptor = state.array_descriptors[kind][static_cast<size_t>(number)];
    // The sum goes through uint32_t, so an overflow wraps instead of being undefined. For example,
    // with offset[0] equal to 2, subscript 5 gives element 7, and for a kind 4 bytes wide the
    // position is base + 28.
    const int32_t e = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(subscript)) +
                                           static_cast<uint32_t>(descriptor.offset[0]));
    // The product is taken in 64 bits, so width times element cannot overflow.
    const int64_t position = descriptor.base + static_cast<int64_t>(kKindWidth[kind]) * e;
    // Only a negative position goes back through element_position_of, which raises its error. A
    // position past the end of the data is returned as it is, and the loaders compare it with the
    // store's size.
    if (position < 0) [[unlikely]]
        return static_cast<double>(element_position_of(state, kind, number, &subscript, 1)); // the error
    return static_cast<double>(position);
}

// The string variable `index` of a store; one never declared is the general
// path's run-time error.
[[gnu::always_inline]] inline const std::string& string_variable(const std::vector<std::string>& store, size_t index)
{
    // An index at or past the end of the store goes to raise_missing_item, as the general path
    // treats a string variable that was never declared.
    if (index >= store.size()) [[unlikely]]
        raise_missing_item("string variable", static_cast<long>(index));
    return store[index];
}

// Whether comparison token 60 … 65 holds for an order.
[[gnu::always_inline]] inline bool holds(uint8_t token, int order)
{
    // `order` follows memcmp's sign convention. Token 65, and any other value, falls to "<= 0".
    // compile_into accepts only 60 to 65 for a string comparison, so no other value arrives here.
    switch (token) {
    case 60: return order == 0;
    case 61: return order != 0;
    case 62: return order > 0;
    case 63: return order < 0;
    case 64: return order >= 0;
    default: return order <= 0;
    }
}

// The text of a string operand, where it lies (see read_string_operand).
[[gnu::always_inline]] inline std::string_view operand_text(RuntimeState& state, uint8_t source, uint32_t at)
{
    // The view points into the variable's own string, or into the code bytes for a literal. It
    // stays valid only until that string or the code changes, and compare_strings uses both views
    // at once, before anything else runs.
    switch (source) {
    case SourceGlobal: return string_variable(state.string_vars, at);
    case SourceLocal: return string_variable(state.current_frame().strings, at);
    case SourceParameter: {
        if (state.call_depth <= 0) [[unlikely]]
            raise_parameter_outside(at);
        // Each call level has kArgumentSlots slots, and the running call's slots start at
        // (call_depth - 1) times kArgumentSlots. For example, at depth 2, parameter 3 is slot
        // kArgumentSlots + 3. A slot past the store reads as an empty text.
        const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + at;
        return slot < state.param_strings.size() ? std::string_view(state.param_strings[slot]) : std::string_view();
    }
    default: {
        // For a literal, `at` is the start of the text, which read_string_operand stores as the
        // token position + 4. The 16-bit length sits in the two bytes just before it.
        const uint8_t* text = state.code.data() + at;
        uint16_t length;
        std::memcpy(&length, text - 2, 2);
        return {reinterpret_cast<const char*>(text), length};
    }
    }
}

// CompareStrings. Helpers such as this one are functions of their own (the
// compiler inlines them where it pays) so that the frame of run_compiled, which
// deep recursions stack, does not grow with their locals in unoptimised builds.
inline double compare_strings(RuntimeState& state, const CompiledOperation& operation)
{
    // Both sources are packed into `count`, the left one in the low four bits and the right one in
    // the high four. The right operand's position travels in `value` as a double, which holds any
    // 32-bit unsigned number exactly.
    const std::string_view a = operand_text(state, operation.count & 15, operation.offset);
    const std::string_view b = operand_text(state, operation.count >> 4, static_cast<uint32_t>(operation.value));
    // Unsigned bytes, a prefix before the longer string: the general order.
    const size_t common = std::min(a.size(), b.size());
    // An empty view may carry a null pointer, which memcmp must not be given even for zero bytes.
    // So a common length of 0 gives order 0 without the call.
    int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    // When the common part is equal, the shorter string comes first. For example, "AB" against
    // "ABC" gives -1, so Less holds and Greater does not.
    if (order == 0)
        order = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    // Gives -1 for true and 0 for false, the same values as the numeric comparisons in
    // run_compiled.
    return holds(operation.kind, order) ? -1.0 : 0.0;
}

// Length(VAR) as the general path runs it: the variable becomes LastString's
// pending value (a parameter beyond the argument store reads as "", which
// LastString then holds).
inline double string_length(Interpreter& interpreter, uint8_t source, uint32_t at)
{
    // A global or local reads its own store at `at`. A parameter reads param_strings at the
    // running call's slot.
    RuntimeState& state = interpreter.state();
    const std::vector<std::string>* store = &state.string_vars;
    size_t index = at;
    if (source == SourceLocal) {
        store = &state.current_frame().strings;
    } else if (source == SourceParameter) {
        if (state.call_depth <= 0) [[unlikely]]
            raise_parameter_outside(at);
        index = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + at;
        store = &state.param_strings;
        // A parameter slot past the store is not an error here: LastString becomes empty and the
        // length is 0. Globals and locals go through string_variable, which raises the error for a
        // missing variable.
        if (index >= store->size()) [[unlikely]] {
            interpreter.set_last_string({});
            return 0;
        }
    }
    // The length is read first. leave_last_string_pending is then given the store and the index,
    // not the text.
    const double length = static_cast<double>(string_variable(*store, index).size());
    interpreter.leave_last_string_pending(*store, index);
    return length;
}

// A global whose bytes would reach past the end of its store reads as 0, with no error. memcpy
// reads the value without assuming any alignment of the offset.
template <typename T>
[[gnu::always_inline]] inline double load_global(const ByteStore& store, uint32_t offset)
{
    if (offset + sizeof(T) > store.size()) [[unlikely]]
        return 0;
    T value;
    std::memcpy(&value, store.data() + offset, sizeof(T));
    return static_cast<double>(value);
}

}

// Reads a token byte, then a kind byte that must be KindString, then one of three forms. Tokens 1
// and 42 take a 16-bit index (4 bytes in all). Token 12 takes a one-byte parameter number (3
// bytes). Token 2 takes a 16-bit length followed by the text. `pos` moves past the operand only
// when the read succeeds; on false it is unchanged.
bool read_string_operand(const uint8_t* bytes, size_t size, size_t& pos, StringSource& source, uint32_t& at)
{
    if (pos + 3 > size || bytes[pos + 1] != KindString)
        return false;
    const uint8_t token = bytes[pos];
    // The first check guarantees only three bytes, which is enough for the parameter form. The
    // index forms need a fourth byte for the second byte of the index.
    if ((token == 1 || token == 42) && pos + 4 <= size) {
        int16_t index;
        std::memcpy(&index, bytes + pos + 2, 2);
        // A negative index makes the whole expression fall back to the general path.
        if (index < 0)
            return false; // the general path reports it
        source = token == 1 ? SourceGlobal : SourceLocal;
        at = static_cast<uint32_t>(index);
        pos += 4;
        return true;
    }
    if (token == 12) {
        source = SourceParameter;
        at = bytes[pos + 2];
        pos += 3;
        return true;
    }
    if (token == 2 && pos + 4 <= size) { // a literal: type 0, length, text
        int16_t length;
        std::memcpy(&length, bytes + pos + 2, 2);
        // A negative length, or text that would end past the code, is refused. For example, a
        // literal token at 10 with length 5 has its text at 14 to 18, and the next operand starts
        // at 19.
        if (length < 0 || pos + 4 + static_cast<size_t>(length) > size)
            return false;
        source = SourceLiteral;
        // `at` is the byte offset of the literal's text in the code, and operand_text reads the
        // length back from the two bytes before it.
        at = static_cast<uint32_t>(pos + 4);
        pos += 4 + static_cast<size_t>(length);
        return true;
    }
    return false;
}

// Out-of-line versions of the inline helpers, for use by other files. Inside this file
// run_compiled calls the inline forms directly.
std::string_view string_operand_text(RuntimeState& state, uint8_t source, uint32_t at)
{
    return operand_text(state, source, at);
}

// Same rule as holds: a token from 60 to 65 and a memcmp-style order.
bool comparison_holds(uint8_t token, int order) { return holds(token, order); }

// Takes the packed sources and positions from the operation, as op_CompareStrings does.
double compare_strings_value(RuntimeState& state, const CompiledOperation& operation)
{
    return compare_strings(state, operation);
}

// The source is in `kind` and the variable or parameter number is in `offset`, as compile_into
// stores them for StringLength.
double string_length_value(Interpreter& interpreter, const CompiledOperation& operation)
{
    return string_length(interpreter, operation.kind, operation.offset);
}

// When reset_for returns true, every owned block is dropped, and with it every CompiledExpression
// that points into one.
void CompiledExpressions::attach(const CodeStream& code)
{
    if (m_cache.reset_for(code.size()))
        m_operations.clear();
}

// attach runs first, so the cache and the stored blocks match this code before compile_at looks
// up, or compiles, the expression at `position`.
const CompiledExpression* CompiledExpressions::find_slow(const CodeStream& code, size_t position)
{
    attach(code);
    return m_cache.compile_at(position, [&](size_t at) { return compile(code, at); });
}

// Compiles at base 0 into an empty list. nullopt tells the caller that this expression stays with
// the general path.
std::optional<CompiledExpression> CompiledExpressions::compile(const CodeStream& code, size_t position)
{
    std::vector<Op> operations;
    size_t end = 0;
    if (!compile_into(code, position, 0, operations, end))
        return std::nullopt;
    return add(operations, end);
}

CompiledExpression CompiledExpressions::add(const std::vector<CompiledOperation>& operations, size_t end)
{
    // The block has one extra record for End, which stops run_compiled. The entry's count excludes
    // End, and `end` is the position just after the expression's end token.
    auto block = std::make_unique<CompiledOperation[]>(operations.size() + 1);
    std::copy(operations.begin(), operations.end(), block.get());
    block[operations.size()] = {Op::End, 0, 0, 0, 0};
    const CompiledExpression entry{block.get(), static_cast<uint32_t>(operations.size()), static_cast<uint32_t>(end)};
    // The array is owned through a unique_ptr, so the entry's pointer stays valid when
    // m_operations grows and moves its elements.
    m_operations.push_back(std::move(block));
    return entry;
}

namespace {

// Compiles a subscript list (the count, then the subscripts, each truncated as
// soon as it is evaluated); `count` receives the number of subscripts and
// `starts` where each one's operations begin.
bool compile_subscripts(const CodeStream& code, size_t position, int base, std::vector<CompiledOperation>& operations,
                        size_t& end, int& count, size_t* starts = nullptr)
{
    // Each subscript k is compiled at base + k, because the k subscripts before it are still on
    // the stack. For example, with two subscripts the second starts with one entry above `base`.
    if (position >= code.size())
        return false;
    count = code.data()[position];
    // A count byte of 0 is compiled as one subscript.
    if (count == 0)
        count = 1;
    // This check also keeps `starts`, which has kMaxDimensions entries, in bounds.
    if (count > kMaxDimensions)
        return false;
    size_t pos = position + 1;
    for (int k = 0; k < count; ++k) {
        if (starts)
            starts[k] = operations.size();
        if (!CompiledExpressions::compile_into(code, pos, base + k, operations, pos))
            return false;
        // Truncate stores the subscript's value in LastNumber and then leaves trunc32 of it on the
        // stack.
        operations.push_back({Op::Truncate, 0, 0, 0, 0});
    }
    end = pos;
    return true;
}

// A whole constant that a subscript term can hold, without a negative zero
// (whose LastNumber a term could not give).
bool term_constant(double value, int32_t& out)
{
    // For example, 7.0 gives 7, while 2.5, 3e9 and -0.0 are refused.
    if (!is_whole_32(value) || (value == 0 && std::signbit(value)))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Whether the compiled operations of a subscript (without its Truncate) are a
// subscript term: a whole-number variable, alone or plus or minus a whole
// constant, or a whole constant alone.
bool subscript_term(const Op* operations, size_t count, uint8_t& packed, SubscriptTerm& term)
{
    // A constant alone becomes a Constant term. Its value is the addend and its offset is 0.
    if (count == 1 && operations[0].code == Op::Constant) {
        packed = SubscriptTerm::pack(SubscriptTerm::Constant, 0);
        term = {0, 0};
        return term_constant(operations[0].value, term.addend);
    }
    // Anything of three or more operations, such as "i * 2 + 1", is not a term.
    if (count < 1 || count > 2)
        return false;
    const Op& variable = operations[0];
    SubscriptTerm::Source source;
    switch (variable.code) {
    case Op::GlobalInteger: source = SubscriptTerm::Global32; break;
    case Op::GlobalByte: case Op::GlobalShort: case Op::GlobalWord: source = SubscriptTerm::GlobalWhole; break;
    // A local qualifies only for kinds up to KindLong, the kinds compile_into marks as whole.
    // GlobalInteger loads become Global32, and Byte, Short and Word globals become GlobalWhole.
    case Op::LocalNumber:
        if (variable.kind > KindLong)
            return false;
        source = SubscriptTerm::Local;
        break;
    default: return false;
    }
    term = {variable.offset, 0};
    // A 32-bit global alone gets a source of its own, Global32Alone. The other sources are packed
    // unchanged whether or not a constant follows.
    if (count == 1) {
        packed = SubscriptTerm::pack(source == SubscriptTerm::Global32 ? SubscriptTerm::Global32Alone : source,
                                     variable.kind);
        return true;
    }
    packed = SubscriptTerm::pack(source, variable.kind);
    // The sum of a 32-bit number and such a constant is exact, as the
    // general path's double sum is.
    const Op& constant = operations[1];
    // -2147483648 is refused for both forms, so the negation for SubtractConstant always fits in
    // 32 bits, where 2147483648 would not.
    if ((constant.code != Op::AddConstant && constant.code != Op::SubtractConstant) ||
        !is_whole_32(constant.value) || constant.value == -2147483648.0)
        return false;
    // For example, "i - 3" gives an addend of -3, and "i + 3" gives 3.
    term.addend = static_cast<int32_t>(constant.code == Op::AddConstant ? constant.value : -constant.value);
    return true;
}

// Replaces the operations of one or two subscripts (from starts[0] on, each
// ending with its Truncate) by an operation on subscript terms where each of
// them is one; false when one is not.
bool fold_subscript_terms(std::vector<CompiledOperation>& operations, const size_t* starts, int count, uint8_t kind,
                          int number)
{
    // Arrays with three or more subscripts keep their general operations.
    if (count > 2)
        return false;
    Op folded[2];
    for (int k = 0; k < count; ++k) {
        // Each subscript's operations run from its start up to the next start, or to the end of
        // the list, and the last of them is its Truncate. For example, with starts {4, 7} and 10
        // operations, the first term is 4 to 5 and the second is 7 to 8, with the Truncates at 6
        // and 9.
        const size_t end = (k + 1 < count ? starts[k + 1] : operations.size()) - 1; // its Truncate
        folded[k] = {Op::SubscriptData, 0, 0, 0, 0};
        // The packed source and kind go into `count`, and the variable's offset and the addend go
        // into `term`.
        if (!subscript_term(operations.data() + starts[k], end - starts[k], folded[k].count, folded[k].term))
            return false;
        // For two subscripts, the second record (SubscriptData) keeps its term's offset here. The
        // first record's offset is replaced by the array number just below, while its term stays
        // in `term`.
        folded[k].offset = folded[k].term.offset;
    }
    // One subscript becomes a single ElementPositionOf. Two become ElementPositionOf2 followed by
    // SubscriptData holding the second term, which run_compiled skips with ++op.
    folded[0].code = count == 1 ? Op::ElementPositionOf : Op::ElementPositionOf2;
    folded[0].kind = kind;
    folded[0].offset = static_cast<uint32_t>(number);
    // Every subscript operation and Truncate is removed. Operations before the first subscript are
    // kept.
    operations.resize(starts[0]);
    operations.insert(operations.end(), folded, folded + count);
    return true;
}

}

bool CompiledExpressions::compile_element(const CodeStream& code, size_t position, uint8_t kind, int number, int base,
                                          std::vector<CompiledOperation>& operations, size_t& end)
{
    // The array number is checked here, once, so element_position_1 and the other run-time
    // operations can index the descriptors without checking it again.
    if (!is_numeric_kind(kind) || number < 0 || number >= kArraysPerKind)
        return false;
    int count = 0;
    size_t starts[kMaxDimensions];
    if (!compile_subscripts(code, position, base, operations, end, count, starts))
        return false;
    // When the subscripts are not all terms, their operations and Truncates stay in the list, and
    // a position operation consumes them.
    if (fold_subscript_terms(operations, starts, count, kind, number))
        return true;
    // ElementPosition is the general form for three or more subscripts. One and two subscripts get
    // forms that append_element_load can merge with the load.
    const Op::Code position_code = count == 1 ? Op::ElementPosition1 : count == 2 ? Op::ElementPosition2 : Op::ElementPosition;
    operations.push_back({position_code, kind, static_cast<uint8_t>(count), static_cast<uint32_t>(number), 0});
    return true;
}

void CompiledExpressions::append_element_load(std::vector<CompiledOperation>& operations, uint8_t kind)
{
    // The position of a one- or two-subscript element and the load become one
    // operation.
    if (!operations.empty()) {
        Op& last = operations.back();
        if (last.code == Op::ElementPosition1 || last.code == Op::ElementPosition2) {
            // For example, "a(i)" ends with ElementPosition1, which becomes ElementLoad1, so one
            // operation computes the position and reads the value.
            last.code = last.code == Op::ElementPosition1 ? Op::ElementLoad1 : Op::ElementLoad2;
            return;
        }
        if (last.code == Op::ElementPositionOf) {
            last.code = Op::ElementLoadOf;
            return;
        }
        // With two terms the list ends in SubscriptData, so it is the ElementPositionOf2 just
        // before it that becomes the load. SubscriptData stays in place as its data.
        if (last.code == Op::SubscriptData && operations.size() >= 2 &&
            operations[operations.size() - 2].code == Op::ElementPositionOf2) {
            operations[operations.size() - 2].code = Op::ElementLoadOf2;
            return;
        }
    }
    // Otherwise a general ElementLoad reads the element at the position on the top of the stack.
    operations.push_back({Op::ElementLoad, kind, 0, 0, 0});
}

bool CompiledExpressions::compile_parameter_element(const CodeStream& code, size_t position, uint8_t kind,
                                                    uint8_t parameter, int base,
                                                    std::vector<CompiledOperation>& operations, size_t& end)
{
    // base + 1, because the array number that ParameterArray pushes sits under the subscripts.
    if (!is_numeric_kind(kind) || base + 1 > kStackDepth)
        return false;
    const size_t first = operations.size();
    operations.push_back({Op::ParameterArray, kind, 0, parameter, 0});
    int count = 0;
    if (!compile_subscripts(code, position, base + 1, operations, end, count))
        return false;
    // One constant subscript (that truncates without an error): one operation.
    if (count == 1 && operations.size() == first + 3 && operations[first + 1].code == Op::Constant) {
        const double subscript = operations[first + 1].value;
        // The bounds are exclusive, so the constant truncates into int32. For example, 3.7 is
        // kept, and at run time LastNumber becomes 3.7 and the subscript is 3.
        if (subscript > -2147483649.0 && subscript < 2147483648.0) {
            operations.resize(first);
            operations.push_back({Op::ParameterElementConstant, kind, 0, parameter, subscript});
            return true;
        }
    }
    // One subscript term: one operation too.
    uint8_t packed;
    SubscriptTerm term;
    // The term's operations lie between ParameterArray and the Truncate, which is why the count is
    // the size minus first minus 2.
    if (count == 1 && subscript_term(operations.data() + first + 1, operations.size() - first - 2, packed, term)) {
        operations.resize(first);
        Op element{Op::ParameterElementOf, kind, packed, parameter, 0};
        element.term = term;
        operations.push_back(element);
        return true;
    }
    // Fallback: ParameterArray and the subscripts stay in the list, and ParameterElementPosition
    // replaces the array number under them with the position.
    operations.push_back({Op::ParameterElementPosition, kind, static_cast<uint8_t>(count), 0, 0});
    return true;
}

bool CompiledExpressions::compile_structure_element(const CodeStream& code, size_t position, int number, bool rounded,
                                                    int base, std::vector<CompiledOperation>& operations, size_t& end)
{
    if (number < 0 || number >= kStructureArrays || position >= code.size())
        return false;
    const int count = code.data()[position];
    // The count may be 0. StructureElement then writes its result to the next free entry, which is
    // why at least one stack entry is counted.
    if (count > kMaxDimensions || base + std::max(count, 1) > kStackDepth)
        return false;
    // StructureArray checks the array at run time before any subscript is evaluated, and it pushes
    // nothing.
    operations.push_back({Op::StructureArray, 0, 0, static_cast<uint32_t>(number), 0});
    size_t pos = position + 1;
    for (int k = 0; k < count; ++k) {
        if (!compile_into(code, pos, base + k, operations, pos))
            return false;
        // Subscript only copies the value into LastNumber. The rounding or truncation is done by
        // structure_element_index, using the conversion stored in `kind`.
        operations.push_back({Op::Subscript, 0, 0, 0, 0});
    }
    // Field reads through token 38 round the index, and a reference (compile_structure_reference)
    // truncates it.
    const auto conversion = rounded ? StructureIndexConversion::Round : StructureIndexConversion::Trunc;
    operations.push_back(
        {Op::StructureElement, static_cast<uint8_t>(conversion), static_cast<uint8_t>(count), static_cast<uint32_t>(number), 0});
    end = pos;
    return true;
}

bool CompiledExpressions::compile_structure_reference(const CodeStream& code, size_t position, int index,
                                                      uint8_t slot, std::vector<CompiledOperation>& operations,
                                                      size_t& end)
{
    if (position >= code.size())
        return false;
    const uint8_t form = code.data()[position];
    // Any other form byte is a plain reference to structure `index`. Only that byte is consumed,
    // and the reference kind 29 is stored for the slot.
    if (form != 29 && form != 3 && form != 38) {
        operations.push_back({Op::StoreReference, 29, slot, static_cast<uint16_t>(index), 0});
        end = position + 1;
        return true;
    }
    // The element's number is the truncated sum; the reference is stored
    // whether or not that structure exists, as the handler does.
    if (!compile_structure_element(code, position + 1, index, false, 0, operations, end))
        return false;
    // The StructureElement that was just pushed becomes StructureElementReference, which keeps its
    // count and array number and carries the argument slot in `kind`.
    const Op element = operations.back();
    operations.back() = {Op::StructureElementReference, slot, element.count, element.offset, 0};
    return true;
}

// Returns false for every form it does not handle. `base` is the number of stack entries already
// used by the enclosing operations, so the total for the whole block stays within kStackDepth.
bool CompiledExpressions::compile_into(const CodeStream& code, size_t position, int base,
                                       std::vector<CompiledOperation>& operations, size_t& end)
{
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    int depth = 0;
    // Which values on the stack are known to be whole 32-bit numbers.
    bool whole_value[EvalStacks::kDepth + 8] = {};
    // Records whether the entry just pushed is a known whole number. Callers update `depth` first.
    auto push_whole = [&](bool known) { whole_value[depth - 1] = known; };
    size_t pos = position;
    auto need = [&](size_t n) { return pos + n <= size; };
    for (;;) {
        if (!need(1))
            return false;
        const uint8_t token = bytes[pos++];
        // Token 11 ends the expression. `pos` then points just after it, and that becomes `end`.
        if (token == 11)
            break;
        Op::Code code_of_operator;
        // read_string_operand reads the token byte itself, so the scan starts at that token. `pos`
        // moves only when a whole string comparison matches.
        size_t string_end = pos - 1;
        StringSource left_source;
        uint32_t left_at;
        // Numeric variables, parameters and constants use the same tokens, but their kind byte is
        // not KindString, so they fail here and reach the branches below.
        if (read_string_operand(bytes, size, string_end, left_source, left_at)) {
            // Strings only as the two operands of a comparison, which leaves
            // a number as the general path's stacks do.
            StringSource right_source;
            uint32_t right_at;
            if (!read_string_operand(bytes, size, string_end, right_source, right_at) || string_end >= size)
                return false;
            const uint8_t comparison = bytes[string_end];
            if (comparison < 60 || comparison > 65)
                return false;
            pos = string_end + 1;
            // For example, a global compared with a literal packs SourceGlobal into the low nibble
            // and SourceLiteral into the high one.
            operations.push_back({Op::CompareStrings, comparison, static_cast<uint8_t>(left_source | right_source << 4),
                                  left_at, static_cast<double>(right_at)});
            ++depth;
            // A comparison gives -1 or 0, both whole numbers.
            push_whole(true);
        } else if (token == 6 && need(1) && bytes[pos] == 14) {
            // Length of a string variable or parameter, read in place.
            size_t argument = pos + 1;
            StringSource source;
            uint32_t at;
            // The argument must be a string variable or parameter, not a literal, followed
            // directly by token 11.
            if (!read_string_operand(bytes, size, argument, source, at) || source == SourceLiteral || argument >= size ||
                bytes[argument] != 11)
                return false;
            pos = argument + 1;
            operations.push_back({Op::StringLength, source, 0, at, 0});
            ++depth;
            // The result is marked not known to be whole, so an integer operator applied to it
            // compiles to the general IntegerOperator form.
            push_whole(false);
        } else if (token == 1 || token == 42) {
            if (!need(3))
                return false;
            const uint8_t kind = bytes[pos];
            int16_t index;
            std::memcpy(&index, bytes + pos + 1, 2);
            pos += 3;
            if (!is_numeric_kind(kind) || index < 0)
                return false;
            // A byte offset in the kind's store. For example, index 3 of a kind 8 bytes wide is at
            // offset 24.
            const uint32_t offset = static_cast<uint32_t>(index) * kKindWidth[kind];
            operations.push_back({token == 1 ? global_code(kind) : Op::LocalNumber, kind, 0, offset, 0});
            ++depth;
            // Kinds up to KindLong are the whole ones. The same test marks every numeric load
            // below.
            push_whole(kind <= KindLong);
        } else if (token == 3) {
            if (!need(3))
                return false;
            const uint8_t kind = bytes[pos];
            int16_t number;
            std::memcpy(&number, bytes + pos + 1, 2);
            pos += 3;
            // The subscripts go on top of the `depth` entries already on the stack, so they are
            // compiled at base + depth.
            if (!compile_element(code, pos, kind, number, base + depth, operations, pos))
                return false;
            append_element_load(operations, kind);
            ++depth;
            push_whole(kind <= KindLong);
        } else if (token == 37) {
            // A numeric field of a structure: s.INDEX, form 1, kind, field.
            if (!need(6))
                return false;
            int16_t index;
            int16_t field;
            std::memcpy(&index, bytes + pos, 2);
            const uint8_t form = bytes[pos + 2];
            const uint8_t kind = bytes[pos + 3];
            std::memcpy(&field, bytes + pos + 4, 2);
            pos += 6;
            // Only form 1 is compiled. A negative index or field falls back.
            if (form != 1 || !is_numeric_kind(kind) || index < 0 || field < 0)
                return false;
            // field_operand combines the structure index and the field. run_compiled splits them
            // again, with the index in the low 16 bits and the field in the high 16.
            operations.push_back({Op::StructureField, kind, 0,
                                  field_operand(static_cast<uint32_t>(index), static_cast<uint32_t>(field)), 0});
            ++depth;
            push_whole(kind <= KindLong);
        } else if (token == 38) {
            // A numeric field of an element of a structure array.
            if (!need(2))
                return false;
            int16_t number;
            std::memcpy(&number, bytes + pos, 2);
            pos += 2;
            // With rounding, compile_structure_element leaves the element's structure index on
            // top, and IndexedField replaces it with the field's value.
            if (!compile_structure_element(code, pos, number, true, base + depth, operations, pos) || !need(3))
                return false;
            const uint8_t kind = bytes[pos];
            int16_t field;
            std::memcpy(&field, bytes + pos + 1, 2);
            pos += 3;
            if (!is_numeric_kind(kind) || field < 0)
                return false;
            operations.push_back({Op::IndexedField, kind, 0, static_cast<uint32_t>(field), 0});
            ++depth;
            push_whole(kind <= KindLong);
        } else if (token == 13) {
            // A function with a numeric result and arguments by value.
            if (!need(6))
                return false;
            const uint8_t result_type = bytes[pos];
            const uint8_t count = bytes[pos + 1];
            uint32_t entry;
            std::memcpy(&entry, bytes + pos + 2, 4);
            pos += 6;
            // An entry outside the code is reported by the general path.
            if (result_type < 2 || result_type > 8 || static_cast<uint64_t>(entry) + 4 > size)
                return false;
            for (uint8_t i = 0; i < count; ++i) {
                if (!need(1))
                    return false;
                const uint8_t argument = bytes[pos++];
                // Only argument types below 13 other than KindVariant are passed by value here.
                // Any other argument type falls back.
                if (argument >= 13 || argument == KindVariant)
                    return false;
                const size_t first = operations.size();
                // Each argument is a full expression ending in its own token 11, compiled above
                // the current depth. Its StoreArgument, or the folded store, pops it again, so
                // `depth` is unchanged between arguments.
                if (!compile_into(code, pos, base + depth, operations, pos))
                    return false;
                if (!fold_parameter_argument(operations, first, i))
                    operations.push_back({Op::StoreArgument, 0, 0, i, 0});
            }
            // A byte 33 after the call runs statements from inside the
            // expression: the general path handles it.
            if (pos < size && bytes[pos] == 33)
                return false;
            // `value` carries the position just after the last argument, and call_numeric_function
            // receives it as a size_t.
            operations.push_back({Op::CallFunction, result_type, 0, entry, static_cast<double>(pos)});
            ++depth;
            push_whole(false);
        } else if (token == 12) {
            if (!need(2))
                return false;
            const uint8_t type = bytes[pos];
            const uint8_t number = bytes[pos + 1];
            pos += 2;
            // Types 14 to 20 map to numeric kinds 1 to 7. For example, type 16 is kind 3.
            if (type >= 14 && type <= 20) {
                // An element of a numeric array passed by reference.
                const uint8_t kind = static_cast<uint8_t>(type - 13);
                if (!compile_parameter_element(code, pos, kind, number, base + depth, operations, pos))
                    return false;
                // Every form that compile_parameter_element leaves, folded or not, is a single
                // element position, and ElementLoad reads the value at it.
                operations.push_back({Op::ElementLoad, kind, 0, 0, 0});
                ++depth;
                push_whole(kind <= KindLong);
                // `continue` skips the checks at the end of the loop, so they are repeated here.
                if (depth > EvalStacks::kDepth || base + depth > kStackDepth || pos >= size)
                    return false;
                continue;
            }
            if (type == 29) {
                // A numeric field of the structure passed by reference.
                if (!need(4))
                    return false;
                const uint8_t form = bytes[pos];
                const uint8_t kind = bytes[pos + 1];
                int16_t field;
                std::memcpy(&field, bytes + pos + 2, 2);
                pos += 4;
                if (form != 37 || !is_numeric_kind(kind) || field < 0)
                    return false;
                operations.push_back({Op::ParameterStructureField, kind, 0, field_operand(number, static_cast<uint32_t>(field)), 0});
                ++depth;
                push_whole(kind <= KindLong);
                if (depth > EvalStacks::kDepth || base + depth > kStackDepth || pos >= size)
                    return false;
                continue;
            }
            if (!is_numeric_kind(type))
                return false;
            // Integer and Long are rounded, Single and Double are read as they are, and the
            // remaining kinds go through parameter_value's conversions.
            const Op::Code code_of_parameter = type == KindInteger || type == KindLong    ? Op::RoundedParameter
                                               : type == KindSingle || type == KindDouble ? Op::PlainParameter
                                                                                          : Op::Parameter;
            operations.push_back({code_of_parameter, type, 0, number, 0});
            ++depth;
            push_whole(type <= KindLong);
        } else if (token == 2) {
            if (!need(1))
                return false;
            const uint8_t type = bytes[pos++];
            double value;
            switch (type) {
            // Constant types: 1 is an unsigned byte, 2 is int16, 3 and 5 are int32, 4 is uint16, 6
            // is float and 7 is double. Any other type falls back.
            case 1: if (!need(1)) return false; value = bytes[pos]; pos += 1; break;
            case 2: { if (!need(2)) return false; int16_t v; std::memcpy(&v, bytes + pos, 2); value = v; pos += 2; break; }
            case 3:
            case 5: { if (!need(4)) return false; int32_t v; std::memcpy(&v, bytes + pos, 4); value = v; pos += 4; break; }
            case 4: { if (!need(2)) return false; uint16_t v; std::memcpy(&v, bytes + pos, 2); value = v; pos += 2; break; }
            case 6: { if (!need(4)) return false; float v; std::memcpy(&v, bytes + pos, 4); value = v; pos += 4; break; }
            case 7: { if (!need(8)) return false; std::memcpy(&value, bytes + pos, 8); pos += 8; break; }
            default: return false;
            }
            operations.push_back({Op::Constant, 0, 0, 0, value});
            ++depth;
            // For example, 2.0 is marked whole and 2.5 is not, which decides whether an integer
            // operator that follows can use a whole form.
            push_whole(is_whole_32(value));
        } else if (binary_code(token, code_of_operator) || token == 73 || token == 58 || integer_operator(token)) {
            // Only streams where every operator finds its operands: the general
            // path keeps the rules for the others.
            const int operands = is_unary(token) ? 1 : 2;
            if (depth < operands)
                return false;
            // Read before `depth` is lowered, so these are the operator's own operands.
            const bool operands_whole = whole_value[depth - 1] && (operands == 1 || whole_value[depth - 2]);
            // A binary operator pops two entries and pushes one. A unary operator leaves the depth
            // as it was.
            depth -= operands - 1;
            bool result_whole = false;
            if (token == 73) {
                operations.push_back({Op::Negate, 0, 0, 0, 0});
            } else if (token == 58) {
                operations.push_back({Op::Power, 0, 0, 0, 0});
            } else if (integer_operator(token)) {
                result_whole = true;
                if (!operands_whole) {
                    // After the decrement, whole_value[depth] describes the right operand. For
                    // example, with a Single y, "y AND 7" becomes IntegerOperatorConstant with 7
                    // in `offset`.
                    if (operands == 2 && whole_value[depth] && operations.back().code == Op::Constant)
                        operations.back() = {Op::IntegerOperatorConstant, token, 0,
                                             static_cast<uint32_t>(whole(operations.back().value)), 0};
                    else
                        operations.push_back({Op::IntegerOperator, token, 0, 0, 0});
                } else {
                    // When both operands are whole, the 32-bit operations run directly, with no
                    // Round.
                    const Op::Code code = whole_code(token);
                    const Op::Code folded = whole_constant_code(code);
                    // Only when the right operand is the Constant just pushed. Its int32 value
                    // goes into `offset`, and run_compiled casts it back.
                    if (folded != code && operations.back().code == Op::Constant) {
                        operations.back() = {folded, 0, 0, static_cast<uint32_t>(whole(operations.back().value)), 0};
                    } else {
                        operations.push_back({code, 0, 0, 0, 0});
                    }
                }
            } else {
                // Comparisons give -1 or 0.
                result_whole = code_of_operator >= Op::Equal && code_of_operator <= Op::LessOrEqual;
                append_operator(operations, code_of_operator);
            }
            push_whole(result_whole);
        } else {
            return false;
        }
        // Each evaluation has a stack of its own in the general path (where a
        // deeper one is an error); all of them share one stack here.
        if (depth > EvalStacks::kDepth || base + depth > kStackDepth)
            return false;
        // The general path stops at the end of the code before reading the end
        // token; such a stream stays with it.
        if (pos >= size)
            return false;
    }
    // Exactly one value must be left. A stream with a value left over, or with none, is refused.
    if (depth != 1)
        return false;
    end = pos;
    return true;
}

// Runs a block until its End. The stack is a local array, so nested calls each have their own. The
// goto-to-label dispatch relies on the GCC and Clang labels-as-values extension.
double run_compiled(Interpreter& interpreter, const CompiledOperation* operations)
{
    RuntimeState& state = interpreter.state();
    double numbers[CompiledExpressions::kStackDepth];
    double* top = numbers; // the next free entry
    // Threaded dispatch: every operation jumps straight to the next one's
    // code, so each has a branch of its own for the processor to predict.
#define BASALT_OPERATION_LABEL(name) &&op_##name,
    // Built from the same list that defines the operation codes, so each label sits at its code's
    // index.
    static const void* const kDispatch[] = {BASALT_COMPILED_OPERATIONS(BASALT_OPERATION_LABEL)};
#undef BASALT_OPERATION_LABEL
// DISPATCH moves to the next operation before jumping. Operations that carry an extra record (such
// as ElementPositionOf2) add one more ++op first.
#define DISPATCH() goto* kDispatch[(++op)->code]
    const Op* op = operations;
    // The first operation is dispatched without the increment.
    goto* kDispatch[op->code];
    op_GlobalByte: *top++ = load_global<uint8_t>(state.number_vars[KindByte], op->offset); DISPATCH();
    op_GlobalShort: *top++ = load_global<int16_t>(state.number_vars[KindShort], op->offset); DISPATCH();
    // Integer and Long share this label, but each reads from its own store through op->kind.
    op_GlobalInteger: *top++ = load_global<int32_t>(state.number_vars[op->kind], op->offset); DISPATCH();
    op_GlobalWord: *top++ = load_global<uint16_t>(state.number_vars[KindWord], op->offset); DISPATCH();
    op_GlobalSingle: *top++ = load_global<float>(state.number_vars[KindSingle], op->offset); DISPATCH();
    op_GlobalDouble: *top++ = load_global<double>(state.number_vars[KindDouble], op->offset); DISPATCH();
    op_LocalNumber:
        *top++ = load_at(state.current_frame().numbers[op->kind], op->kind, op->offset);
        DISPATCH();
    op_Parameter: *top++ = parameter_value(state, op->kind, op->offset); DISPATCH();
    op_RoundedParameter: *top++ = round32(parameter_slot(state, op->offset)); DISPATCH();
    op_PlainParameter: *top++ = parameter_slot(state, op->offset); DISPATCH();
    op_Constant: *top++ = op->value; DISPATCH();
    // Each result goes to `checked` together with both operands and the name of the operation, and
    // the result is stored one entry down.
    op_Add: top[-2] = checked(top[-2] + top[-1], top[-2], top[-1], "addition"); --top; DISPATCH();
    op_Subtract: top[-2] = checked(top[-2] - top[-1], top[-2], top[-1], "subtraction"); --top; DISPATCH();
    op_Multiply: top[-2] = checked(top[-2] * top[-1], top[-2], top[-1], "multiplication"); --top; DISPATCH();
    op_Divide: top[-2] = checked(top[-2] / top[-1], top[-2], top[-1], "division"); --top; DISPATCH();
    // The constant forms keep the right operand in op->value, so the stack does not change size.
    op_AddConstant: top[-1] = checked(top[-1] + op->value, top[-1], op->value, "addition"); DISPATCH();
    op_SubtractConstant: top[-1] = checked(top[-1] - op->value, top[-1], op->value, "subtraction"); DISPATCH();
    op_MultiplyConstant: top[-1] = checked(top[-1] * op->value, top[-1], op->value, "multiplication"); DISPATCH();
    op_DivideConstant: top[-1] = checked(top[-1] / op->value, top[-1], op->value, "division"); DISPATCH();
    // Every comparison gives -1 for true and 0 for false.
    op_EqualConstant: top[-1] = top[-1] == op->value ? -1.0 : 0.0; DISPATCH();
    op_NotEqualConstant: top[-1] = top[-1] != op->value ? -1.0 : 0.0; DISPATCH();
    op_GreaterConstant: top[-1] = top[-1] > op->value ? -1.0 : 0.0; DISPATCH();
    op_LessConstant: top[-1] = top[-1] < op->value ? -1.0 : 0.0; DISPATCH();
    op_GreaterOrEqualConstant: top[-1] = top[-1] >= op->value ? -1.0 : 0.0; DISPATCH();
    op_LessOrEqualConstant: top[-1] = top[-1] <= op->value ? -1.0 : 0.0; DISPATCH();
    op_Equal: top[-2] = top[-2] == top[-1] ? -1.0 : 0.0; --top; DISPATCH();
    op_NotEqual: top[-2] = top[-2] != top[-1] ? -1.0 : 0.0; --top; DISPATCH();
    op_Greater: top[-2] = top[-2] > top[-1] ? -1.0 : 0.0; --top; DISPATCH();
    op_Less: top[-2] = top[-2] < top[-1] ? -1.0 : 0.0; --top; DISPATCH();
    op_GreaterOrEqual: top[-2] = top[-2] >= top[-1] ? -1.0 : 0.0; --top; DISPATCH();
    op_LessOrEqual: top[-2] = top[-2] <= top[-1] ? -1.0 : 0.0; --top; DISPATCH();
    op_Negate: top[-1] = -top[-1]; DISPATCH();
    op_IntegerOperator:
        // Token 53 is the unary one (NotWhole's general form), so it is given 0 as its second
        // operand.
        if (op->kind == 53) {
            top[-1] = integer_operation(53, top[-1], 0);
        } else {
            top[-2] = integer_operation(op->kind, top[-2], top[-1]);
            --top;
        }
        DISPATCH();
    op_IntegerOperatorConstant:
        // The constant right operand comes back from `offset` as int32.
        top[-1] = integer_operation(op->kind, top[-1], static_cast<int32_t>(op->offset));
        DISPATCH();
    op_Power: top[-2] = power_of(top[-2], top[-1]); --top; DISPATCH();
    // The operands were proved whole at compile time, so `whole` is only a conversion, with no
    // rounding.
    op_AndWhole: top[-2] = whole(top[-2]) & whole(top[-1]); --top; DISPATCH();
    op_OrWhole: top[-2] = whole(top[-2]) | whole(top[-1]); --top; DISPATCH();
    op_XorWhole: top[-2] = whole(top[-2]) ^ whole(top[-1]); --top; DISPATCH();
    op_NotWhole: top[-1] = ~whole(top[-1]); DISPATCH();
    op_ModWhole: {
        const int32_t a = whole(top[-2]);
        const int32_t b = whole(top[-1]);
        top[-2] = whole_remainder(a, b);
        --top;
        DISPATCH();
    }
    op_IntDivideWhole:
        // int_divide_operand matches the 0.5 that IntDivide adds. For example, -7 and 2 become -6
        // and 2, and checked_quotient gives -3.
        top[-2] = checked_quotient(int_divide_operand(whole(top[-2])), int_divide_operand(whole(top[-1])));
        --top;
        DISPATCH();
    op_ShiftLeftWhole:
        // The shift count is masked to 0 to 31, and the shift is unsigned, so it wraps. For
        // example, 1 shifted left by 33 gives 2, and -1 shifted right by 28 gives 15.
        top[-2] = static_cast<int32_t>(static_cast<uint32_t>(whole(top[-2])) << (static_cast<uint32_t>(whole(top[-1])) & 31));
        --top;
        DISPATCH();
    op_ShiftRightWhole:
        top[-2] = static_cast<int32_t>(static_cast<uint32_t>(whole(top[-2])) >> (static_cast<uint32_t>(whole(top[-1])) & 31));
        --top;
        DISPATCH();
    op_AndWholeConstant: top[-1] = whole(top[-1]) & static_cast<int32_t>(op->offset); DISPATCH();
    op_OrWholeConstant: top[-1] = whole(top[-1]) | static_cast<int32_t>(op->offset); DISPATCH();
    op_ModWholeConstant: {
        const int32_t a = whole(top[-1]);
        const int32_t b = static_cast<int32_t>(op->offset);
        top[-1] = whole_remainder(a, b);
        DISPATCH();
    }
    op_IntDivideWholeConstant:
        top[-1] = checked_quotient(int_divide_operand(whole(top[-1])), int_divide_operand(static_cast<int32_t>(op->offset)));
        DISPATCH();
    // The untruncated value goes to LastNumber first, and then the stack holds trunc32 of it.
    op_Truncate:
        // A subscript is evaluated into LastNumber before it is truncated.
        state.last_number = top[-1];
        top[-1] = trunc32(top[-1]);
        DISPATCH();
    op_ElementPosition: {
        if (op->count == 1) {
            // The array number was checked when the expression was compiled.
            top[-1] = element_position_1(state, op->kind, static_cast<int>(op->offset), top[-1]);
            DISPATCH();
        }
        // The count subscripts end at the top. The position replaces the first of them, and the
        // others are dropped.
        double* first = top - op->count;
        *first = static_cast<double>(element_position_of(state, op->kind, static_cast<int>(op->offset), first, op->count));
        top = first + 1;
        DISPATCH();
    }
    op_ElementPosition1:
        // numeric_element_position reads the subscripts from the stack through the pointer and
        // takes the array number from `offset`.
        top[-1] = static_cast<double>(numeric_element_position<1>(state, op->kind, static_cast<int>(op->offset), top - 1));
        DISPATCH();
    op_ElementPosition2:
        top[-2] = static_cast<double>(numeric_element_position<2>(state, op->kind, static_cast<int>(op->offset), top - 2));
        --top;
        DISPATCH();
    op_ElementLoad1:
        // The position is computed and the element read in one step. The result replaces the
        // subscript.
        top[-1] = load_numeric_element(state, op->kind,
                                       numeric_element_position<1>(state, op->kind, static_cast<int>(op->offset), top - 1));
        DISPATCH();
    op_ElementLoad2:
        top[-2] = load_numeric_element(state, op->kind,
                                       numeric_element_position<2>(state, op->kind, static_cast<int>(op->offset), top - 2));
        --top;
        DISPATCH();
    op_ElementPositionOf:
        *top++ = static_cast<double>(term_element_position<1>(state, op));
        DISPATCH();
    op_ElementPositionOf2:
        *top++ = static_cast<double>(term_element_position<2>(state, op));
        // The next record holds the second term and is not an operation to run.
        ++op; // its SubscriptData
        DISPATCH();
    op_ElementLoadOf:
        *top++ = term_element_value<1>(state, op);
        DISPATCH();
    op_ElementLoadOf2:
        *top++ = term_element_value<2>(state, op);
        ++op;
        DISPATCH();
    op_SubscriptData: DISPATCH();
    op_ParameterArray:
        // The general path's order: the reference and the array are
        // checked before any subscript is evaluated.
        *top++ = parameter_array(state, op->kind, op->offset);
        DISPATCH();
    op_ParameterElementConstant: {
        // parameter_array resolves the reference to an array number. The range check at compile
        // time lets the int32 cast truncate the constant without overflow.
        const int number = parameter_array(state, op->kind, op->offset);
        // The subscript is evaluated into LastNumber before it is truncated.
        state.last_number = op->value;
        *top++ = element_position_1(state, op->kind, number, static_cast<double>(static_cast<int32_t>(op->value)));
        DISPATCH();
    }
    op_ParameterElementOf:
        *top++ = static_cast<double>(parameter_term_position(state, op));
        DISPATCH();
    op_ParameterElementPosition: {
        if (op->count == 1) {
            // For one subscript, top[-2] holds the array number and top[-1] the subscript, and the
            // position replaces the array number.
            top[-2] = element_position_1(state, op->kind, static_cast<int>(top[-2]), top[-1]);
            --top;
            DISPATCH();
        }
        double* first = top - op->count;
        // first[-1] is the array number under the subscripts. The position is written there, and
        // `top` drops to just above it.
        first[-1] = static_cast<double>(
            element_position_of(state, op->kind, static_cast<int>(first[-1]), first, op->count));
        top = first;
        DISPATCH();
    }
    op_ElementLoad: {
        // Inside the store the value is read here; beyond it load_element
        // reports the error.
        const size_t position = static_cast<size_t>(top[-1]);
        const ByteStore& store = state.array_data[op->kind];
        top[-1] = position + kKindWidth[op->kind] <= store.size() ? load_at(store, op->kind, position)
                                                                  : load_element(state, op->kind, position);
        DISPATCH();
    }
    op_StoreArgument:
        // LastNumber holds the argument before store_argument, which receives the popped value.
        state.last_number = top[-1];
        store_argument(state, op->offset, *--top);
        DISPATCH();
    op_StoreReference:
        // The slot is in `count`, and the reference is made from the kind and the 16-bit index.
        store_reference(state, op->count, ParamRef{op->kind, static_cast<uint16_t>(op->offset)});
        DISPATCH();
    op_PassReference: {
        // Takes the index from the running call's reference parameter `offset`, and stores it with
        // op->kind in slot `count`.
        const uint16_t index = parameter_reference(state, op->offset).index;
        store_reference(state, op->count, ParamRef{op->kind, index});
        DISPATCH();
    }
    op_StoreParameterSum:
        store_parameter_sum(state, *op);
        DISPATCH();
    op_CallFunction:
        *top++ = call_numeric_function(interpreter, op->offset, static_cast<size_t>(op->value));
        DISPATCH();
    op_ElementStore:
        // The value is in LastNumber before the store, which may fail.
        state.last_number = top[-1];
        store_numeric_element(state, op->kind, static_cast<size_t>(top[-2]), top[-1]);
        // The stored value replaces the position, so the assignment leaves its value as its
        // result.
        top[-2] = top[-1];
        --top;
        DISPATCH();
    op_StructureField:
        *top++ = load_field(structure_at(state, op->offset & 0xFFFF), op->kind, static_cast<int>(op->offset >> 16));
        DISPATCH();
    op_ParameterStructureField: {
        const uint32_t number = op->offset & 0xFFFF;
        if (state.call_depth <= 0) [[unlikely]]
            raise_parameter_outside(number);
        // The parameter's reference gives the structure to read, with the field in the high 16
        // bits.
        const TStructs& structure = structure_at(state, parameter_reference(state, number).index);
        *top++ = load_field(structure, op->kind, static_cast<int>(op->offset >> 16));
        DISPATCH();
    }
    op_StructureArray: check_structure_array(state, static_cast<int>(op->offset)); DISPATCH();
    op_Subscript: state.last_number = top[-1]; DISPATCH();
    op_StructureElement: {
        double* first = top - op->count;
        *first = structure_element_index(state, static_cast<int>(op->offset), first, op->count,
                                         static_cast<StructureIndexConversion>(op->kind));
        top = first + 1;
        DISPATCH();
    }
    op_StructureElementReference: {
        // The subscripts are popped first, so `top` points at the first of them for
        // structure_element_sum.
        top -= op->count;
        const double sum = structure_element_sum(state, static_cast<int>(op->offset), top, op->count);
        // The truncated sum is stored as a kind 29 reference in slot `kind`, without checking that
        // the structure exists.
        store_reference(state, op->kind, ParamRef{29, static_cast<uint16_t>(trunc32(sum))});
        DISPATCH();
    }
    op_IndexedField:
        // The structure index on top is replaced by the field's value.
        top[-1] = load_field(structure_at(state, static_cast<int64_t>(top[-1])), op->kind, static_cast<int>(op->offset));
        DISPATCH();
    op_ParameterFieldPlace: {
        // Only in an argument assignment, which runs inside a call: the
        // statement leaves the error outside one to the tables' handler.
        const size_t slot = static_cast<size_t>(state.call_depth - 1) * kArgumentSlots + (op->offset & 0xFFFF);
        state.ensure_argument_slot(slot);
        const uint16_t index = state.param_kinds[slot].index;
        top[0] = index;
        top[1] = static_cast<double>(field_position(structure_at(state, index), static_cast<int>(op->offset >> 16)));
        top += 2;
        DISPATCH();
    }
    op_IndexedFieldPlace:
        // Keeps the structure index on the stack and pushes the field's byte position above it.
        top[0] = static_cast<double>(
            field_position(structure_at(state, static_cast<int64_t>(top[-1])), static_cast<int>(op->offset)));
        ++top;
        DISPATCH();
    op_FieldStore:
        // The value is in LastNumber before the store, which may fail.
        state.last_number = top[-1];
        // top[-3] is the structure index, top[-2] the field position and top[-1] the value. The
        // value then replaces the index as the result.
        store_at(structure_at(state, static_cast<int64_t>(top[-3])).bytes, op->kind, static_cast<size_t>(top[-2]), top[-1]);
        top[-3] = top[-1];
        top -= 2;
        DISPATCH();
    op_CompareStrings: *top++ = compare_strings(state, *op); DISPATCH();
    op_StringLength: *top++ = string_length(interpreter, op->kind, op->offset); DISPATCH();
    op_End:
        // The expression's single result is at the bottom of the stack.
        return numbers[0];
#undef DISPATCH
}

// Same as element_position_1, but it returns an integer position and sets LastNumber to the
// subscript before the int32 cast truncates it.
size_t parameter_element_position(RuntimeState& state, uint8_t kind, uint32_t parameter, double subscript)
{
    // element_position_1 on whole numbers: the position stays an integer.
    const int number = parameter_array(state, kind, parameter);
    state.last_number = subscript;
    const ArrayDescriptor& descriptor = state.array_descriptors[kind][static_cast<size_t>(number)];
    const int32_t whole_subscript = static_cast<int32_t>(subscript);
    const int32_t e = static_cast<int32_t>(static_cast<uint32_t>(whole_subscript) +
                                           static_cast<uint32_t>(descriptor.offset[0]));
    const int64_t position = descriptor.base + static_cast<int64_t>(kKindWidth[kind]) * e;
    // A negative position goes back through element_position_of with the truncated subscript,
    // which raises its error.
    if (position < 0) [[unlikely]] {
        double truncated = whole_subscript;
        return element_position_of(state, kind, number, &truncated, 1); // the error
    }
    return static_cast<size_t>(position);
}

// Reads in place when the element lies inside the store. Otherwise load_element handles a position
// past its end.
double parameter_element_value(RuntimeState& state, uint8_t kind, uint32_t parameter, double subscript)
{
    const size_t position = parameter_element_position(state, kind, parameter, subscript);
    const ByteStore& store = state.array_data[kind];
    return position + kKindWidth[kind] <= store.size() ? load_at(store, kind, position) : load_element(state, kind, position);
}

// LastNumber is set before the store, which may fail, as op_ElementStore does.
void store_element_value(RuntimeState& state, uint8_t kind, size_t position, double value)
{
    state.last_number = value;
    store_numeric_element(state, kind, position, value);
}

// Stores simple leading arguments directly, and hands the rest of the block to run_compiled from
// the first argument it cannot store.
void run_argument_writes(Interpreter& interpreter, const CompiledOperation* op)
{
    RuntimeState& state = interpreter.state();
    // The next level's slots, from slot depth × 11 of the stores (each write
    // makes its own slot exist).
    const size_t base = static_cast<size_t>(state.call_depth) * kArgumentSlots;
    // Each argument leaves the stack empty, so the runner may take over at
    // the start of any of them.
    for (;;) {
        double value;
        switch (op->code) {
        case Op::End: return;
        case Op::StoreReference: {
            const size_t slot = base + op->count;
            state.ensure_argument_slot(slot);
            // The reference is written straight into the slot's kind, with no value to evaluate.
            state.param_kinds[slot] = ParamRef{op->kind, static_cast<uint16_t>(op->offset)};
            ++op;
            continue;
        }
        case Op::GlobalInteger: value = load_global<int32_t>(state.number_vars[op->kind], op->offset); break;
        case Op::GlobalDouble: value = load_global<double>(state.number_vars[KindDouble], op->offset); break;
        case Op::Constant: value = op->value; break;
        // Any other first operation means the argument is not a plain load, so run_compiled runs
        // the rest of the block to End.
        default: run_compiled(interpreter, op); return;
        }
        // Only a load followed directly by StoreArgument is stored here. For example, Constant 5
        // then StoreArgument 1 sets LastNumber to 5 and param_values[base + 1] to 5.
        if (op[1].code != Op::StoreArgument) {
            run_compiled(interpreter, op);
            return;
        }
        state.last_number = value;
        const size_t slot = base + op[1].offset;
        state.ensure_argument_slot(slot);
        state.param_values[slot] = value;
        op += 2;
    }
}

// The value of one operand operation, without a stack. Any code without a case returns its `value`
// field, which for Constant is the constant itself.
double compiled_operand_value(RuntimeState& state, const CompiledOperation& operand)
{
    switch (operand.code) {
    case Op::GlobalByte: return load_global<uint8_t>(state.number_vars[KindByte], operand.offset);
    case Op::GlobalShort: return load_global<int16_t>(state.number_vars[KindShort], operand.offset);
    case Op::GlobalInteger: return load_global<int32_t>(state.number_vars[operand.kind], operand.offset);
    case Op::GlobalWord: return load_global<uint16_t>(state.number_vars[KindWord], operand.offset);
    case Op::GlobalSingle: return load_global<float>(state.number_vars[KindSingle], operand.offset);
    case Op::GlobalDouble: return load_global<double>(state.number_vars[KindDouble], operand.offset);
    case Op::LocalNumber: return load_at(state.current_frame().numbers[operand.kind], operand.kind, operand.offset);
    case Op::Parameter: return parameter_value(state, operand.kind, operand.offset);
    // Integer and Long parameters are rounded, as op_RoundedParameter does.
    case Op::RoundedParameter: return round32(parameter_slot(state, operand.offset));
    case Op::PlainParameter: return parameter_slot(state, operand.offset);
    case Op::StructureField:
        return load_field(structure_at(state, operand.offset & 0xFFFF), operand.kind, static_cast<int>(operand.offset >> 16));
    case Op::ParameterStructureField: {
        const uint32_t number = operand.offset & 0xFFFF;
        // Outside a call there is no parameter to read, so raise_parameter_outside is called, as
        // in op_ParameterStructureField.
        if (state.call_depth <= 0) [[unlikely]]
            raise_parameter_outside(number);
        const TStructs& structure = structure_at(state, parameter_reference(state, number).index);
        return load_field(structure, operand.kind, static_cast<int>(operand.offset >> 16));
    }
    default: return operand.value;
    }
}

}
