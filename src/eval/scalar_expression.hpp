// Scalar expressions: a compiled expression made only of numeric variables
// (globals and locals), parameters, numeric fields of structures, elements on
// subscript terms, constants and operators (no calls) is translated
// once more, into an accumulator form: the value on top is kept in a register
// and an operator whose right operand is a variable or a constant reads it
// itself, so most operators cost one dispatch and no stack traffic. Where the
// left operand of + * = <> < > <= >= AND OR is a global variable and the right
// one an expression, the two change places (x + e becomes e + x, x < e
// becomes e > x): the results are the same, a global's load has no effects
// and the fault messages name no operand.
//
// The translation runs in one of two tiers. The whole tier holds every value
// as a 64-bit integer: it is chosen when every operand is a whole number of
// an integer kind or a whole constant, every operator keeps whole values
// (+ - * comparisons, the integer operators) and no intermediate value can
// exceed 2^53 in magnitude, so that each double operation of the general path
// would have been exact and gives the same number; its result can be stored
// without a conversion. The real tier holds doubles and is the general rules
// of the compiled operations, step for step.
#pragma once

#include "eval/compiled_expression.hpp"

#include <cstdint>
#include <vector>

namespace basalt {

struct RuntimeState;

// Every operation of a scalar expression, listed once: the list gives the
// codes and the runners' dispatch tables. "Global32" operands are global
// Integer or Long variables; "Operand" is any other compiled operand.
#define BASALT_SCALAR_OPERATIONS(X) \
    /* Push the accumulator and load an operand into it. */                                                            \
    X(PushGlobal32) X(PushGlobalDouble) X(PushConstant) X(PushOperand)                                                   \
    /* The same for a numeric field of a structure (kind, offset = structure | field): */                               \
    /* Integer or Long, Double; the other kinds and structures passed by reference */                                   \
    /* load through PushOperand. */                                                                                      \
    X(PushField32) X(PushFieldDouble)                                                                                   \
    /* Operators on the value below the accumulator and the accumulator. */                                            \
    X(Add) X(Subtract) X(Multiply) X(Divide) X(Equal) X(NotEqual) X(Greater) X(Less) X(GreaterOrEqual) X(LessOrEqual)   \
    X(Power) X(IntegerOperator) /* kind = token */                                                                      \
    X(AndWhole) X(OrWhole) X(XorWhole) X(ModWhole) X(IntDivideWhole) X(ShiftLeftWhole) X(ShiftRightWhole)               \
    /* Operators on the accumulator and a constant. */                                                                 \
    X(AddConstant) X(SubtractConstant) X(MultiplyConstant) X(DivideConstant)                                           \
    X(EqualConstant) X(NotEqualConstant) X(GreaterConstant) X(LessConstant) X(GreaterOrEqualConstant)                  \
    X(LessOrEqualConstant)                                                                                             \
    X(IntegerOperatorConstant) /* kind = token, whole = constant */                                                     \
    X(AndWholeConstant) X(OrWholeConstant) X(ModWholeConstant) X(IntDivideWholeConstant)                               \
    /* The whole tier's integer operators with a constant whose left operand is */                                     \
    /* whole but may lie outside 32 bits: Round is its range check (IntDivide: */                                      \
    /* the check of Trunc(x + 0.5), the constant already adjusted). */                                                 \
    X(AndCheckedConstant) X(OrCheckedConstant) X(XorCheckedConstant) X(ModCheckedConstant)                             \
    X(IntDivideCheckedConstant)                                                                                        \
    /* Operators on the accumulator and a global Integer or Long variable. */                                          \
    X(AddGlobal32) X(SubtractGlobal32) X(MultiplyGlobal32)                                                             \
    X(EqualGlobal32) X(NotEqualGlobal32) X(GreaterGlobal32) X(LessGlobal32) X(GreaterOrEqualGlobal32)                  \
    X(LessOrEqualGlobal32) X(AndWholeGlobal32) X(OrWholeGlobal32)                                                      \
    /* Operators on the accumulator and a global Double variable. */                                                   \
    X(AddGlobalDouble) X(SubtractGlobalDouble) X(MultiplyGlobalDouble)                                                 \
    /* The same forms for the locals of the running call (kind, byte offset): */                                       \
    /* pushed, or read by the operator after its left operand. */                                                      \
    X(PushLocal32) X(PushLocalDouble)                                                                                  \
    X(AddLocal32) X(SubtractLocal32) X(MultiplyLocal32)                                                                \
    X(EqualLocal32) X(NotEqualLocal32) X(GreaterLocal32) X(LessLocal32) X(GreaterOrEqualLocal32)                       \
    X(LessOrEqualLocal32) X(AndWholeLocal32) X(OrWholeLocal32)                                                         \
    X(AddLocalDouble) X(SubtractLocalDouble) X(MultiplyLocalDouble)                                                    \
    /* Numeric array elements on subscript terms (kind, offset = array number, */                                     \
    /* the first term in `count` and `term`, a second one in the SubscriptData */                                     \
    /* operation that follows): pushed, or the right operand of + - *. */                                              \
    X(PushElement)                                                                                                     \
    X(PushElement2)                                                                                                    \
    X(AddElement)                                                                                                      \
    X(AddElement2)                                                                                                     \
    X(SubtractElement)                                                                                                 \
    X(SubtractElement2)                                                                                                \
    X(MultiplyElement)                                                                                                 \
    X(MultiplyElement2)                                                                                                \
    X(SubscriptData)                                                                                                   \
    /* Operators on the accumulator alone. */                                                                          \
    X(Negate) X(NotWhole)                                                                                              \
    /* Push the accumulator and load a parameter of the running call into it: */                                       \
    /* an Integer or Long one rounded, a Single or Double one as stored. */                                            \
    X(PushParameter32)                                                                                                 \
    X(PushParameterPlain)                                                                                              \
    /* Push the accumulator and load an element of the numeric array passed */                                        \
    /* by reference in parameter `offset` at the constant subscript `value`. */                                       \
    X(PushParameterElement)                                                                                            \
    /* The same at a subscript term (count, term). */                                                                 \
    X(PushParameterElementOf)                                                                                          \
    /* Operators on the accumulator and an Integer or Long parameter of the */                                        \
    /* running call (offset = parameter number), rounded as pushed. */                                                \
    X(AddParameter32)                                                                                                  \
    X(SubtractParameter32)                                                                                             \
    X(MultiplyParameter32)                                                                                             \
    X(AndWholeParameter32)                                                                                             \
    X(OrWholeParameter32)                                                                                              \
    X(XorWholeParameter32)                                                                                             \
    X(End)

struct ScalarOperation {
    enum Code : uint8_t {
#define BASALT_SCALAR_CODE(name) name,
        BASALT_SCALAR_OPERATIONS(BASALT_SCALAR_CODE)
#undef BASALT_SCALAR_CODE
    };
    Code code;
    uint8_t kind;   // VarKind of an operand; token of an integer operator
    CompiledOperation::Code source; // PushOperand: the compiled operand it loads
    uint8_t count;  // the source of an element's subscript term
    uint32_t offset; // byte offset of a variable, parameter number, array number
    union {
        int64_t whole; // constant of the whole tier and of the integer constant forms
        double value;  // constant of the real tier
        SubscriptTerm term; // of an element's subscript
    };
};

enum class ScalarTier : uint8_t { Whole, Real };

// The comparisons of the accumulator with a constant, and the outcome of a
// comparison with a constant or a global Integer/Long on whole numbers.
inline bool is_whole_comparison_constant(ScalarOperation::Code code)
{
    return code >= ScalarOperation::EqualConstant && code <= ScalarOperation::LessOrEqualConstant;
}
inline bool compare_whole(ScalarOperation::Code code, int64_t a, int64_t b)
{
    switch (code) {
    case ScalarOperation::EqualConstant: case ScalarOperation::EqualGlobal32: return a == b;
    case ScalarOperation::NotEqualConstant: case ScalarOperation::NotEqualGlobal32: return a != b;
    case ScalarOperation::GreaterConstant: case ScalarOperation::GreaterGlobal32: return a > b;
    case ScalarOperation::LessConstant: case ScalarOperation::LessGlobal32: return a < b;
    case ScalarOperation::GreaterOrEqualConstant: case ScalarOperation::GreaterOrEqualGlobal32: return a >= b;
    default: return a <= b;
    }
}

// Translates a compiled expression (its operations up to End); false when it
// has operations of another sort. `tier` receives the tier chosen.
bool compile_scalar(const CompiledOperation* operations, std::vector<ScalarOperation>& out, ScalarTier& tier);

[[gnu::hot]] int64_t run_scalar_whole(RuntimeState&, const ScalarOperation* operations);
[[gnu::hot]] double run_scalar_real(RuntimeState&, const ScalarOperation* operations);
// The same after the expression's first operand, a push whose value the
// caller has read already (`first`): `operations` are those after that push.
[[gnu::hot]] int64_t run_scalar_whole_after(RuntimeState&, const ScalarOperation* operations, int64_t first);
[[gnu::hot]] double run_scalar_real_after(RuntimeState&, const ScalarOperation* operations, double first);

}
