// Compiled statements: the commonest statements whose expressions compile
// (numeric assignments and conditional jumps) are decoded once, at their first
// execution, and later run straight from that form. The statement loop looks a
// position up here before it dispatches from the opcode tables; everything that
// is not compiled takes the tables' handlers, which remain the definition of
// every statement.
#pragma once

#include "eval/compiled_expression.hpp"
#include "eval/position_cache.hpp"
#include "eval/scalar_expression.hpp"
#include "eval/scalar_linear.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace basalt {

// Every compiled statement form, listed once: the list gives the codes and the
// chain's handler table (Interpreter::run_compiled_statements has one handler
// per form, named after it). A new form: one line here, its handler there.
#define BASALT_COMPILED_STATEMENTS(X)                                                                                  \
    X(AssignGlobal)                                                                                                    \
    X(AssignLocal)                                                                                                     \
    X(AssignElement)                                                                                                   \
    X(JumpIfZero)                                                                                                      \
    X(Next)                                                                                                            \
    X(SetResult)                                                                                                       \
    X(AppendString)                                                                                                    \
    X(AssignParameter)        /* kind = argument code 1 … 7, offset = slot */                                         \
    X(AssignParameterElement) /* offset = slot: the element operations store the value */                             \
    X(AppendElement)          /* a$(SUBSCRIPTS) = a$(SUBSCRIPTS) + PIECE: offset = array number */                    \
    X(AppendParameter)        /* letarg p.string.SLOT = p.string.SLOT + PIECE: offset = slot */                       \
    /* AssignGlobal, AssignLocal and JumpIfZero with the expression in its */                                         \
    /* scalar form (`scalar`), of the whole or real tier. */                                                          \
    X(AssignGlobalWhole)                                                                                               \
    X(AssignGlobalReal)                                                                                                \
    X(AssignLocalWhole)                                                                                                \
    X(AssignLocalReal)                                                                                                 \
    X(JumpIfZeroWhole)                                                                                                 \
    X(JumpIfZeroReal)                                                                                                  \
    /* The commonest whole-tier shapes, run without the scalar runner: */                                             \
    /* `let v = v + constant` on a global Integer or Long (the constant in */                                         \
    /* scalar[1].whole), and `ifnot v COMPARISON w/constant goto` on global */                                        \
    /* Integer or Long variables (scalar[0] and scalar[1]). */                                                        \
    X(IncrementGlobal32)                                                                                               \
    X(CompareGlobal32)                                                                                                 \
    X(AssignStructureField)   /* kind, offset = structure, target = field */                                          \
    X(AssignField)            /* a numeric field of a structure array element: stored by the operations */            \
    X(AssignParameterField)   /* a numeric field of the structure passed by reference: the same */                    \
    X(CallSubroutine)         /* expression = the argument writes, target = the body's first statement */             \
    X(EndBody)                                                                                                         \
    /* AssignStructureField with the value in its scalar form. */                                                      \
    X(AssignStructureFieldWhole)                                                                                       \
    X(AssignStructureFieldReal)                                                                                        \
    /* `structure s.I.KIND.F = s.I.KIND.F + constant` on an Integer or Long */                                         \
    /* field (the constant in scalar[1].whole). */                                                                     \
    X(IncrementField32)                                                                                                \
    /* `ifnot` on a lone comparison of two strings (the CompareStrings */                                             \
    /* operation), and on Length of a string variable compared with a */                                              \
    /* constant (StringLength and a constant comparison), without the */                                              \
    /* expression runner. */                                                                                          \
    X(JumpIfStrings)                                                                                                   \
    X(JumpIfLength)                                                                                                    \
    /* `ifnot p COMPARISON constant goto` on an Integer or Long parameter */                                          \
    /* (scalar[0] reads it, scalar[1] holds the constant; kind the outcomes */                                         \
    /* less, equal, greater (bits 0, 1, 2) for which it holds). */                                                     \
    X(CompareParameter32)                                                                                              \
    /* SetResult with the expression in its scalar form, of the whole or */                                           \
    /* real tier, and `result p` on an Integer or Long parameter (scalar[0]). */                                      \
    X(SetResultWhole)                                                                                                  \
    X(SetResultReal)                                                                                                   \
    X(ResultParameter32)                                                                                               \
    /* AssignElement on subscript terms (the first operations of `expression`, */                                      \
    /* see SubscriptTerm) with the value in its scalar form, of the whole or */                                        \
    /* real tier: kind = the element's kind. */                                                                        \
    X(AssignElementWhole)                                                                                              \
    X(AssignElementReal)                                                                                               \
    /* AssignParameterElement at a constant subscript or a subscript term */                                          \
    /* (the expression's first operation, ParameterElementConstant or */                                              \
    /* ParameterElementOf, finds the place) with the value */                                                         \
    /* in its scalar form, of the whole or real tier. */                                                              \
    X(AssignParameterElementWhole)                                                                                     \
    X(AssignParameterElementReal)                                                                                      \
    X(Jump)                   /* goto: target */                                                                       \
    /* AssignGlobalWhole and AssignLocalWhole to an Integer or Long, */                                               \
    /* AssignGlobalReal and AssignLocalReal to a Double: stored without the */                                        \
    /* kind's dispatch. */                                                                                            \
    X(AssignGlobal32)                                                                                                  \
    X(AssignGlobalDouble)                                                                                              \
    X(AssignLocal32)                                                                                                   \
    X(AssignLocalDouble)                                                                                               \
    /* The same four and JumpIfZeroWhole/Real on a linear scalar program */                                           \
    /* (see eval/scalar_linear.hpp): run inline in the chain. */                                                       \
    X(AssignGlobal32Linear)                                                                                            \
    X(AssignGlobalDoubleLinear)                                                                                        \
    X(AssignLocal32Linear)                                                                                             \
    X(AssignLocalDoubleLinear)                                                                                         \
    X(JumpIfZeroWholeLinear)                                                                                           \
    X(JumpIfZeroRealLinear)                                                                                            \
    /* AssignElementWhole to an Integer or Long element and AssignElementReal */                                      \
    /* to a Double one: addressed and stored at the kind's known width. */                                             \
    X(AssignElement32)                                                                                                 \
    X(AssignElementDouble)                                                                                             \
    /* `let v = g + ELEMENT` and `let v = g + ELEMENT * ELEMENT` on global */                                         \
    /* Doubles v and g, the elements on subscript terms and of kind */                                                \
    /* Integer, Long or Double, without the scalar runner: scalar[0] (and */                                          \
    /* its SubscriptData in scalar[1]) is the first element, scalar[2] */                                             \
    /* (and [3]) the second, scalar[4] reads g. */                                                                    \
    X(AccumulateElement)                                                                                               \
    X(AccumulateProduct)                                                                                               \
    /* AssignElement32 and AssignElementDouble with a linear value. */                                                \
    X(AssignElement32Linear)                                                                                           \
    X(AssignElementDoubleLinear)                                                                                       \
    /* `let v = w * constant + v` on a global Double v and a global Integer, */                                        \
    /* Long or Double w: AssignGlobalDoubleLinear on the program PushGlobal32 */                                        \
    /* or PushGlobalDouble, MultiplyConstant, AddGlobalDouble, without a runner. */                                    \
    X(MultiplyAddGlobalDouble)                                                                                         \
    /* AssignParameterElementWhole on an Integer or Long element, and */                                              \
    /* AssignParameterElementReal on a Double one: stored without the kind's */                                       \
    /* dispatch. The Update forms are those whose value starts by reading */                                          \
    /* the assigned element itself (`x(c) = x(c) OP ...`): the element is */                                          \
    /* found once and read there, and the rest of the value (scalar + 1) */                                           \
    /* runs on it. */                                                                                                  \
    X(AssignParameterElement32)                                                                                        \
    X(AssignParameterElementDouble)                                                                                    \
    X(UpdateParameterElement32)                                                                                        \
    X(UpdateParameterElementDouble)                                                                                    \
    /* IncrementGlobal32, CompareGlobal32, AssignGlobal32Linear, */                                                   \
    /* AssignGlobalDoubleLinear and MultiplyAddGlobalDouble on globals that lay inside their stores when */                                       \
    /* the statement compiled (the global stores only grow): read and stored */                                       \
    /* without the test against the store's end. */                                                                  \
    X(IncrementGlobal32Sized)                                                                                          \
    X(CompareGlobal32Sized)                                                                                            \
    X(AssignGlobal32LinearSized)                                                                                       \
    X(AssignGlobalDoubleLinearSized)                                                                                   \
    X(MultiplyAddGlobalDoubleSized)                                                                                    \
    /* AssignGlobal32LinearSized on the programs of LinearForm, run inline */                                         \
    /* (exec/linear_statements.hpp). */                                                                               \
    X(ModMultiplyAddGlobal32)                                                                                          \
    X(DivideAndGlobal32)                                                                                               \
    /* SetResult on two calls of the program's functions joined by one */                                              \
    /* operator, `result F(...) OP G(...)`: each call's argument writes */                                             \
    /* (call_arguments) and the call, then the operator (kind), without */                                             \
    /* the expression runner; each body entered at its first compiled */                                               \
    /* statement, linked on first use (called_first). */                                                               \
    X(SetResultCalls)                                                                                                  \
    /* (every line ends in a backslash: a new form is one more line) */

