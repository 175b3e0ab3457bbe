#include "eval/scalar_expression.hpp"

#include "eval/token_handlers.hpp"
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

// What the tier choice knows about a value on the stack: whether it is a
// whole number, how large it can be, and whether the general path could make
// it a negative zero (which a 64-bit integer cannot hold).
struct Fact {
    bool whole;
    double bound;
    bool negative_zero;
};

bool whole_operand(const Op& op)
{
    switch (op.code) {
    case Op::GlobalByte: case Op::GlobalShort: case Op::GlobalInteger: case Op::GlobalWord:
    case Op::Parameter: case Op::RoundedParameter: return true;
    case Op::LocalNumber: return op.kind <= KindLong;
    default: return false;
    }
}

bool is_operand(Op::Code code) { return code <= Op::Constant; }

Fact constant_fact(double value)
{
    const bool whole = value == std::trunc(value) && std::fabs(value) <= kExact;
    return {whole, std::fabs(value), value == 0 && std::signbit(value)};
}

// The scalar code of a compiled operator on the two top values, on the top
// value and a constant, or on the top value alone.
bool operator_code(Op::Code code, Scalar::Code& out)
{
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

// The operator with its operands in the other order, where the result is the
// same: x OP y = y SWAPPED x.
bool swapped_code(Scalar::Code code, Scalar::Code& out)
{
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
    if (push.code == Scalar::PushGlobal32)
        return global32_form(code, out);
    if (push.code == Scalar::PushGlobalDouble)
        return global_double_form(code, out);
    return false;
}

bool constant_form(Scalar::Code code) { return code >= Scalar::AddConstant && code <= Scalar::IntDivideWholeConstant; }

bool integer_constant_form(Scalar::Code code) { return code >= Scalar::IntegerOperatorConstant && code <= Scalar::IntDivideWholeConstant; }

bool unary(const Scalar& operation)
{
    return operation.code == Scalar::Negate || operation.code == Scalar::NotWhole ||
           (operation.code == Scalar::IntegerOperator && operation.kind == 53);
}

// The fact of an operator's result from the facts of its operands (`right`
// is the constant of a constant form).
Fact result_fact(const Scalar& operation, const Fact& left, const Fact& right)
{
    const bool whole = left.whole && right.whole;
    switch (operation.code) {
    case Scalar::Add: case Scalar::AddConstant: case Scalar::AddGlobal32: case Scalar::AddGlobalDouble:
        return {whole, left.bound + right.bound, left.negative_zero && right.negative_zero};
    case Scalar::Subtract: case Scalar::SubtractConstant: case Scalar::SubtractGlobal32: case Scalar::SubtractGlobalDouble:
        return {whole, left.bound + right.bound, left.negative_zero};
    case Scalar::MultiplyConstant:
        return {whole, left.bound * right.bound, operation.value > 0 ? left.negative_zero : true};
    case Scalar::Multiply: case Scalar::MultiplyGlobal32: case Scalar::MultiplyGlobalDouble:
        return {whole, left.bound * right.bound, true};
    case Scalar::Divide: case Scalar::DivideConstant: case Scalar::Power:
        return {false, 0, true};
    case Scalar::Negate:
        return {left.whole, left.bound, true};
    case Scalar::Equal: case Scalar::NotEqual: case Scalar::Greater: case Scalar::Less:
    case Scalar::GreaterOrEqual: case Scalar::LessOrEqual:
    case Scalar::EqualConstant: case Scalar::NotEqualConstant: case Scalar::GreaterConstant:
    case Scalar::LessConstant: case Scalar::GreaterOrEqualConstant: case Scalar::LessOrEqualConstant:
    case Scalar::EqualGlobal32: case Scalar::NotEqualGlobal32: case Scalar::GreaterGlobal32:
    case Scalar::LessGlobal32: case Scalar::GreaterOrEqualGlobal32: case Scalar::LessOrEqualGlobal32:
        return {whole, 1, false};
    default: // the integer operators give whole 32-bit numbers
        return {whole, 2147483648.0, false};
    }
}

// Round of a whole number: only the range check is left.
[[gnu::always_inline]] inline int32_t round_whole(int64_t value)
{
    if (value < INT32_MIN || value > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(value));
    return static_cast<int32_t>(value);
}

// IntDivide's Trunc(x + 0.5) of a whole number.
[[gnu::always_inline]] inline int32_t int_divide_whole(int64_t value)
{
    if (value < int64_t{INT32_MIN} - 1 || value > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(value) + 0.5);
    return static_cast<int32_t>(value < 0 ? value + 1 : value);
}

// The integer operators of the general rules (Round of both operands, left
// first) on whole numbers.
int64_t whole_integer_operation(uint8_t token, int64_t a, int64_t b)
{
    switch (token) {
    case 53: return ~round_whole(a);
    case 74: {
        const int32_t x = int_divide_whole(a);
        const int32_t y = int_divide_whole(b);
        return checked_quotient(x, y);
    }
    default: break;
    }
    const int32_t x = round_whole(a);
    const int32_t y = round_whole(b);
    return binary_integer_operator(token, x, y);
}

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
    const ByteStore& store = state.number_vars[KindDouble];
    if (op->offset + 8 > store.size()) [[unlikely]]
        return 0;
    double value;
    std::memcpy(&value, store.data() + op->offset, 8);
    return value;
}

