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

namespace basalt {

// An Integer or Long parameter, rounded as the runner pushes it.
BASALT_HOT_INLINE int32_t parameter_step(RuntimeState& state, const ScalarOperation* op)
{
    return round32(parameter_slot(state, op->offset));
}

BASALT_HOT_INLINE int64_t run_scalar_whole_steps(RuntimeState& state, const ScalarOperation* op, int64_t acc)
{
    for (;; ++op) {
        switch (op->code) {
        case ScalarOperation::End: return acc;
        case ScalarOperation::AddConstant: acc += op->whole; break;
        case ScalarOperation::SubtractConstant: acc -= op->whole; break;
        case ScalarOperation::AndWholeConstant: acc = static_cast<int32_t>(acc) & static_cast<int32_t>(op->whole); break;
        case ScalarOperation::OrWholeConstant: acc = static_cast<int32_t>(acc) | static_cast<int32_t>(op->whole); break;
        case ScalarOperation::AndCheckedConstant: acc = round_whole(acc) & static_cast<int32_t>(op->whole); break;
        case ScalarOperation::OrCheckedConstant: acc = round_whole(acc) | static_cast<int32_t>(op->whole); break;
        case ScalarOperation::XorCheckedConstant: acc = round_whole(acc) ^ static_cast<int32_t>(op->whole); break;
        case ScalarOperation::AddParameter32: acc += parameter_step(state, op); break;
        case ScalarOperation::SubtractParameter32: acc -= parameter_step(state, op); break;
        case ScalarOperation::AndWholeParameter32: acc = static_cast<int32_t>(acc) & parameter_step(state, op); break;
        case ScalarOperation::OrWholeParameter32: acc = static_cast<int32_t>(acc) | parameter_step(state, op); break;
        case ScalarOperation::XorWholeParameter32: acc = static_cast<int32_t>(acc) ^ parameter_step(state, op); break;
        default: return run_scalar_whole_after(state, op, acc);
        }
    }
}

}
