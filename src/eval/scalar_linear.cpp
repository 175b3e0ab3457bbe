/*
 * Compiles a scalar program that loads one operand and then only combines the accumulator with a
 * constant or variable into a LinearOperation list, and runs that list in a stackless, frameless
 * runner. compile_linear maps and validates the operations for one tier. size_linear_globals then
 * swaps global reads that fit inside their store for Sized twins that skip the bounds test.
 * linear_form_of recognises two fixed shapes, and run_linear_whole or run_linear_real runs the
 * rest. Both runners share one template body, so the whole (int64_t) and real (double) tiers run
 * the same operations.
 */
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
    // The test is on the store's current size, so a variable whose bytes lie partly or wholly past
    // the end reads as 0 rather than outside the store.
    if (offset + sizeof(T) > store.size()) [[unlikely]]
        return 0;
    T value;
    // memcpy rather than a cast because offsets need not be aligned for T.
    std::memcpy(&value, store.data() + offset, sizeof(T));
    return value;
}

template <typename T, typename Operation>
BASALT_HOT_INLINE T global(const RuntimeState& state, const Operation* op)
{
    // Double reads always use the KindDouble store, whatever op->kind holds; size_linear_globals
    // picks the same store, so the two agree on which store a Sized read may trust.
    const size_t kind = std::is_same_v<T, double> ? size_t{KindDouble} : size_t{op->kind};
    return load<T>(state.number_vars[kind], op->offset);
}

// A global that lies inside its store (a Sized operation).
template <typename T, typename Operation>
BASALT_HOT_INLINE T sized(const RuntimeState& state, const Operation* op)
{
    const size_t kind = std::is_same_v<T, double> ? size_t{KindDouble} : size_t{op->kind};
    T value;
    // No bounds test: only operations that size_linear_globals turned into Sized reach this, and
    // it checked offset plus width against this same store.
    std::memcpy(&value, state.number_vars[kind].data() + op->offset, sizeof(T));
    return value;
}

template <typename T, typename Operation>
BASALT_HOT_INLINE T local(RuntimeState& state, const Operation* op)
{
    // With no call running there is no frame to read; current_frame is relied on not to return
    // here, since the next line tells the compiler this path ends.
    if (state.call_depth <= 0) [[unlikely]] {
        state.current_frame(); // reports the missing frame
        __builtin_unreachable();
    }
    // The innermost frame is at call_depth - 1; its numbers store for op->kind is read with load's
    // end test, so a local past the end reads as 0.
    return load<T>(state.frames[static_cast<size_t>(state.call_depth) - 1]->numbers[op->kind], op->offset);
}

// The fault check of the general rules, always inlined.
BASALT_HOT_INLINE double checked(double result, double a, double b, const char* operation)
{
    // Infinity and NaN both fail the check; the operands and the operation's name go to
    // raise_float_fault.
    if (!std::isfinite(result)) [[unlikely]]
        raise_float_fault(a, b, result, operation);
    return result;
}

// + - * of the general rules: in the whole tier they are exact by choice.
template <typename V>
BASALT_HOT_INLINE V add(V a, V b)
{
    // Only the real tier is checked; for int64_t the result is plain integer arithmetic.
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
    // True is -1 (all bits set) and false 0, in either tier.
    return value ? V(-1) : V(0);
}