double operand_value(RuntimeState& state, const Scalar* op)
{
    CompiledOperation operand{op->source, op->kind, 0, op->offset, 0};
    return compiled_operand_value(state, operand);
}

// A whole 32-bit value of the whole-number operators.
[[gnu::always_inline]] inline int32_t w32(double value) { return static_cast<int32_t>(value); }
[[gnu::always_inline]] inline int32_t w32(int64_t value) { return static_cast<int32_t>(value); }

// Both tiers in one body: V is int64_t (whole) or double (real).
template <typename V>
[[gnu::hot]] V run_scalar(RuntimeState& state, const Scalar* operations)
{
    constexpr bool kReal = std::is_same_v<V, double>;
    // The value below the accumulator of every pending operator; the first
    // push stores the empty accumulator.
    V stack[CompiledExpressions::kStackDepth + 2];
    V* below = stack;
    V acc = 0;
#define BASALT_SCALAR_LABEL(name) &&op_##name,
    static const void* const kDispatch[] = {BASALT_SCALAR_OPERATIONS(BASALT_SCALAR_LABEL)};
#undef BASALT_SCALAR_LABEL
#define DISPATCH() goto* kDispatch[(++op)->code]
    const Scalar* op = operations;
    auto constant = [&op]() -> V {
        if constexpr (kReal)
            return op->value;
        else
            return op->whole;
    };
    // + - * of the general rules: in the whole tier they are exact by choice.
    auto add = [](V a, V b) -> V {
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
    auto divide = [](double a, double b) -> V { return static_cast<V>(checked(a / b, a, b, "division")); };
    auto integer_op = [](uint8_t token, V a, V b) -> V {
        if constexpr (kReal)
            return integer_operation(token, a, b);
        else
            return whole_integer_operation(token, a, b);
    };
    auto truth = [](bool value) -> V { return value ? V(-1) : V(0); };
    goto* kDispatch[op->code];
    op_PushGlobal32: *below++ = acc; acc = global32(state, op); DISPATCH();
    op_PushGlobalDouble: *below++ = acc; acc = static_cast<V>(global_double(state, op)); DISPATCH();
    op_PushConstant: *below++ = acc; acc = constant(); DISPATCH();
    op_PushOperand: *below++ = acc; acc = static_cast<V>(operand_value(state, op)); DISPATCH();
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
        acc = a - checked_quotient(a, b) * b;
        --below;
        DISPATCH();
    }
    op_IntDivideWhole: {
        const int32_t a = w32(below[-1]);
        const int32_t b = w32(acc);
        acc = checked_quotient(a < 0 ? a + 1 : a, b < 0 ? b + 1 : b);
        --below;
        DISPATCH();
    }
    op_ShiftLeftWhole:
        acc = static_cast<int32_t>(static_cast<uint32_t>(w32(below[-1])) << (static_cast<uint32_t>(w32(acc)) & 31));
        --below;
        DISPATCH();
    op_ShiftRightWhole:
        acc = static_cast<int32_t>(static_cast<uint32_t>(w32(below[-1])) >> (static_cast<uint32_t>(w32(acc)) & 31));
        --below;
        DISPATCH();
    op_AddConstant: acc = add(acc, constant()); DISPATCH();
    op_SubtractConstant: acc = subtract(acc, constant()); DISPATCH();
    op_MultiplyConstant: acc = multiply(acc, constant()); DISPATCH();
    op_DivideConstant: acc = divide(static_cast<double>(acc), op->value); DISPATCH();
    op_EqualConstant: acc = truth(acc == constant()); DISPATCH();
    op_NotEqualConstant: acc = truth(acc != constant()); DISPATCH();
    op_GreaterConstant: acc = truth(acc > constant()); DISPATCH();
    op_LessConstant: acc = truth(acc < constant()); DISPATCH();
    op_GreaterOrEqualConstant: acc = truth(acc >= constant()); DISPATCH();
    op_LessOrEqualConstant: acc = truth(acc <= constant()); DISPATCH();
    op_IntegerOperatorConstant: acc = integer_op(op->kind, acc, static_cast<int32_t>(op->whole)); DISPATCH();
    op_AndWholeConstant: acc = w32(acc) & static_cast<int32_t>(op->whole); DISPATCH();
    op_OrWholeConstant: acc = w32(acc) | static_cast<int32_t>(op->whole); DISPATCH();
    op_ModWholeConstant: {
        const int32_t a = w32(acc);
        const int32_t b = static_cast<int32_t>(op->whole);
        acc = a - checked_quotient(a, b) * b;
        DISPATCH();
    }
    op_IntDivideWholeConstant: {
        const int32_t a = w32(acc);
        const int32_t b = static_cast<int32_t>(op->whole);
        acc = checked_quotient(a < 0 ? a + 1 : a, b < 0 ? b + 1 : b);
        DISPATCH();
    }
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
    op_PushParameter32: *below++ = acc; acc = round32(parameter_slot(state, op->offset)); DISPATCH();
    op_PushParameterPlain: *below++ = acc; acc = static_cast<V>(parameter_slot(state, op->offset)); DISPATCH();
    op_PushParameterElement:
        *below++ = acc;
        acc = static_cast<V>(parameter_element_value(state, op->kind, op->offset, op->value));
        DISPATCH();
    op_Negate: acc = -acc; DISPATCH();
    op_NotWhole: acc = ~w32(acc); DISPATCH();
    op_End: return acc;
#undef DISPATCH
}

}

