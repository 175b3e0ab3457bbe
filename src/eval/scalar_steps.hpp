// The commonest operations of a whole-tier scalar expression that work on the
// accumulator alone (with a constant or a parameter of the running call),
// run inline by a compiled statement that has read the expression's first
// operand itself: `x(c) = (x(c) + p) AND 1023` needs no call of the runner.
// Each step is the runner's operation of the same code, to the letter; at
// the first other operation the runner takes over from there, with the
// accumulator as it stands (no value is pending below it at that point).
#pragma once

#include "eval/scalar_expression.hpp"
#include "eval/scalar_linear.hpp"
#include "exec/calls.hpp"
#include "values/hot_inline.hpp"
#include "values/numeric.hpp"

#include <array>
#include <cstdint>

namespace basalt {

// An Integer or Long parameter, rounded as the runner pushes it.
BASALT_HOT_INLINE int32_t parameter_step(RuntimeState& state, const ScalarOperation* op)
{
    return round32(parameter_slot(state, op->offset));
}

// The steps run inline, numbered densely so that their dispatch needs no
// range check: every scalar code maps to one of them (Other: the runner's).
namespace steps {
enum Step : uint8_t {
    Finish,
    AddConstant,
    SubtractConstant,
    AndWholeConstant,
    OrWholeConstant,
    AndCheckedConstant,
    OrCheckedConstant,
    XorCheckedConstant,
    AddParameter32,
    SubtractParameter32,
    AndWholeParameter32,
    OrWholeParameter32,
    XorWholeParameter32,
    Other,
};
inline constexpr auto kStepOf = [] {
    std::array<uint8_t, 256> table{};
    table.fill(Other);
    table[ScalarOperation::End] = Finish;
    table[ScalarOperation::AddConstant] = AddConstant;
    table[ScalarOperation::SubtractConstant] = SubtractConstant;
    table[ScalarOperation::AndWholeConstant] = AndWholeConstant;
    table[ScalarOperation::OrWholeConstant] = OrWholeConstant;
    table[ScalarOperation::AndCheckedConstant] = AndCheckedConstant;
    table[ScalarOperation::OrCheckedConstant] = OrCheckedConstant;
    table[ScalarOperation::XorCheckedConstant] = XorCheckedConstant;
    table[ScalarOperation::AddParameter32] = AddParameter32;
    table[ScalarOperation::SubtractParameter32] = SubtractParameter32;
    table[ScalarOperation::AndWholeParameter32] = AndWholeParameter32;
    table[ScalarOperation::OrWholeParameter32] = OrWholeParameter32;
    table[ScalarOperation::XorWholeParameter32] = XorWholeParameter32;
    return table;
}();
}

BASALT_HOT_INLINE int64_t run_scalar_whole_steps(RuntimeState& state, const ScalarOperation* op, int64_t acc)
{
    for (;; ++op) {
        switch (static_cast<steps::Step>(steps::kStepOf[op->code])) {
        case steps::Finish: return acc;
        case steps::AddConstant: acc += op->whole; break;
        case steps::SubtractConstant: acc -= op->whole; break;
        case steps::AndWholeConstant: acc = static_cast<int32_t>(acc) & static_cast<int32_t>(op->whole); break;
        case steps::OrWholeConstant: acc = static_cast<int32_t>(acc) | static_cast<int32_t>(op->whole); break;
        case steps::AndCheckedConstant: acc = round_whole(acc) & static_cast<int32_t>(op->whole); break;
        case steps::OrCheckedConstant: acc = round_whole(acc) | static_cast<int32_t>(op->whole); break;
        case steps::XorCheckedConstant: acc = round_whole(acc) ^ static_cast<int32_t>(op->whole); break;
        case steps::AddParameter32: acc += parameter_step(state, op); break;
        case steps::SubtractParameter32: acc -= parameter_step(state, op); break;
        case steps::AndWholeParameter32: acc = static_cast<int32_t>(acc) & parameter_step(state, op); break;
        case steps::OrWholeParameter32: acc = static_cast<int32_t>(acc) | parameter_step(state, op); break;
        case steps::XorWholeParameter32: acc = static_cast<int32_t>(acc) ^ parameter_step(state, op); break;
        case steps::Other: return run_scalar_whole_after(state, op, acc);
        default: __builtin_unreachable();
        }
    }
}

}