struct CompiledStatement {
    enum Code : uint8_t {
#define BASALT_COMPILED_STATEMENT_CODE(name) name,
        BASALT_COMPILED_STATEMENTS(BASALT_COMPILED_STATEMENT_CODE)
#undef BASALT_COMPILED_STATEMENT_CODE
    };
    // What `let s = s + PIECE + PIECE ...` appends: a literal of the code, a
    // string variable of either scope, a string parameter, or NumToStr of a
    // numeric expression that calls nothing.
    enum Piece : uint8_t { PieceLiteral, PieceGlobal, PieceLocal, PieceParameter, PieceNumber };
    struct AppendPiece {
        Piece kind;
        uint32_t at;     // index, parameter number or literal position
        uint32_t length; // of a literal
        const CompiledOperation* number; // PieceNumber: the expression
    };
    static constexpr int kMostPieces = 6;
    Code code;
    uint8_t kind;                   // VarKind of the assigned variable; AppendString: 1 for a local
    uint32_t offset;                // byte offset of the assigned variable; AppendString: its index
    CompiledExpression expression;
    uint32_t next;                  // position after the statement
    uint32_t target;                // jump target
    // The appends: their pieces, in order.
    AppendPiece pieces[kMostPieces];
    uint8_t piece_count;
    uint32_t operand_at;            // AppendElement: the subscripts of the assigned element
    uint32_t position;              // of the opcode
    const ScalarOperation* scalar = nullptr;
    const LinearOperation* linear = nullptr; // the *Linear forms' program
    // A function result directly followed by the end of its body: the result
    // statement ends the body too (see Interpreter::set_result).
    bool ends_body = false;
    // The compiled statements at `next` and at `target`, linked on first use.
    mutable const CompiledStatement* after_next = nullptr;
    mutable const CompiledStatement* after_target = nullptr;
    // The chain's handler of the statement's form, set when the chain first
    // enters or links it.
    mutable const void* handler = nullptr;
    // SetResultCalls: each call's argument writes (ending with End), its
    // CallFunction operation, and the first compiled statement of its body.
    const CompiledOperation* call_arguments[2] = {};
    const CompiledOperation* calls[2] = {};
    mutable const CompiledStatement* called_first[2] = {};
};

