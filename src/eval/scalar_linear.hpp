// Linear scalar programs: one operand loaded, then only operators that take
// the accumulator and a constant or a variable (`a * 31 + i`,
// `(i \ 3) and 1023`, `i * 0.5 + d`), so that no value waits below the
// accumulator. They run in a runner of their own, which needs no stack and
// no frame (the general runner's call costs more than some whole statements);
// every operation is the general runner's, step for step, and the programs
// that hold any other operation keep the general runner.
#pragma once

#include "eval/scalar_expression.hpp"
#include "values/numeric.hpp"

#include <cstdint>
#include <vector>

namespace basalt {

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

// The operations of a linear program: the scalar operations of the same
// names, renumbered so that the dispatch table holds only these. The first
// is a load (a Push of the scalar form, with nothing below it), the last End.
#define BASALT_LINEAR_OPERATIONS(X)                                                                                    \
    X(PushGlobal32) X(PushGlobalDouble) X(PushConstant) X(PushLocal32) X(PushLocalDouble)                               \
    X(AddConstant) X(SubtractConstant) X(MultiplyConstant) X(DivideConstant)                                           \
    X(EqualConstant) X(NotEqualConstant) X(GreaterConstant) X(LessConstant) X(GreaterOrEqualConstant)                  \
    X(LessOrEqualConstant)                                                                                             \
    X(AndWholeConstant) X(OrWholeConstant) X(ModWholeConstant) X(IntDivideWholeConstant)                               \
    X(AndCheckedConstant) X(OrCheckedConstant) X(XorCheckedConstant) X(ModCheckedConstant)                             \
    X(IntDivideCheckedConstant)                                                                                        \
    X(AddGlobal32) X(SubtractGlobal32) X(MultiplyGlobal32)                                                             \
    X(EqualGlobal32) X(NotEqualGlobal32) X(GreaterGlobal32) X(LessGlobal32) X(GreaterOrEqualGlobal32)                  \
    X(LessOrEqualGlobal32) X(AndWholeGlobal32) X(OrWholeGlobal32)                                                      \
    X(AddGlobalDouble) X(SubtractGlobalDouble) X(MultiplyGlobalDouble)                                                 \
    X(AddLocal32) X(SubtractLocal32) X(MultiplyLocal32)                                                                \
    X(AddLocalDouble) X(SubtractLocalDouble) X(MultiplyLocalDouble)                                                    \
    X(Negate) X(NotWhole)                                                                                              \
    X(End)

// The operations above that read a global variable. Each has a twin, NameSized,
// that reads it without the test against its store's end: size_linear_globals
// gives it where the variable lies inside its store when the statement
// compiles. The global stores only grow, so the variable stays inside.
#define BASALT_LINEAR_GLOBAL_OPERATIONS(X)                                                                             \
    X(PushGlobal32) X(PushGlobalDouble) X(AddGlobal32) X(SubtractGlobal32) X(MultiplyGlobal32)                          \
    X(EqualGlobal32) X(NotEqualGlobal32) X(GreaterGlobal32) X(LessGlobal32) X(GreaterOrEqualGlobal32)                  \
    X(LessOrEqualGlobal32) X(AndWholeGlobal32) X(OrWholeGlobal32)                                                      \
    X(AddGlobalDouble) X(SubtractGlobalDouble) X(MultiplyGlobalDouble)

struct LinearOperation {
    enum Code : uint8_t {
#define BASALT_LINEAR_CODE(name) name,
        BASALT_LINEAR_OPERATIONS(BASALT_LINEAR_CODE)
#undef BASALT_LINEAR_CODE
#define BASALT_LINEAR_SIZED_CODE(name) name##Sized,
        BASALT_LINEAR_GLOBAL_OPERATIONS(BASALT_LINEAR_SIZED_CODE)
#undef BASALT_LINEAR_SIZED_CODE
    };
    Code code;
    uint8_t kind;    // VarKind of a variable
    uint32_t offset; // byte offset of a variable
    union {
        int64_t whole; // constant of the whole tier and of the integer constant forms
        double value;  // constant of the real tier
    };
};

// The linear form of a scalar program of the tier; false when the program is
// not linear or holds an operation of another sort.
bool compile_linear(const ScalarOperation* operations, ScalarTier tier, std::vector<LinearOperation>& out);

// Gives the global reads of a linear program (up to its End) whose variable
// lies inside its store (`globals`, indexed by kind) their Sized twin.
void size_linear_globals(LinearOperation* operations, const std::vector<uint8_t>* globals);

// The linear programs with statement forms of their own: `(x * c + w) MOD m`
// (PushGlobal32Sized, MultiplyConstant with a 32-bit c, AddGlobal32Sized,
// ModCheckedConstant) and `(w \ c) AND m` (PushGlobal32Sized,
// IntDivideWholeConstant, AndWholeConstant), run by exec/linear_statements.hpp.
enum class LinearForm : uint8_t { Other, ModMultiplyAdd, DivideAnd };
LinearForm linear_form_of(const LinearOperation* operations);

[[gnu::hot]] int64_t run_linear_whole(RuntimeState&, const LinearOperation* operations);
[[gnu::hot]] double run_linear_real(RuntimeState&, const LinearOperation* operations);

}
