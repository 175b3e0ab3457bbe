/*
 * Translates a stack program of compiled operations into a list of scalar operations and runs that
 * list on a single accumulator, in one of two tiers: whole, on 64-bit integers, or real, on
 * doubles. compile_scalar walks the operations keeping a Fact for each stack value, saying whether
 * it is whole and how large it can grow. These facts choose the tier. Along the way it fuses an
 * operand into the operator that follows it, and moves a global left operand of a commutative or
 * mirrored operator behind its right one. run_scalar interprets the list through computed-goto
 * dispatch, holding the top value in an accumulator and the values beneath in a small array. The
 * caller runs the list with the tier compile_scalar reported; the _after forms start from a first
 * operand the caller has already read.
 */
#include "eval/scalar_expression.hpp"

#include "eval/scalar_linear.hpp"
#include "eval/subscript_terms.hpp"
#include "eval/token_handlers.hpp"
#include "exec/structures.hpp"
#include "exec/calls.hpp"
#include "loader/runtime_state.hpp"
#include "values/numeric.hpp"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace basalt {

namespace {

using Op = CompiledOperation;
using Scalar = ScalarOperation;

// The largest magnitude up to which every whole number is a double.
constexpr double kExact = 9007199254740992.0;
// The largest magnitude of a whole value beyond kExact that the whole tier
// keeps (see compile_scalar): 2^62, far from the ends of 64 bits.
constexpr double kWide = 4611686018427387904.0;

// What the tier choice knows about a value on the stack: whether it is a
// whole number, how large it can be, and whether the general path could make
// it a negative zero (which a 64-bit integer cannot hold).
struct Fact {
    // True when every value this stack slot can hold is a whole number.
    bool whole;
    // An upper bound on the magnitude. Operands of 32-bit kinds take 2^31, so two of them
    // multiplied give 2^62, exactly kWide.
    double bound;
    // Set by multiplication, negation and operands that may be fractional, where a zero result can
    // carry a sign.
    bool negative_zero;
};

// Operands that hold only whole numbers: the four integer-kind globals, both parameter codes
// listed, and locals or fields of a kind numbered up to KindLong. PlainParameter is not listed, so
// it counts as possibly fractional.
bool whole_operand(const Op& op)
{
    switch (op.code) {
    case Op::GlobalByte: case Op::GlobalShort: case Op::GlobalInteger: case Op::GlobalWord:
    case Op::Parameter: case Op::RoundedParameter: return true;
    case Op::LocalNumber: case Op::StructureField: case Op::ParameterStructureField: return op.kind <= KindLong;
    default: return false;
    }
}

// Variables, parameters, constants and numeric fields of structures.
bool is_operand(Op::Code code)
{
    // Depends on the order of Op::Code: every code up to Constant counts as an operand.
    return code <= Op::Constant || code == Op::StructureField || code == Op::ParameterStructureField;
}

// The push of an operand that no operator reads itself.
Scalar::Code push_code(const Op& op)
{
    // Global Integers and Doubles, constants, both parameter forms, and Integer, Long or Double
    // locals and fields get a direct read. Every other operand, such as a global Byte, goes
    // through PushOperand and the general operand reader.
    switch (op.code) {
    case Op::GlobalInteger: return Scalar::PushGlobal32;
    case Op::GlobalDouble: return Scalar::PushGlobalDouble;
    case Op::Constant: return Scalar::PushConstant;
    case Op::RoundedParameter: return Scalar::PushParameter32;
    case Op::PlainParameter: return Scalar::PushParameterPlain;
    case Op::LocalNumber:
        if (op.kind == KindInteger || op.kind == KindLong)
            return Scalar::PushLocal32;
        return op.kind == KindDouble ? Scalar::PushLocalDouble : Scalar::PushOperand;
    case Op::StructureField:
        if (op.kind == KindInteger || op.kind == KindLong)
            return Scalar::PushField32;
        return op.kind == KindDouble ? Scalar::PushFieldDouble : Scalar::PushOperand;
    default: return Scalar::PushOperand;
    }
}

Fact constant_fact(double value)
{
    // For example, 3 gives {whole, 3, no} and -0.0 gives {whole, 0, yes}. 1e300 is integral but
    // beyond kExact, so it is not whole, and NaN is never whole because trunc(NaN) never compares
    // equal.
    const bool whole = value == std::trunc(value) && std::fabs(value) <= kExact;
    return {whole, std::fabs(value), value == 0 && std::signbit(value)};
}

// The scalar code of a compiled operator on the two top values, on the top
// value and a constant, or on the top value alone.
bool operator_code(Op::Code code, Scalar::Code& out)
{
    // Any code outside this list makes compile_scalar return false.
    switch (code) {
    case Op::Add: out = Scalar::Add; return true;
    case Op::Subtract: out = Scalar::Subtract; return true;
    case Op::Multiply: out = Scalar::Multiply; return true;
    case Op::Divide: out = Scalar::Divide; return true;
    case Op::Equal: out = Scalar::Equal; return true;
    case Op::NotEqual: out = Scalar::NotEqual; return true;
    case Op::Greater: out = Scalar::Greater; return true;
    case Op::Less: out = Scalar::Less; return true;
    case Op::GreaterOrEqual: out = Scalar::GreaterOrEqual; return true;
    case Op::LessOrEqual: out = Scalar::LessOrEqual; return true;
    case Op::Power: out = Scalar::Power; return true;
    case Op::IntegerOperator: out = Scalar::IntegerOperator; return true;
    case Op::AndWhole: out = Scalar::AndWhole; return true;
    case Op::OrWhole: out = Scalar::OrWhole; return true;
    case Op::XorWhole: out = Scalar::XorWhole; return true;
    case Op::ModWhole: out = Scalar::ModWhole; return true;
    case Op::IntDivideWhole: out = Scalar::IntDivideWhole; return true;
    case Op::ShiftLeftWhole: out = Scalar::ShiftLeftWhole; return true;
    case Op::ShiftRightWhole: out = Scalar::ShiftRightWhole; return true;
    case Op::AddConstant: out = Scalar::AddConstant; return true;
    case Op::SubtractConstant: out = Scalar::SubtractConstant; return true;
    case Op::MultiplyConstant: out = Scalar::MultiplyConstant; return true;
    case Op::DivideConstant: out = Scalar::DivideConstant; return true;
    case Op::EqualConstant: out = Scalar::EqualConstant; return true;
    case Op::NotEqualConstant: out = Scalar::NotEqualConstant; return true;
    case Op::GreaterConstant: out = Scalar::GreaterConstant; return true;
    case Op::LessConstant: out = Scalar::LessConstant; return true;
    case Op::GreaterOrEqualConstant: out = Scalar::GreaterOrEqualConstant; return true;
    case Op::LessOrEqualConstant: out = Scalar::LessOrEqualConstant; return true;
    case Op::IntegerOperatorConstant: out = Scalar::IntegerOperatorConstant; return true;
    case Op::AndWholeConstant: out = Scalar::AndWholeConstant; return true;
    case Op::OrWholeConstant: out = Scalar::OrWholeConstant; return true;
    case Op::ModWholeConstant: out = Scalar::ModWholeConstant; return true;
    case Op::IntDivideWholeConstant: out = Scalar::IntDivideWholeConstant; return true;
    case Op::Negate: out = Scalar::Negate; return true;
    case Op::NotWhole: out = Scalar::NotWhole; return true;
    default: return false;
    }
}

// The form that reads a global Integer or Long right operand itself.
bool global32_form(Scalar::Code code, Scalar::Code& out)
{
    // Divide and Power have no form that reads an operand, so their right operand is always
    // pushed.
    switch (code) {
    case Scalar::Add: out = Scalar::AddGlobal32; return true;
    case Scalar::Subtract: out = Scalar::SubtractGlobal32; return true;
    case Scalar::Multiply: out = Scalar::MultiplyGlobal32; return true;
    case Scalar::Equal: out = Scalar::EqualGlobal32; return true;
    case Scalar::NotEqual: out = Scalar::NotEqualGlobal32; return true;
    case Scalar::Greater: out = Scalar::GreaterGlobal32; return true;
    case Scalar::Less: out = Scalar::LessGlobal32; return true;
    case Scalar::GreaterOrEqual: out = Scalar::GreaterOrEqualGlobal32; return true;
    case Scalar::LessOrEqual: out = Scalar::LessOrEqualGlobal32; return true;
    case Scalar::AndWhole: out = Scalar::AndWholeGlobal32; return true;
    case Scalar::OrWhole: out = Scalar::OrWholeGlobal32; return true;
    default: return false;
    }
}

// The form that reads a global Double right operand itself.
bool global_double_form(Scalar::Code code, Scalar::Code& out)
{
    switch (code) {
    case Scalar::Add: out = Scalar::AddGlobalDouble; return true;
    case Scalar::Subtract: out = Scalar::SubtractGlobalDouble; return true;
    case Scalar::Multiply: out = Scalar::MultiplyGlobalDouble; return true;
    default: return false;
    }
}

// The form that reads a local Integer or Long right operand itself.
bool local32_form(Scalar::Code code, Scalar::Code& out)
{
    switch (code) {
    case Scalar::Add: out = Scalar::AddLocal32; return true;
    case Scalar::Subtract: out = Scalar::SubtractLocal32; return true;
    case Scalar::Multiply: out = Scalar::MultiplyLocal32; return true;
    case Scalar::Equal: out = Scalar::EqualLocal32; return true;
    case Scalar::NotEqual: out = Scalar::NotEqualLocal32; return true;
    case Scalar::Greater: out = Scalar::GreaterLocal32; return true;
    case Scalar::Less: out = Scalar::LessLocal32; return true;
    case Scalar::GreaterOrEqual: out = Scalar::GreaterOrEqualLocal32; return true;
    case Scalar::LessOrEqual: out = Scalar::LessOrEqualLocal32; return true;
    case Scalar::AndWhole: out = Scalar::AndWholeLocal32; return true;
    case Scalar::OrWhole: out = Scalar::OrWholeLocal32; return true;
    default: return false;
    }
}

// The form that reads a local Double right operand itself.
bool local_double_form(Scalar::Code code, Scalar::Code& out)
{
    switch (code) {
    case Scalar::Add: out = Scalar::AddLocalDouble; return true;
    case Scalar::Subtract: out = Scalar::SubtractLocalDouble; return true;
    case Scalar::Multiply: out = Scalar::MultiplyLocalDouble; return true;
    default: return false;
    }
}

// The form that reads an Integer or Long parameter right operand itself.
bool parameter32_form(Scalar::Code code, Scalar::Code& out)
{
    switch (code) {
    case Scalar::Add: out = Scalar::AddParameter32; return true;
    case Scalar::Subtract: out = Scalar::SubtractParameter32; return true;
    case Scalar::Multiply: out = Scalar::MultiplyParameter32; return true;
    case Scalar::AndWhole: out = Scalar::AndWholeParameter32; return true;
    case Scalar::OrWhole: out = Scalar::OrWholeParameter32; return true;
    case Scalar::XorWhole: out = Scalar::XorWholeParameter32; return true;
    default: return false;
    }
}

// The form of operator `code` that reads operand `op`, a right operand that
// follows its left one, itself.
bool operand_form(const Op& op, Scalar::Code code, Scalar::Code& out)
{
    // Only these operand codes have fused forms; for any other operand, or an operator without a
    // matching form, the operand is pushed.
    switch (op.code) {
    case Op::GlobalInteger: return global32_form(code, out);
    case Op::GlobalDouble: return global_double_form(code, out);
    case Op::LocalNumber:
        if (op.kind == KindInteger || op.kind == KindLong)
            return local32_form(code, out);
        return op.kind == KindDouble && local_double_form(code, out);
    case Op::RoundedParameter: return parameter32_form(code, out);
    default: return false;
    }
}

// The operator with its operands in the other order, where the result is the
// same: x OP y = y SWAPPED x.
bool swapped_code(Scalar::Code code, Scalar::Code& out)
{
    // Comparisons mirror, since a > b equals b < a. Subtract has no swapped form, so its operands
    // stay in place.
    switch (code) {
    case Scalar::Add: case Scalar::Multiply: case Scalar::Equal: case Scalar::NotEqual:
    case Scalar::AndWhole: case Scalar::OrWhole: out = code; return true;
    case Scalar::Greater: out = Scalar::Less; return true;
    case Scalar::Less: out = Scalar::Greater; return true;
    case Scalar::GreaterOrEqual: out = Scalar::LessOrEqual; return true;
    case Scalar::LessOrEqual: out = Scalar::GreaterOrEqual; return true;
    default: return false;
    }
}

// The form of `code` that reads the global of a push operation itself.
bool fused_form(Scalar::Code code, const Scalar& push, Scalar::Code& out)
{
    // Only a pushed global Integer or Double can be moved. global32 and global_double never raise,
    // so reading them later reorders no error.
    if (push.code == Scalar::PushGlobal32)
        return global32_form(code, out);
    if (push.code == Scalar::PushGlobalDouble)
        return global_double_form(code, out);
    return false;
}

// Relies on the order of Scalar::Code: every constant form lies between AddConstant and
// IntDivideCheckedConstant, and the integer ones start at IntegerOperatorConstant. A new form must
// keep to those ranges.
bool constant_form(Scalar::Code code) { return code >= Scalar::AddConstant && code <= Scalar::IntDivideCheckedConstant; }

bool integer_constant_form(Scalar::Code code)
{
    return code >= Scalar::IntegerOperatorConstant && code <= Scalar::IntDivideCheckedConstant;
}

// The whole tier's form of an integer operator with a constant, the range
// check inline instead of the general routine; false for the others.
bool checked_constant_form(Scalar& operation)
{
    // Tokens 50, 51, 52, 59 and 74 have checked forms. Any other token, such as 70 or 71, keeps
    // the general IntegerOperatorConstant.
    switch (operation.kind) {
    case 50: operation.code = Scalar::AndCheckedConstant; return true;
    case 51: operation.code = Scalar::OrCheckedConstant; return true;
    case 52: operation.code = Scalar::XorCheckedConstant; return true;
    case 59: operation.code = Scalar::ModCheckedConstant; return true;
    case 74:
        // Trunc(c + 0.5) of the whole constant.
        operation.code = Scalar::IntDivideCheckedConstant;
        // For c = -3, Trunc(-2.5) is -2, one more than c. For c = 3, Trunc(3.5) is 3, so constants
        // that are not negative stay as they are.
        if (operation.whole < 0)
            operation.whole += 1;
        return true;
    default: return false;
    }
}

// Token 53 is the only integer operator with one operand: it reads the accumulator and leaves the
// stack depth as it is.
bool unary(const Scalar& operation)
{
    return operation.code == Scalar::Negate || operation.code == Scalar::NotWhole ||
           (operation.code == Scalar::IntegerOperator && operation.kind == 53);
}

// The fact of an operator's result from the facts of its operands (`right`
// is the constant of a constant form).
Fact result_fact(const Scalar& operation, const Fact& left, const Fact& right)
{
    // A result is whole only when both inputs are. A unary operator gets a neutral whole zero as
    // its right fact, so only its left fact decides.
    const bool whole = left.whole && right.whole;
    switch (operation.code) {
    case Scalar::Add: case Scalar::AddConstant: case Scalar::AddGlobal32: case Scalar::AddGlobalDouble:
    case Scalar::AddLocal32: case Scalar::AddLocalDouble: case Scalar::AddElement: case Scalar::AddElement2:
    case Scalar::AddParameter32:
        // A sum is -0 only for -0 + -0, so the flag needs both sides. Bounds add: 2^31 + 2^31
        // gives 2^32.
        return {whole, left.bound + right.bound, left.negative_zero && right.negative_zero};
    case Scalar::Subtract: case Scalar::SubtractConstant: case Scalar::SubtractGlobal32: case Scalar::SubtractGlobalDouble:
    case Scalar::SubtractLocal32: case Scalar::SubtractLocalDouble: case Scalar::SubtractElement: case Scalar::SubtractElement2:
    case Scalar::SubtractParameter32:
        // x − y is -0 only when x is -0, so only the left flag carries over.
        return {whole, left.bound + right.bound, left.negative_zero};
    case Scalar::MultiplyConstant:
        // A positive constant keeps the sign of a zero. A zero or negative constant can make -0,
        // as 0 × -3 does.
        return {whole, left.bound * right.bound, operation.value > 0 ? left.negative_zero : true};
    case Scalar::Multiply: case Scalar::MultiplyGlobal32: case Scalar::MultiplyGlobalDouble:
    case Scalar::MultiplyLocal32: case Scalar::MultiplyLocalDouble: case Scalar::MultiplyElement: case Scalar::MultiplyElement2:
    case Scalar::MultiplyParameter32:
        // Two zero-or-signed operands can always give -0, as 0 × -5 does.
        return {whole, left.bound * right.bound, true};
    case Scalar::Divide: case Scalar::DivideConstant: case Scalar::Power:
        // Division and powers are never whole, which keeps them out of the whole tier altogether.
        return {false, 0, true};
    case Scalar::Negate:
        // Negating 0 gives -0.
        return {left.whole, left.bound, true};
    case Scalar::Equal: case Scalar::NotEqual: case Scalar::Greater: case Scalar::Less:
    case Scalar::GreaterOrEqual: case Scalar::LessOrEqual:
    case Scalar::EqualConstant: case Scalar::NotEqualConstant: case Scalar::GreaterConstant:
    case Scalar::LessConstant: case Scalar::GreaterOrEqualConstant: case Scalar::LessOrEqualConstant:
    case Scalar::EqualGlobal32: case Scalar::NotEqualGlobal32: case Scalar::GreaterGlobal32:
    case Scalar::LessGlobal32: case Scalar::GreaterOrEqualGlobal32: case Scalar::LessOrEqualGlobal32:
    case Scalar::EqualLocal32: case Scalar::NotEqualLocal32: case Scalar::GreaterLocal32:
    case Scalar::LessLocal32: case Scalar::GreaterOrEqualLocal32: case Scalar::LessOrEqualLocal32:
        // Comparisons yield only -1 or 0.
        return {whole, 1, false};
    default: // the integer operators give whole 32-bit numbers
        return {whole, 2147483648.0, false};
    }
}

// The integer operators of the general rules (Round of both operands, left
// first) on whole numbers.
int64_t whole_integer_operation(uint8_t token, int64_t a, int64_t b)
{
    switch (token) {
    case 53: return ~round_whole(a);
    case 74: {
        // Token 74 converts both operands with int_divide_whole rather than round_whole, then
        // divides with checked_quotient.
        const int32_t x = int_divide_whole(a);
        const int32_t y = int_divide_whole(b);
        return checked_quotient(x, y);
    }
    default: break;
    }
    // The two conversions are separate statements, so the left operand is converted, and fails,
    // first. As arguments of one call their order would be unspecified.
    const int32_t x = round_whole(a);
    const int32_t y = round_whole(b);
    return binary_integer_operator(token, x, y);
}

// Reads four bytes at op->offset in the global store of op->kind through memcpy, which allows any
// alignment. A read past the end of the store gives 0.
[[gnu::always_inline]] inline int32_t global32(const RuntimeState& state, const Scalar* op)
{
    const ByteStore& store = state.number_vars[op->kind];
    if (op->offset + 4 > store.size()) [[unlikely]]
        return 0;
    int32_t value;
    std::memcpy(&value, store.data() + op->offset, 4);
    return value;
}

[[gnu::always_inline]] inline double global_double(const RuntimeState& state, const Scalar* op)
{
    // Always reads the Double store, whatever op->kind holds.
    const ByteStore& store = state.number_vars[KindDouble];
    if (op->offset + 8 > store.size()) [[unlikely]]
        return 0;
    double value;
    std::memcpy(&value, store.data() + op->offset, 8);
    return value;
}

// A local Integer or Long, or Double, of the running call; one beyond its
// store reads as 0.
template <typename T>
BASALT_HOT_INLINE T local_value(RuntimeState& state, const Scalar* op)
{
    const ByteStore& store = state.current_frame().numbers[op->kind];
    if (op->offset + sizeof(T) > store.size()) [[unlikely]]
        return 0;
    T value;
    std::memcpy(&value, store.data() + op->offset, sizeof(T));
    return value;
}

// A numeric field of a structure read as Integer or Long, or as Double, with
// load_field's checks.
template <typename T>
BASALT_HOT_INLINE T field_value(RuntimeState& state, const Scalar* op)
{
    // op->offset packs the structure number in its low 16 bits and the field number above them.
    const TStructs& structure = structure_at(state, op->offset & 0xFFFF);
    const int field = static_cast<int>(op->offset >> 16);
    const size_t position = field_position(structure, field);
    // Unlike the global and local reads, a field past the structure's bytes raises instead of
    // reading 0.
    if (position + sizeof(T) > structure.bytes.size()) [[unlikely]]
        raise_field_beyond_end(field);
    T value;
    std::memcpy(&value, structure.bytes.data() + position, sizeof(T));
    return value;
}

// The element a PushElement or fused operation reads (the first form for one
// subscript term, the second for two): a whole number of its kind in the
// whole tier, where only the integer kinds occur; a Long (and in the real
// tier a Double) at its known width.
template <typename V, int Count>
BASALT_HOT_INLINE V element_value(RuntimeState& state, const Scalar* op)
{
    // The real tier reads every kind through term_element_value.
    if constexpr (std::is_same_v<V, double>) {
        return term_element_value<Count>(state, op);
    } else {
        // Long has its own reader. Byte and Word read unsigned, Short signed, and any other kind
        // as a signed 32-bit value.
        if (op->kind == KindLong)
            return term_element_as<Count, KindLong>(state, op);
        const size_t position = term_element_position<Count>(state, op);
        const ByteStore& store = state.array_data[op->kind];
        if (position + kKindWidth[op->kind] > store.size()) [[unlikely]]
            raise_beyond_store("array", position, store.size());
        const uint8_t* p = store.data() + position;
        switch (op->kind) {
        case KindByte: return *p;
        case KindShort: { int16_t v; std::memcpy(&v, p, 2); return v; }
        case KindWord: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        default: { int32_t v; std::memcpy(&v, p, 4); return v; }
        }
    }
}

// The element of an array passed by reference that a PushParameterElementOf
// reads: a whole number of its kind in the whole tier, where only the
// integer kinds occur.
template <typename V>
BASALT_HOT_INLINE V parameter_element_term_value(RuntimeState& state, const Scalar* op)
{
    // In both tiers the position is checked against the store before any byte is read.
    const size_t position = parameter_term_position(state, op);
    const ByteStore& store = state.array_data[op->kind];
    if (position + kKindWidth[op->kind] > store.size()) [[unlikely]]
        raise_beyond_store("array", position, store.size());
    if constexpr (std::is_same_v<V, double>) {
        return load_at(store, op->kind, position);
    } else {
        const uint8_t* p = store.data() + position;
        switch (op->kind) {
        case KindByte: return *p;
        case KindShort: { int16_t v; std::memcpy(&v, p, 2); return v; }
        case KindWord: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        default: { int32_t v; std::memcpy(&v, p, 4); return v; }
        }
    }
}

double operand_value(RuntimeState& state, const Scalar* op)
{
    // Rebuilds a compiled operation from the source code and operand kept at compile time, and
    // reads it through the general operand reader.
    CompiledOperation operand{op->source, op->kind, 0, op->offset, 0};
    return compiled_operand_value(state, operand);
}

// A whole 32-bit value of the whole-number operators.
[[gnu::always_inline]] inline int32_t w32(double value) { return static_cast<int32_t>(value); }
[[gnu::always_inline]] inline int32_t w32(int64_t value) { return static_cast<int32_t>(value); }

// Both tiers in one body: V is int64_t (whole) or double (real).
template <typename V>
[[gnu::hot]] V run_scalar(RuntimeState& state, const Scalar* operations, V first = 0)
{
    // Selects, at compile time, the checked double arithmetic or the plain int64 arithmetic in
    // each lambda below.
    constexpr bool kReal = std::is_same_v<V, double>;
    // The value below the accumulator of every pending operator; the first
    // push stores the empty accumulator (or, after a first operand read by
    // the caller, the accumulator starts as that operand).
    V stack[CompiledExpressions::kStackDepth + 2];
    V* below = stack;
    V acc = first;
#define BASALT_SCALAR_LABEL(name) &&op_##name,
    // Indexed by op->code, so entry n must be the label for code n.
    static const void* const kDispatch[] = {BASALT_SCALAR_OPERATIONS(BASALT_SCALAR_LABEL)};
#undef BASALT_SCALAR_LABEL
// Advances to the next operation, then jumps to its label. The first jump, just before the labels,
// does not advance.
#define DISPATCH() goto* kDispatch[(++op)->code]
    const Scalar* op = operations;
    // Reads the double in the real tier and the integer copy made at the end of compile_scalar in
    // the whole tier.
    auto constant = [&op]() -> V {
        if constexpr (kReal)
            return op->value;
        else
            return op->whole;
    };
    // + - * of the general rules: in the whole tier they are exact by choice.
    auto add = [](V a, V b) -> V {
        // In the whole tier compile_scalar holds every result to a bound of 2^62, so these int64
        // operations stay in range without checks.
        if constexpr (kReal)
            return checked(a + b, a, b, "addition");
        else
            return a + b;
    };
    auto subtract = [](V a, V b) -> V {
        if constexpr (kReal)
            return checked(a - b, a, b, "subtraction");
        else
            return a - b;
    };
    auto multiply = [](V a, V b) -> V {
        if constexpr (kReal)
            return checked(a * b, a, b, "multiplication");
        else
            return a * b;
    };
    // Division runs in double in both tiers. The whole tier never holds it, because result_fact
    // marks its result as not whole.
    auto divide = [](double a, double b) -> V { return static_cast<V>(checked(a / b, a, b, "division")); };
    auto integer_op = [](uint8_t token, V a, V b) -> V {
        if constexpr (kReal)
            return integer_operation(token, a, b);
        else
            return whole_integer_operation(token, a, b);
    };
    // True is -1 and false is 0, as in the general comparison operators.
    auto truth = [](bool value) -> V { return value ? V(-1) : V(0); };
    goto* kDispatch[op->code];
    // A push stores the accumulator below and loads the new value into it.
    op_PushGlobal32: *below++ = acc; acc = global32(state, op); DISPATCH();
    op_PushGlobalDouble: *below++ = acc; acc = static_cast<V>(global_double(state, op)); DISPATCH();
    op_PushConstant: *below++ = acc; acc = constant(); DISPATCH();
    op_PushOperand: *below++ = acc; acc = static_cast<V>(operand_value(state, op)); DISPATCH();
    op_PushField32: *below++ = acc; acc = field_value<int32_t>(state, op); DISPATCH();
    op_PushFieldDouble: *below++ = acc; acc = static_cast<V>(field_value<double>(state, op)); DISPATCH();
    // Binary operators combine the value below (left) with the accumulator (right) and pop one.
    op_Add: acc = add(below[-1], acc); --below; DISPATCH();
    op_Subtract: acc = subtract(below[-1], acc); --below; DISPATCH();
    op_Multiply: acc = multiply(below[-1], acc); --below; DISPATCH();
    op_Divide: acc = divide(static_cast<double>(below[-1]), static_cast<double>(acc)); --below; DISPATCH();
    op_Equal: acc = truth(below[-1] == acc); --below; DISPATCH();
    op_NotEqual: acc = truth(below[-1] != acc); --below; DISPATCH();
    op_Greater: acc = truth(below[-1] > acc); --below; DISPATCH();
    op_Less: acc = truth(below[-1] < acc); --below; DISPATCH();
    op_GreaterOrEqual: acc = truth(below[-1] >= acc); --below; DISPATCH();
    op_LessOrEqual: acc = truth(below[-1] <= acc); --below; DISPATCH();
    op_Power: acc = static_cast<V>(power_of(static_cast<double>(below[-1]), static_cast<double>(acc))); --below; DISPATCH();
    op_IntegerOperator:
        // Token 53 reads only the accumulator and pops nothing.
        if (op->kind == 53) {
            acc = integer_op(53, acc, 0);
        } else {
            acc = integer_op(op->kind, below[-1], acc);
            --below;
        }
        DISPATCH();
    op_AndWhole: acc = w32(below[-1]) & w32(acc); --below; DISPATCH();
    op_OrWhole: acc = w32(below[-1]) | w32(acc); --below; DISPATCH();
    op_XorWhole: acc = w32(below[-1]) ^ w32(acc); --below; DISPATCH();
    op_ModWhole: {
        const int32_t a = w32(below[-1]);
        const int32_t b = w32(acc);
        acc = whole_remainder(a, b);
        --below;
        DISPATCH();
    }
    op_IntDivideWhole: {
        const int32_t a = w32(below[-1]);
        const int32_t b = w32(acc);
        acc = whole_quotient(a, b);
        --below;
        DISPATCH();
    }
    op_ShiftLeftWhole:
        // The shift count keeps its low five bits and the shift is done unsigned: 1 shifted left
        // by 33 gives 2, and -8 shifted right by 1 gives 2147483644.
        acc = static_cast<int32_t>(static_cast<uint32_t>(w32(below[-1])) << (static_cast<uint32_t>(w32(acc)) & 31));
        --below;
        DISPATCH();
    op_ShiftRightWhole:
        acc = static_cast<int32_t>(static_cast<uint32_t>(w32(below[-1])) >> (static_cast<uint32_t>(w32(acc)) & 31));
        --below;
        DISPATCH();
    // Constant forms act on the accumulator alone, so the stack does not move.
    op_AddConstant: acc = add(acc, constant()); DISPATCH();
    op_SubtractConstant: acc = subtract(acc, constant()); DISPATCH();
    op_MultiplyConstant: acc = multiply(acc, constant()); DISPATCH();
    // Division by a constant always uses the double value of the constant.
    op_DivideConstant: acc = divide(static_cast<double>(acc), op->value); DISPATCH();
    op_EqualConstant: acc = truth(acc == constant()); DISPATCH();
    op_NotEqualConstant: acc = truth(acc != constant()); DISPATCH();
    op_GreaterConstant: acc = truth(acc > constant()); DISPATCH();
    op_LessConstant: acc = truth(acc < constant()); DISPATCH();
    op_GreaterOrEqualConstant: acc = truth(acc >= constant()); DISPATCH();
    op_LessOrEqualConstant: acc = truth(acc <= constant()); DISPATCH();
    // The constant of an integer operator form was stored from op->offset as a 32-bit value.
    op_IntegerOperatorConstant: acc = integer_op(op->kind, acc, static_cast<int32_t>(op->whole)); DISPATCH();
    op_AndWholeConstant: acc = w32(acc) & static_cast<int32_t>(op->whole); DISPATCH();
    op_OrWholeConstant: acc = w32(acc) | static_cast<int32_t>(op->whole); DISPATCH();
    op_ModWholeConstant: {
        const int32_t a = w32(acc);
        const int32_t b = static_cast<int32_t>(op->whole);
        acc = whole_remainder(a, b);
        DISPATCH();
    }
    op_IntDivideWholeConstant: {
        const int32_t a = w32(acc);
        const int32_t b = static_cast<int32_t>(op->whole);
        acc = whole_quotient(a, b);
        DISPATCH();
    }
    // The checked forms convert the accumulator with round_whole, as whole_integer_operation does
    // for the general form.
    op_AndCheckedConstant: acc = round_whole(acc) & static_cast<int32_t>(op->whole); DISPATCH();
    op_OrCheckedConstant: acc = round_whole(acc) | static_cast<int32_t>(op->whole); DISPATCH();
    op_XorCheckedConstant: acc = round_whole(acc) ^ static_cast<int32_t>(op->whole); DISPATCH();
    op_ModCheckedConstant: {
        const int32_t a = round_whole(acc);
        const int32_t b = static_cast<int32_t>(op->whole);
        acc = whole_remainder(a, b);
        DISPATCH();
    }
    op_IntDivideCheckedConstant:
        // The constant was already adjusted by checked_constant_form.
        acc = checked_quotient(int_divide_whole(acc), static_cast<int32_t>(op->whole));
        DISPATCH();
    // Fused forms read their right operand themselves, so no push happens.
    op_AddGlobal32: acc = add(acc, global32(state, op)); DISPATCH();
    op_SubtractGlobal32: acc = subtract(acc, global32(state, op)); DISPATCH();
    op_MultiplyGlobal32: acc = multiply(acc, global32(state, op)); DISPATCH();
    op_EqualGlobal32: acc = truth(acc == global32(state, op)); DISPATCH();
    op_NotEqualGlobal32: acc = truth(acc != global32(state, op)); DISPATCH();
    op_GreaterGlobal32: acc = truth(acc > global32(state, op)); DISPATCH();
    op_LessGlobal32: acc = truth(acc < global32(state, op)); DISPATCH();
    op_GreaterOrEqualGlobal32: acc = truth(acc >= global32(state, op)); DISPATCH();
    op_LessOrEqualGlobal32: acc = truth(acc <= global32(state, op)); DISPATCH();
    op_AndWholeGlobal32: acc = w32(acc) & global32(state, op); DISPATCH();
    op_OrWholeGlobal32: acc = w32(acc) | global32(state, op); DISPATCH();
    op_AddGlobalDouble: acc = add(acc, static_cast<V>(global_double(state, op))); DISPATCH();
    op_SubtractGlobalDouble: acc = subtract(acc, static_cast<V>(global_double(state, op))); DISPATCH();
    op_MultiplyGlobalDouble: acc = multiply(acc, static_cast<V>(global_double(state, op))); DISPATCH();
    op_PushLocal32: *below++ = acc; acc = local_value<int32_t>(state, op); DISPATCH();
    op_PushLocalDouble: *below++ = acc; acc = static_cast<V>(local_value<double>(state, op)); DISPATCH();
    op_AddLocal32: acc = add(acc, local_value<int32_t>(state, op)); DISPATCH();
    op_SubtractLocal32: acc = subtract(acc, local_value<int32_t>(state, op)); DISPATCH();
    op_MultiplyLocal32: acc = multiply(acc, local_value<int32_t>(state, op)); DISPATCH();
    op_EqualLocal32: acc = truth(acc == local_value<int32_t>(state, op)); DISPATCH();
    op_NotEqualLocal32: acc = truth(acc != local_value<int32_t>(state, op)); DISPATCH();
    op_GreaterLocal32: acc = truth(acc > local_value<int32_t>(state, op)); DISPATCH();
    op_LessLocal32: acc = truth(acc < local_value<int32_t>(state, op)); DISPATCH();
    op_GreaterOrEqualLocal32: acc = truth(acc >= local_value<int32_t>(state, op)); DISPATCH();
    op_LessOrEqualLocal32: acc = truth(acc <= local_value<int32_t>(state, op)); DISPATCH();
    op_AndWholeLocal32: acc = w32(acc) & local_value<int32_t>(state, op); DISPATCH();
    op_OrWholeLocal32: acc = w32(acc) | local_value<int32_t>(state, op); DISPATCH();
    op_AddLocalDouble: acc = add(acc, static_cast<V>(local_value<double>(state, op))); DISPATCH();
    op_SubtractLocalDouble: acc = subtract(acc, static_cast<V>(local_value<double>(state, op))); DISPATCH();
    op_MultiplyLocalDouble: acc = multiply(acc, static_cast<V>(local_value<double>(state, op))); DISPATCH();
    op_PushElement: *below++ = acc; acc = element_value<V, 1>(state, op); DISPATCH();
    // A two-term element is followed by its SubscriptData entry. ++op steps over that entry, so
    // dispatch never lands on it.
    op_PushElement2: *below++ = acc; acc = element_value<V, 2>(state, op); ++op; DISPATCH();
    op_AddElement: acc = add(acc, element_value<V, 1>(state, op)); DISPATCH();
    op_AddElement2: acc = add(acc, element_value<V, 2>(state, op)); ++op; DISPATCH();
    op_SubtractElement: acc = subtract(acc, element_value<V, 1>(state, op)); DISPATCH();
    op_SubtractElement2: acc = subtract(acc, element_value<V, 2>(state, op)); ++op; DISPATCH();
    op_MultiplyElement: acc = multiply(acc, element_value<V, 1>(state, op)); DISPATCH();
    op_MultiplyElement2: acc = multiply(acc, element_value<V, 2>(state, op)); ++op; DISPATCH();
    op_SubscriptData: DISPATCH();
    // The parameter slot number is kept in op->offset. The 32-bit form rounds the slot value
    // first.
    op_PushParameter32: *below++ = acc; acc = round32(parameter_slot(state, op->offset)); DISPATCH();
    op_PushParameterPlain: *below++ = acc; acc = static_cast<V>(parameter_slot(state, op->offset)); DISPATCH();
    op_PushParameterElement:
        *below++ = acc;
        // The constant subscript was kept in op->value at compile time.
        acc = static_cast<V>(parameter_element_value(state, op->kind, op->offset, op->value));
        DISPATCH();
    op_PushParameterElementOf:
        *below++ = acc;
        acc = parameter_element_term_value<V>(state, op);
        DISPATCH();
    op_AddParameter32: acc = add(acc, round32(parameter_slot(state, op->offset))); DISPATCH();
    op_SubtractParameter32: acc = subtract(acc, round32(parameter_slot(state, op->offset))); DISPATCH();
    op_MultiplyParameter32: acc = multiply(acc, round32(parameter_slot(state, op->offset))); DISPATCH();
    op_AndWholeParameter32: acc = w32(acc) & round32(parameter_slot(state, op->offset)); DISPATCH();
    op_OrWholeParameter32: acc = w32(acc) | round32(parameter_slot(state, op->offset)); DISPATCH();
    op_XorWholeParameter32: acc = w32(acc) ^ round32(parameter_slot(state, op->offset)); DISPATCH();
    op_Negate: acc = -acc; DISPATCH();
    op_NotWhole: acc = ~w32(acc); DISPATCH();
    // Returns the single value compile_scalar required to remain.
    op_End: return acc;
#undef DISPATCH
}

}

