#include "eval/scalar_linear.hpp"

#include "eval/token_handlers.hpp"
#include "loader/runtime_state.hpp"
#include "values/hot_inline.hpp"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace basalt {

namespace linear {

// A global or local of the running call; one beyond its store reads as 0.
template <typename T>
BASALT_HOT_INLINE T load(const ByteStore& store, uint32_t offset)
{
    if (offset + sizeof(T) > store.size()) [[unlikely]]
        return 0;
    T value;
    std::memcpy(&value, store.data() + offset, sizeof(T));
    return value;
}

template <typename T, typename Operation>
BASALT_HOT_INLINE T global(const RuntimeState& state, const Operation* op)
{
    const size_t kind = std::is_same_v<T, double> ? size_t{KindDouble} : size_t{op->kind};
    return load<T>(state.number_vars[kind], op->offset);
}

template <typename T, typename Operation>
BASALT_HOT_INLINE T local(RuntimeState& state, const Operation* op)
{
    if (state.call_depth <= 0) [[unlikely]] {
        state.current_frame(); // reports the missing frame
        __builtin_unreachable();
    }
    return load<T>(state.frames[static_cast<size_t>(state.call_depth) - 1]->numbers[op->kind], op->offset);
}

// The fault check of the general rules, always inlined.
BASALT_HOT_INLINE double checked(double result, double a, double b, const char* operation)
{
    if (!std::isfinite(result)) [[unlikely]]
        raise_float_fault(a, b, result, operation);
    return result;
}

// + - * of the general rules: in the whole tier they are exact by choice.
template <typename V>
BASALT_HOT_INLINE V add(V a, V b)
{
    if constexpr (std::is_same_v<V, double>)
        return checked(a + b, a, b, "addition");
    else
        return a + b;
}

template <typename V>
BASALT_HOT_INLINE V subtract(V a, V b)
{
    if constexpr (std::is_same_v<V, double>)
        return checked(a - b, a, b, "subtraction");
    else
        return a - b;
}

template <typename V>
BASALT_HOT_INLINE V multiply(V a, V b)
{
    if constexpr (std::is_same_v<V, double>)
        return checked(a * b, a, b, "multiplication");
    else
        return a * b;
}

template <typename V>
BASALT_HOT_INLINE V truth(bool value)
{
    return value ? V(-1) : V(0);
}

template <typename V>
BASALT_HOT_INLINE int32_t w32(V value)
{
    return static_cast<int32_t>(value);
}

}