class CompiledStatements {
public:
    // The global numeric stores (indexed by kind) of the run the statements
    // belong to: a statement compiles to a Sized form where its globals lie
    // inside them.
    void attach_globals(const std::vector<uint8_t>* globals) { m_globals = globals; }

    // The compiled statement whose opcode is at a position, compiling it on
    // first use; null when the tables' handler runs it.
    [[gnu::always_inline]] const CompiledStatement* find(const CodeStream& code, size_t position, CompiledExpressions& expressions)
    {
        bool tried;
        const CompiledStatement* entry = m_cache.lookup(position, tried);
        return tried ? entry : find_slow(code, position, expressions);
    }

private:
    const CompiledStatement* find_slow(const CodeStream& code, size_t position, CompiledExpressions& expressions);
    bool compile(const CodeStream& code, size_t position, CompiledExpressions& expressions, CompiledStatement& out);
    static bool compile_append(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                               CompiledStatement& out);
    static bool compile_append_pieces(const CodeStream& code, size_t pos, CompiledExpressions& expressions,
                                      CompiledStatement::AppendPiece self, CompiledStatement& out);
    static bool compile_append_element(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                                       CompiledStatement& out);
    static bool compile_append_parameter(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                                         CompiledStatement& out);
    // Gives the statement the scalar form of its expression where it has one.
    void compile_scalar_form(CompiledStatement& statement);
    // Gives an `ifnot` on a string comparison or a Length its own form.
    static void compile_string_jump(CompiledStatement& statement);
    // Gives a statement whose scalar program is linear its inline form.
    void compile_linear_form(CompiledStatement& statement);
    // Gives a statement on globals inside their stores its Sized form.
    void compile_sized_form(CompiledStatement& statement, LinearOperation* linear);
    bool sized(uint8_t kind, uint32_t offset, size_t width) const;
    static bool compile_parameter_form(CompiledStatement& statement, const std::vector<ScalarOperation>& operations);
    // Gives `let v = g + ELEMENT [* ELEMENT]` its form.
    void compile_accumulate_form(CompiledStatement& statement, const std::vector<ScalarOperation>& operations);
    void compile_parameter_element_form(CompiledStatement& statement);
    static bool reads_place(const ScalarOperation& first, const CompiledOperation& place);
    static bool ends_body(const CodeStream& code, const CompiledStatement& statement);
    static bool compile_field_assignment(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                                         CompiledStatement& out);
    static bool compile_call(const CodeStream& code, size_t position, CompiledExpressions& expressions,
                             CompiledStatement& out);
    // Gives `result F(...) OP G(...)` its form.
    static void compile_result_calls(CompiledStatement& statement, CompiledExpressions& expressions);

    PositionCache<CompiledStatement> m_cache;
    std::vector<std::unique_ptr<ScalarOperation[]>> m_scalar;
    std::vector<std::unique_ptr<LinearOperation[]>> m_linear;
    const std::vector<uint8_t>* m_globals = nullptr;
};

}