bool compile_scalar(const CompiledOperation* operations, std::vector<ScalarOperation>& out, ScalarTier& tier)
{
    out.clear();
    Fact facts[CompiledExpressions::kStackDepth + 2];
    // Where each stack value's operations begin in `out`.
    size_t starts[CompiledExpressions::kStackDepth + 2];
    int depth = 0;
    bool whole_tier = true;
    auto keep = [&](const Fact& fact) {
        if (!fact.whole || fact.bound > kExact)
            whole_tier = false;
    };
    for (const Op* op = operations;; ++op) {
        if (op->code == Op::End) {
            if (depth != 1)
                return false;
            if (facts[0].negative_zero)
                whole_tier = false;
            break;
        }
        if (op->code == Op::ParameterElementConstant && op[1].code == Op::ElementLoad) {
            // An element of an array passed by reference, at a constant
            // subscript: one operand (which sets LastNumber and may fail, so
            // it keeps its place among the operations).
            if (depth >= CompiledExpressions::kStackDepth)
                return false;
            const Fact fact{op->kind <= KindLong, 2147483648.0, false};
            keep(fact);
            Scalar operation{};
            operation.code = Scalar::PushParameterElement;
            operation.kind = op->kind;
            operation.offset = op->offset;
            operation.value = op->value;
            starts[depth] = out.size();
            facts[depth++] = fact;
            out.push_back(operation);
            ++op;
            continue;
        }
        if (is_operand(op->code)) {
            Scalar operation{};
            const Fact fact = op->code == Op::Constant ? constant_fact(op->value)
                                                       : Fact{whole_operand(*op), 2147483648.0, false};
            keep(fact);
            Scalar::Code following;
            if (((op->code == Op::GlobalInteger && operator_code(op[1].code, following) &&
                  global32_form(following, operation.code)) ||
                 (op->code == Op::GlobalDouble && operator_code(op[1].code, following) &&
                  global_double_form(following, operation.code)))) {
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
            switch (op->code) {
            case Op::GlobalInteger: operation.code = Scalar::PushGlobal32; break;
            case Op::GlobalDouble: operation.code = Scalar::PushGlobalDouble; break;
            case Op::Constant: operation.code = Scalar::PushConstant; break;
            case Op::RoundedParameter: operation.code = Scalar::PushParameter32; break;
            case Op::PlainParameter: operation.code = Scalar::PushParameterPlain; break;
            default: operation.code = Scalar::PushOperand; break;
            }
            operation.kind = op->kind;
            operation.source = op->code;
            operation.offset = op->offset;
            operation.value = op->value;
            starts[depth] = out.size();
            facts[depth++] = fact;
            out.push_back(operation);
            continue;
        }
        Scalar operation{};
        if (!operator_code(op->code, operation.code))
            return false;
        operation.kind = op->kind;
        if (integer_constant_form(operation.code))
            operation.whole = static_cast<int32_t>(op->offset);
        else
            operation.value = op->value;
        const bool is_unary = unary(operation);
        const int operands = is_unary || constant_form(operation.code) ? 1 : 2;
        if (depth < operands)
            return false;
        Fact right{true, 0, false};
        if (constant_form(operation.code))
            right = integer_constant_form(operation.code) ? Fact{true, 2147483648.0, false} : constant_fact(op->value);
        else if (!is_unary)
            right = facts[depth - 1];
        Scalar::Code swapped;
        if (operands == 2 && starts[depth - 1] == starts[depth - 2] + 1 && swapped_code(operation.code, swapped) &&
            fused_form(swapped, out[starts[depth - 2]], swapped)) {
            // A global left operand moves behind the right one.
            Scalar moved = out[starts[depth - 2]];
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(starts[depth - 2]));
            moved.code = swapped;
            const Fact result = result_fact(moved, facts[depth - 1], facts[depth - 2]);
            keep(result);
            --depth;
            facts[depth - 1] = result;
            out.push_back(moved);
            continue;
        }
        depth -= operands - 1;
        const Fact result = result_fact(operation, facts[depth - 1], right);
        keep(right);
        keep(result);
        facts[depth - 1] = result;
        out.push_back(operation);
    }
    tier = whole_tier ? ScalarTier::Whole : ScalarTier::Real;
    if (whole_tier) {
        // The constants of the whole tier as integers.
        for (Scalar& operation : out)
            if (operation.code == Scalar::PushConstant ||
                (constant_form(operation.code) && !integer_constant_form(operation.code)))
                operation.whole = static_cast<int64_t>(operation.value);
    }
    out.push_back(Scalar{Scalar::End, 0, Op::End, 0, {0}});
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

}