bool compile_scalar(const CompiledOperation* operations, std::vector<ScalarOperation>& out, ScalarTier& tier)
{
    // On failure the function returns false and `out` may hold a partial list. On success `tier`
    // names the run function to use.
    out.clear();
    // Indexed by stack depth, with one Fact per value currently on the stack.
    Fact facts[CompiledExpressions::kStackDepth + 2];
    // Where each stack value's operations begin in `out`.
    size_t starts[CompiledExpressions::kStackDepth + 2];
    int depth = 0;
    bool whole_tier = true;
    // keep only ever turns the whole tier off. Any non-whole value, or one beyond kWide, sends the
    // whole expression to the real tier.
    auto keep = [&](const Fact& fact) {
        if (!fact.whole || fact.bound > kWide)
            whole_tier = false;
    };
    for (const Op* op = operations;; ++op) {
        // A whole value beyond 2^53, which the double path may round, is kept
        // only when an integer operator with a constant takes it at once
        // (`(i * j) MOD 17`): its Round then fails both ways, with the same
        // number in the message, since the double path's result is the exact
        // one (its operands are exact) rounded once, as is the 64-bit value
        // converted.
        if (depth > 0 && facts[depth - 1].bound > kExact && op->code != Op::IntegerOperatorConstant)
            whole_tier = false;
        // Each pass consumes one operation, or several when it fuses them, until End.
        if (op->code == Op::End) {
            // Exactly one value must remain. Otherwise the program is not compiled.
            if (depth != 1)
                return false;
            // An int64 cannot hold -0, so a result that could be -0 runs in the real tier to keep
            // its sign.
            if (facts[0].negative_zero)
                whole_tier = false;
            break;
        }
        if (op->code == Op::ElementLoadOf || op->code == Op::ElementLoadOf2) {
            // An element on subscript terms: pushed, or read by the + - *
            // that follows it. Its reads and errors stay in their order: it
            // never changes places with the left operand.
            const bool two = op->code == Op::ElementLoadOf2;
            // Elements of kinds up to KindLong are whole. Others may be fractional, and may be -0.
            const bool whole = op->kind <= KindLong;
            const Fact fact{whole, 2147483648.0, !whole};
            keep(fact);
            Scalar operation{};
            operation.kind = op->kind;
            operation.count = op->count;
            operation.offset = op->offset;
            operation.term = op->term;
            Scalar data{};
            // The second subscript term is the next operation. Its count and term go into a
            // SubscriptData entry written just after the element operation.
            if (two) {
                ++op;
                data.code = Scalar::SubscriptData;
                data.count = op->count;
                data.term = op->term;
            }
            Scalar::Code following;
            // Fusion needs a left value on the stack and an Add, Subtract or Multiply next. With
            // any other next operation the element is pushed.
            if (depth >= 1 && operator_code(op[1].code, following) &&
                (following == Scalar::Add || following == Scalar::Subtract || following == Scalar::Multiply)) {
                operation.code = following == Scalar::Add        ? (two ? Scalar::AddElement2 : Scalar::AddElement)
                                 : following == Scalar::Subtract ? (two ? Scalar::SubtractElement2 : Scalar::SubtractElement)
                                                                 : (two ? Scalar::MultiplyElement2 : Scalar::MultiplyElement);
                // Consumes the operator, which the fused operation now performs.
                ++op;
                const Fact result = result_fact(operation, facts[depth - 1], fact);
                keep(result);
                facts[depth - 1] = result;
            } else {
                // A depth past kStackDepth would not fit the run stack.
                if (depth >= CompiledExpressions::kStackDepth)
                    return false;
                operation.code = two ? Scalar::PushElement2 : Scalar::PushElement;
                // Records where this value's operations begin, for the swap test below.
                starts[depth] = out.size();
                facts[depth++] = fact;
            }
            out.push_back(operation);
            if (two)
                out.push_back(data);
            continue;
        }
        if ((op->code == Op::ParameterElementConstant || op->code == Op::ParameterElementOf)
            && op[1].code == Op::ElementLoad) {
            // An element of an array passed by reference, at a constant
            // subscript or a subscript term: one operand (which sets
            // LastNumber and may fail, so it keeps its place among the
            // operations).
            if (depth >= CompiledExpressions::kStackDepth)
                return false;
            // Whole for kinds up to KindLong, with the 32-bit bound.
            const Fact fact{op->kind <= KindLong, 2147483648.0, false};
            keep(fact);
            Scalar operation{};
            operation.kind = op->kind;
            operation.offset = op->offset;
            if (op->code == Op::ParameterElementConstant) {
                operation.code = Scalar::PushParameterElement;
                operation.value = op->value;
            } else {
                operation.code = Scalar::PushParameterElementOf;
                operation.count = op->count;
                operation.term = op->term;
            }
            starts[depth] = out.size();
            facts[depth++] = fact;
            out.push_back(operation);
            // Steps over the ElementLoad that this operation replaces.
            ++op;
            continue;
        }
        if (is_operand(op->code)) {
            Scalar operation{};
            const Fact fact = op->code == Op::Constant ? constant_fact(op->value)
                                                       : Fact{whole_operand(*op), 2147483648.0, false};
            keep(fact);
            Scalar::Code following;
            // Fuses only when operand_form has a form for this operand and the operator that
            // follows.
            if (operator_code(op[1].code, following) && operand_form(*op, following, operation.code)) {
                // The operand and its operator in one operation.
                if (depth < 1)
                    return false;
                operation.kind = op->kind;
                operation.offset = op->offset;
                ++op;
                const Fact result = result_fact(operation, facts[depth - 1], fact);
                keep(result);
                facts[depth - 1] = result;
                out.push_back(operation);
                continue;
            }
            if (depth >= CompiledExpressions::kStackDepth)
                return false;
            operation.code = push_code(*op);
            operation.kind = op->kind;
            // source keeps the original code so that operand_value can rebuild the operand.
            operation.source = op->code;
            operation.offset = op->offset;
            operation.value = op->value;
            starts[depth] = out.size();
            facts[depth++] = fact;
            out.push_back(operation);
            continue;
        }
        Scalar operation{};
        // An operator with no scalar code ends compilation.
        if (!operator_code(op->code, operation.code))
            return false;
        operation.kind = op->kind;
        // Integer operator constants come from op->offset as 32-bit values; the other constants
        // come from op->value.
        if (integer_constant_form(operation.code))
            operation.whole = static_cast<int32_t>(op->offset);
        else
            operation.value = op->value;
        const bool is_unary = unary(operation);
        // Unary operators and constant forms take one stack value; the others take two.
        const int operands = is_unary || constant_form(operation.code) ? 1 : 2;
        if (depth < operands)
            return false;
        // A unary operator's right fact is a neutral whole zero.
        Fact right{true, 0, false};
        if (constant_form(operation.code))
            right = integer_constant_form(operation.code) ? Fact{true, 2147483648.0, false} : constant_fact(op->value);
        else if (!is_unary)
            right = facts[depth - 1];
        Scalar::Code swapped;
        // Swaps only when the left value is one operation directly before the right value's, the
        // operator commutes or mirrors, and that operation is a global push with a fused form. `g
        // > b`, with g a global Integer and b a global Byte, pushed as PushGlobal32 g then b,
        // becomes b followed by LessGlobal32 g.
        if (operands == 2 && starts[depth - 1] == starts[depth - 2] + 1 && swapped_code(operation.code, swapped) &&
            fused_form(swapped, out[starts[depth - 2]], swapped)) {
            // A global left operand moves behind the right one.
            Scalar moved = out[starts[depth - 2]];
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(starts[depth - 2]));
            moved.code = swapped;
            // The moved global is now the right operand, so the facts are passed in swapped order.
            const Fact result = result_fact(moved, facts[depth - 1], facts[depth - 2]);
            keep(result);
            --depth;
            facts[depth - 1] = result;
            out.push_back(moved);
            continue;
        }
        // A binary operator drops one level; unary operators and constant forms keep the depth.
        depth -= operands - 1;
        const Fact result = result_fact(operation, facts[depth - 1], right);
        // A non-whole or oversized constant, such as 0.5, also forces the real tier.
        keep(right);
        keep(result);
        facts[depth - 1] = result;
        out.push_back(operation);
    }
    tier = whole_tier ? ScalarTier::Whole : ScalarTier::Real;
    if (whole_tier) {
        // The constants of the whole tier as integers.
        for (Scalar& operation : out) {
            // Each constant that reached the whole tier passed constant_fact as whole and within
            // 2^53, so its integer copy is exact.
            if (operation.code == Scalar::PushConstant ||
                (constant_form(operation.code) && !integer_constant_form(operation.code)))
                operation.whole = static_cast<int64_t>(operation.value);
            // IntegerOperatorConstant becomes a checked form where one exists.
            if (operation.code == Scalar::IntegerOperatorConstant)
                checked_constant_form(operation);
        }
    }
    // run_scalar stops at this End entry.
    out.push_back(Scalar{Scalar::End, 0, Op::End, 0, 0, {0}});
    return true;
}

int64_t run_scalar_whole(RuntimeState& state, const ScalarOperation* operations)
{
    return run_scalar<int64_t>(state, operations);
}

double run_scalar_real(RuntimeState& state, const ScalarOperation* operations)
{
    return run_scalar<double>(state, operations);
}

// The caller has already read the first operand; it becomes the starting accumulator.
int64_t run_scalar_whole_after(RuntimeState& state, const ScalarOperation* operations, int64_t first)
{
    return run_scalar<int64_t>(state, operations, first);
}

double run_scalar_real_after(RuntimeState& state, const ScalarOperation* operations, double first)
{
    return run_scalar<double>(state, operations, first);
}

}