template <typename V>
BASALT_HOT_INLINE int32_t w32(V value)
{
    // For int64_t this keeps the low 32 bits (2^32 + 5 gives 5); for double it truncates toward
    // zero.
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
    // The first switch rejects operations outside their tier: reads of double variables and
    // DivideConstant need Real, and the Checked constant forms need Whole. The runner's Checked
    // bodies do nothing in the real tier, so this rejection is what keeps them from being skipped
    // silently.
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
    // The second switch maps by name through the same list that numbers the linear codes; any
    // scalar code not in that list returns false.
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

// Relies on the five Push codes coming first in BASALT_LINEAR_OPERATIONS; reordering that list
// would change what counts as a load.
bool is_load(Linear::Code code) { return code <= Linear::PushLocalDouble; }

// Both tiers in one body: V is int64_t (whole) or double (real). Each
// operation is the scalar runner's of the same name.
template <typename V>
[[gnu::hot]] V run_linear(RuntimeState& state, const Linear* op)
{
    constexpr bool kReal = std::is_same_v<V, double>;
    using namespace linear;
#define BASALT_LINEAR_LABEL(name) &&op_##name,
#define BASALT_LINEAR_SIZED_LABEL(name) &&op_##name##Sized,
    // The table lists the plain codes, then the Sized ones, in the same order as the enum, so a
    // code indexes its own label directly.
    static const void* const kDispatch[] = {BASALT_LINEAR_OPERATIONS(BASALT_LINEAR_LABEL)
                                                BASALT_LINEAR_GLOBAL_OPERATIONS(BASALT_LINEAR_SIZED_LABEL)};
#undef BASALT_LINEAR_SIZED_LABEL
#undef BASALT_LINEAR_LABEL
// Moves to the next operation before jumping, so each body sees op pointing at itself.
#define DISPATCH() goto* kDispatch[(++op)->code]
    // Reads the union member that belongs to the tier: value for real, whole for whole.
    auto constant = [&op]() -> V {
        if constexpr (kReal)
            return op->value;
        else
            return op->whole;
    };
    // Left unset here: compile_linear puts a load first, and the load assigns acc before any step
    // reads it.
    V acc;
    // The first jump has no increment, so the load at op itself runs first.
    goto* kDispatch[op->code];
    // The operations on globals, each twice: with the read's test, and Sized
    // (the `load` given).
#define BASALT_LINEAR_GLOBAL_STEPS(X, load)                                                                            \
    X(PushGlobal32, acc = load<int32_t>(state, op))                                                                   \
    X(PushGlobalDouble, acc = static_cast<V>(load<double>(state, op)))                                                \
    X(AddGlobal32, acc = add<V>(acc, load<int32_t>(state, op)))                                                       \
    X(SubtractGlobal32, acc = subtract<V>(acc, load<int32_t>(state, op)))                                             \
    X(MultiplyGlobal32, acc = multiply<V>(acc, load<int32_t>(state, op)))                                             \
    X(EqualGlobal32, acc = truth<V>(acc == load<int32_t>(state, op)))                                                 \
    X(NotEqualGlobal32, acc = truth<V>(acc != load<int32_t>(state, op)))                                              \
    X(GreaterGlobal32, acc = truth<V>(acc > load<int32_t>(state, op)))                                                \
    X(LessGlobal32, acc = truth<V>(acc < load<int32_t>(state, op)))                                                   \
    X(GreaterOrEqualGlobal32, acc = truth<V>(acc >= load<int32_t>(state, op)))                                        \
    X(LessOrEqualGlobal32, acc = truth<V>(acc <= load<int32_t>(state, op)))                                           \
    X(AndWholeGlobal32, acc = w32(acc) & load<int32_t>(state, op))                                                    \
    X(OrWholeGlobal32, acc = w32(acc) | load<int32_t>(state, op))                                                     \
    X(AddGlobalDouble, acc = add<V>(acc, static_cast<V>(load<double>(state, op))))                                    \
    X(SubtractGlobalDouble, acc = subtract<V>(acc, static_cast<V>(load<double>(state, op))))                          \
    X(MultiplyGlobalDouble, acc = multiply<V>(acc, static_cast<V>(load<double>(state, op))))
// Each step is its label, its body, and a jump to the next; the global list is expanded once with
// the tested read (global) and once with the untested one (sized).
#define BASALT_LINEAR_STEP(name, ...)                                                                                  \
    op_##name : __VA_ARGS__;                                                                                           \
    DISPATCH();
#define BASALT_LINEAR_SIZED_STEP(name, ...)                                                                            \
    op_##name##Sized : __VA_ARGS__;                                                                                    \
    DISPATCH();
    // Within each expansion the macro argument load stands for global or sized, so the same step
    // bodies serve both twins.
    BASALT_LINEAR_GLOBAL_STEPS(BASALT_LINEAR_STEP, global)
    BASALT_LINEAR_GLOBAL_STEPS(BASALT_LINEAR_SIZED_STEP, sized)
#undef BASALT_LINEAR_SIZED_STEP
#undef BASALT_LINEAR_STEP
#undef BASALT_LINEAR_GLOBAL_STEPS
op_PushConstant: acc = constant(); DISPATCH();
op_PushLocal32: acc = local<int32_t>(state, op); DISPATCH();
op_PushLocalDouble: acc = static_cast<V>(local<double>(state, op)); DISPATCH();
op_AddConstant: acc = add<V>(acc, constant()); DISPATCH();
op_SubtractConstant: acc = subtract<V>(acc, constant()); DISPATCH();
op_MultiplyConstant: acc = multiply<V>(acc, constant()); DISPATCH();
op_DivideConstant: {
    // Division runs in double even in the real tier's accumulator type; linear_code admits it only
    // there.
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
    // The operands are cut to 32 bits by w32 without a range check, unlike the Checked form below.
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
    // int_divide_whole applies Trunc(x + 0.5) to a whole number: for negatives it adds one, so -3
    // becomes -2, and it admits INT32_MIN - 1.
    if constexpr (!kReal)
        acc = checked_quotient(int_divide_whole(acc), static_cast<int32_t>(op->whole));
    DISPATCH();
op_AddLocal32: acc = add<V>(acc, local<int32_t>(state, op)); DISPATCH();
op_SubtractLocal32: acc = subtract<V>(acc, local<int32_t>(state, op)); DISPATCH();
op_MultiplyLocal32: acc = multiply<V>(acc, local<int32_t>(state, op)); DISPATCH();
op_AddLocalDouble: acc = add<V>(acc, static_cast<V>(local<double>(state, op))); DISPATCH();
op_SubtractLocalDouble: acc = subtract<V>(acc, static_cast<V>(local<double>(state, op))); DISPATCH();
op_MultiplyLocalDouble: acc = multiply<V>(acc, static_cast<V>(local<double>(state, op))); DISPATCH();
// In the whole tier negation is unchecked, like add and subtract.
op_Negate: acc = -acc; DISPATCH();
// Complements the low 32 bits: 5 gives -6.
op_NotWhole: acc = ~w32(acc); DISPATCH();
// End is the only step that leaves the loop, so every program must finish with it.
op_End: return acc;
#undef DISPATCH
}

}

bool compile_linear(const ScalarOperation* operations, ScalarTier tier, std::vector<LinearOperation>& out)
{
    // out is cleared first, so on a false return it may hold a partial list.
    out.clear();
    // The loop ends only at End or at a rejected code, so the scalar program must end in End.
    for (const ScalarOperation* op = operations;; ++op) {
        Linear operation{};
        if (!linear_code(op->code, tier, operation.code))
            return false;
        // One load, first; End last.
        if (is_load(operation.code) != (op == operations))
            return false;
        operation.kind = op->kind;
        operation.offset = op->offset;
        // All 8 bytes are copied, so a real constant's bit pattern arrives intact in value through
        // the shared union.
        std::memcpy(&operation.whole, &op->whole, sizeof operation.whole); // or the real constant's bits
        out.push_back(operation);
        if (op->code == Scalar::End)
            return true;
    }
}

void size_linear_globals(LinearOperation* operations, const std::vector<uint8_t>* globals)
{
    // End itself is not visited, and codes outside the global list take the continue in the
    // switch.
    for (Linear* op = operations; op->code != Linear::End; ++op) {
        Linear::Code sized;
        size_t width = 4;
        switch (op->code) {
#define BASALT_LINEAR_SIZED_CASE(name)                                                                                 \
    case Linear::name:                                                                                                 \
        sized = Linear::name##Sized;                                                                                   \
        break;
            BASALT_LINEAR_GLOBAL_OPERATIONS(BASALT_LINEAR_SIZED_CASE)
#undef BASALT_LINEAR_SIZED_CASE
        default:
            // Already Sized codes also land here, so running the pass twice changes nothing more.
            continue;
        }
        uint8_t kind = op->kind;
        if (op->code == Linear::PushGlobalDouble || op->code == Linear::AddGlobalDouble ||
            op->code == Linear::SubtractGlobalDouble || op->code == Linear::MultiplyGlobalDouble) {
            // Double reads use the KindDouble store and 8 bytes, as global and sized do.
            kind = KindDouble;
            width = 8;
        }
        // Widened to size_t so offset plus width cannot wrap. With width 4 and a store of 16
        // bytes, offset 12 becomes Sized but offset 13 keeps the tested read.
        if (size_t{op->offset} + width <= globals[kind].size())
            op->code = sized;
    }
}

LinearForm linear_form_of(const LinearOperation* op)
{
    // Both shapes need their constants to fit in 32 bits, presumably for the statement runners.
    auto whole32 = [](int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; };
    // Each && chain stops at the first mismatch, and every shape names End in its last place, so
    // the checks never read past a program's End.
    if (op[0].code != Linear::PushGlobal32Sized)
        return LinearForm::Other;
    // ModMultiplyAdd is exactly five operations, with End at index 4.
    if (op[1].code == Linear::MultiplyConstant && whole32(op[1].whole) && op[2].code == Linear::AddGlobal32Sized &&
        op[3].code == Linear::ModCheckedConstant && whole32(op[3].whole) && op[4].code == Linear::End)
        return LinearForm::ModMultiplyAdd;
    // DivideAnd is exactly four operations, with End at index 3.
    if (op[1].code == Linear::IntDivideWholeConstant && whole32(op[1].whole) &&
        op[2].code == Linear::AndWholeConstant && whole32(op[2].whole) && op[3].code == Linear::End)
        return LinearForm::DivideAnd;
    return LinearForm::Other;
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