namespace {

using Scalar = ScalarOperation;
using Linear = LinearOperation;

// The linear operation of a scalar one (of the same name), where the tier
// has it.
bool linear_code(Scalar::Code code, ScalarTier tier, Linear::Code& out)
{
    switch (code) {
    case Scalar::PushGlobalDouble: case Scalar::PushLocalDouble: case Scalar::DivideConstant:
    case Scalar::AddGlobalDouble: case Scalar::SubtractGlobalDouble: case Scalar::MultiplyGlobalDouble:
    case Scalar::AddLocalDouble: case Scalar::SubtractLocalDouble: case Scalar::MultiplyLocalDouble:
        if (tier != ScalarTier::Real)
            return false;
        break;
    case Scalar::AndCheckedConstant: case Scalar::OrCheckedConstant: case Scalar::XorCheckedConstant:
    case Scalar::ModCheckedConstant: case Scalar::IntDivideCheckedConstant:
        if (tier != ScalarTier::Whole)
            return false;
        break;
    default:
        break;
    }
    switch (code) {
#define BASALT_LINEAR_MAP(name)                                                                                        \
    case Scalar::name:                                                                                                 \
        out = Linear::name;                                                                                            \
        return true;
        BASALT_LINEAR_OPERATIONS(BASALT_LINEAR_MAP)
#undef BASALT_LINEAR_MAP
    default:
        return false;
    }
}

bool is_load(Linear::Code code) { return code <= Linear::PushLocalDouble; }

// Both tiers in one body: V is int64_t (whole) or double (real). Each
// operation is the scalar runner's of the same name.
template <typename V>
[[gnu::hot]] V run_linear(RuntimeState& state, const Linear* op)
{
    constexpr bool kReal = std::is_same_v<V, double>;
    using namespace linear;
#define BASALT_LINEAR_LABEL(name) &&op_##name,
    static const void* const kDispatch[] = {BASALT_LINEAR_OPERATIONS(BASALT_LINEAR_LABEL)};
#undef BASALT_LINEAR_LABEL
#define DISPATCH() goto* kDispatch[(++op)->code]
    auto constant = [&op]() -> V {
        if constexpr (kReal)
            return op->value;
        else
            return op->whole;
    };
    V acc;
    goto* kDispatch[op->code];
op_PushGlobal32: acc = global<int32_t>(state, op); DISPATCH();
op_PushGlobalDouble: acc = static_cast<V>(global<double>(state, op)); DISPATCH();
op_PushConstant: acc = constant(); DISPATCH();
op_PushLocal32: acc = local<int32_t>(state, op); DISPATCH();
op_PushLocalDouble: acc = static_cast<V>(local<double>(state, op)); DISPATCH();
op_AddConstant: acc = add<V>(acc, constant()); DISPATCH();
op_SubtractConstant: acc = subtract<V>(acc, constant()); DISPATCH();
op_MultiplyConstant: acc = multiply<V>(acc, constant()); DISPATCH();
op_DivideConstant: {
    const double a = static_cast<double>(acc);
    acc = static_cast<V>(linear::checked(a / op->value, a, op->value, "division"));
    DISPATCH();
}
op_EqualConstant: acc = truth<V>(acc == constant()); DISPATCH();
op_NotEqualConstant: acc = truth<V>(acc != constant()); DISPATCH();
op_GreaterConstant: acc = truth<V>(acc > constant()); DISPATCH();
op_LessConstant: acc = truth<V>(acc < constant()); DISPATCH();
op_GreaterOrEqualConstant: acc = truth<V>(acc >= constant()); DISPATCH();
op_LessOrEqualConstant: acc = truth<V>(acc <= constant()); DISPATCH();
op_AndWholeConstant: acc = w32(acc) & static_cast<int32_t>(op->whole); DISPATCH();
op_OrWholeConstant: acc = w32(acc) | static_cast<int32_t>(op->whole); DISPATCH();
op_ModWholeConstant: {
    const int32_t a = w32(acc);
    const int32_t b = static_cast<int32_t>(op->whole);
    acc = whole_remainder(a, b);
    DISPATCH();
}
op_IntDivideWholeConstant: acc = whole_quotient(w32(acc), static_cast<int32_t>(op->whole)); DISPATCH();
op_AndCheckedConstant:
    if constexpr (!kReal)
        acc = round_whole(acc) & static_cast<int32_t>(op->whole);
    DISPATCH();
op_OrCheckedConstant:
    if constexpr (!kReal)
        acc = round_whole(acc) | static_cast<int32_t>(op->whole);
    DISPATCH();
op_XorCheckedConstant:
    if constexpr (!kReal)
        acc = round_whole(acc) ^ static_cast<int32_t>(op->whole);
    DISPATCH();
op_ModCheckedConstant:
    if constexpr (!kReal) {
        const int32_t a = round_whole(acc);
        const int32_t b = static_cast<int32_t>(op->whole);
        acc = whole_remainder(a, b);
    }
    DISPATCH();
op_IntDivideCheckedConstant:
    if constexpr (!kReal)
        acc = checked_quotient(int_divide_whole(acc), static_cast<int32_t>(op->whole));
    DISPATCH();
op_AddGlobal32: acc = add<V>(acc, global<int32_t>(state, op)); DISPATCH();
op_SubtractGlobal32: acc = subtract<V>(acc, global<int32_t>(state, op)); DISPATCH();
op_MultiplyGlobal32: acc = multiply<V>(acc, global<int32_t>(state, op)); DISPATCH();
op_EqualGlobal32: acc = truth<V>(acc == global<int32_t>(state, op)); DISPATCH();
op_NotEqualGlobal32: acc = truth<V>(acc != global<int32_t>(state, op)); DISPATCH();
op_GreaterGlobal32: acc = truth<V>(acc > global<int32_t>(state, op)); DISPATCH();
op_LessGlobal32: acc = truth<V>(acc < global<int32_t>(state, op)); DISPATCH();
op_GreaterOrEqualGlobal32: acc = truth<V>(acc >= global<int32_t>(state, op)); DISPATCH();
op_LessOrEqualGlobal32: acc = truth<V>(acc <= global<int32_t>(state, op)); DISPATCH();
op_AndWholeGlobal32: acc = w32(acc) & global<int32_t>(state, op); DISPATCH();
op_OrWholeGlobal32: acc = w32(acc) | global<int32_t>(state, op); DISPATCH();
op_AddGlobalDouble: acc = add<V>(acc, static_cast<V>(global<double>(state, op))); DISPATCH();
op_SubtractGlobalDouble: acc = subtract<V>(acc, static_cast<V>(global<double>(state, op))); DISPATCH();
op_MultiplyGlobalDouble: acc = multiply<V>(acc, static_cast<V>(global<double>(state, op))); DISPATCH();
op_AddLocal32: acc = add<V>(acc, local<int32_t>(state, op)); DISPATCH();
op_SubtractLocal32: acc = subtract<V>(acc, local<int32_t>(state, op)); DISPATCH();
op_MultiplyLocal32: acc = multiply<V>(acc, local<int32_t>(state, op)); DISPATCH();
op_AddLocalDouble: acc = add<V>(acc, static_cast<V>(local<double>(state, op))); DISPATCH();
op_SubtractLocalDouble: acc = subtract<V>(acc, static_cast<V>(local<double>(state, op))); DISPATCH();
op_MultiplyLocalDouble: acc = multiply<V>(acc, static_cast<V>(local<double>(state, op))); DISPATCH();
op_Negate: acc = -acc; DISPATCH();
op_NotWhole: acc = ~w32(acc); DISPATCH();
op_End: return acc;
#undef DISPATCH
}

}

bool compile_linear(const ScalarOperation* operations, ScalarTier tier, std::vector<LinearOperation>& out)
{
    out.clear();
    for (const ScalarOperation* op = operations;; ++op) {
        Linear operation{};
        if (!linear_code(op->code, tier, operation.code))
            return false;
        // One load, first; End last.
        if (is_load(operation.code) != (op == operations))
            return false;
        operation.kind = op->kind;
        operation.offset = op->offset;
        std::memcpy(&operation.whole, &op->whole, sizeof operation.whole); // or the real constant's bits
        out.push_back(operation);
        if (op->code == Scalar::End)
            return true;
    }
}

int64_t run_linear_whole(RuntimeState& state, const LinearOperation* operations)
{
    return run_linear<int64_t>(state, operations);
}

double run_linear_real(RuntimeState& state, const LinearOperation* operations)
{
    return run_linear<double>(state, operations);
}

}
