// Compiled numeric expressions. The code never changes while a program runs, so
// an expression made only of numeric variables, numeric literals and numeric
// operators is decoded once, at its first evaluation, into a compact list of
// operations; later evaluations run that list instead of decoding the bytes
// again. Everything else (strings, functions, calls, variants, malformed
// streams) always takes the evaluator's general path.
#pragma once

#include <cstddef>
#include <cstdint>
#include "eval/position_cache.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace basalt {

class CodeStream;
class Interpreter;
struct RuntimeState;

// Every operation of a compiled expression, listed once: the list gives the
// operation codes and run_compiled's dispatch table.
#define BASALT_COMPILED_OPERATIONS(X) \
    /* Operands: push one number. */                                                                                          \
    X(GlobalByte) X(GlobalShort) X(GlobalInteger) X(GlobalWord) X(GlobalSingle) X(GlobalDouble) /* at a byte offset */        \
    X(LocalNumber) /* kind, byte offset in the running frame */                                                               \
    X(Parameter) /* kind, parameter number (Byte, Short, Word: rounded and cut) */                                            \
    X(RoundedParameter) /* parameter number (Integer, Long) */                                                                \
    X(PlainParameter) /* parameter number (Single, Double) */                                                                 \
    X(Constant) /* value */                                                                                                   \
    /* Operators on the two top numbers, or on the top number and a constant */                                               \
    /* operand that followed it in the code. */                                                                               \
    X(Add) X(Subtract) X(Multiply) X(Divide) X(Equal) X(NotEqual) X(Greater) X(Less) X(GreaterOrEqual) X(LessOrEqual)         \
    X(AddConstant) X(SubtractConstant) X(MultiplyConstant) X(DivideConstant)                                                  \
    X(EqualConstant) X(NotEqualConstant) X(GreaterConstant) X(LessConstant) X(GreaterOrEqualConstant) X(LessOrEqualConstant)  \
    X(Negate)                                                                                                                 \
    /* The integer operators (kind = token), with Round of their operands */                                                  \
    /* (IntegerOperator), and Power. */                                                                                       \
    X(IntegerOperator) X(Power)                                                                                               \
    X(IntegerOperatorConstant) /* the same with a whole 32-bit constant right operand in `offset` */                          \
    /* The integer operators on operands known to be whole 32-bit numbers */                                                  \
    /* (values of the integer kinds and of integer operators): Round is the */                                                \
    /* identity on them and is skipped. The constant forms take a 32-bit */                                                   \
    /* right operand in `offset`. */                                                                                          \
    X(AndWhole) X(OrWhole) X(XorWhole) X(ModWhole) X(IntDivideWhole) X(NotWhole) X(ShiftLeftWhole) X(ShiftRightWhole)         \
    X(AndWholeConstant) X(OrWholeConstant) X(ModWholeConstant) X(IntDivideWholeConstant)                                      \
    /* Array elements: each subscript is truncated as soon as it is */                                                        \
    /* evaluated; the element's position is then computed from the kind's */                                                  \
    /* descriptor of array `offset`, with `count` subscripts on the stack. */                                                 \
    X(Truncate)                                                                                                               \
    X(ElementPosition) /* kind, offset = array number, count: pushes the byte position */                                     \
    X(ElementLoad) /* kind: replaces the position by the element's value */                                                   \
    X(ElementStore) /* kind: stores the top value at the position below it, leaves the value */                               \
    /* The one- and two-subscript forms of ElementPosition, and of */                                                        \
    /* ElementPosition followed by ElementLoad (kind, offset = array number). */                                               \
    X(ElementPosition1)                                                                                                       \
    X(ElementPosition2)                                                                                                       \
    X(ElementLoad1)                                                                                                           \
    X(ElementLoad2)                                                                                                           \
    /* Elements whose subscripts are subscript terms (see SubscriptTerm): */                                                   \
    /* the term of the first in `term` and `count`, that of a second in the */                                                \
    /* SubscriptData operation that follows (kind, offset = array number). */                                                 \
    X(ElementPositionOf) /* one term: pushes the byte position */                                                             \
    X(ElementPositionOf2) /* two terms: the same */                                                                          \
    X(ElementLoadOf) /* one term: pushes the element's value */                                                              \
    X(ElementLoadOf2) /* two terms: the same */                                                                              \
    X(SubscriptData) /* the second term of the operation before it (never run) */                                             \
    /* Elements of an array passed by reference: the array's number, read */                                                  \
    /* from the parameter's reference slot and checked before the */                                                          \
    /* subscripts are evaluated, stays on the stack below them. */                                                            \
    X(ParameterArray) /* kind, offset = parameter number: pushes the array number */                                          \
    X(ParameterElementPosition) /* kind, count: replaces the number and subscripts by the byte position */                    \
    X(ParameterElementConstant) /* kind, offset = parameter number, value = the one subscript: pushes the byte position */    \
    X(ParameterElementOf) /* kind, offset = parameter number, one subscript term (count, term): pushes the byte position */   \
    /* Calls of the program's functions with numeric arguments and result. */                                                 \
    X(StoreArgument) /* offset = argument slot: the top value goes to the next call level's slot */                           \
    X(StoreReference) /* kind = argument code, count = slot, offset = index: a reference for the next call level */          \
    X(PassReference) /* kind = argument code, count = slot, offset = parameter number: passes that parameter's reference on */ \
    X(CallFunction) /* kind = result type, offset = entry, value = resume position: pushes the result */                      \
    /* StoreArgument of an Integer/Long parameter plus or minus a whole */                                                   \
    /* 32-bit constant: the parameter's read, the sum (exact: no fault) */                                                   \
    /* and the store as one operation. */                                                                                    \
    X(StoreParameterSum) /* offset = parameter number, count = argument slot, value = the constant added */                  \
    /* Numeric fields of structures. `offset` packs a structure or parameter */                                            \
    /* number (low 16 bits) with a field number (high 16 bits). */                                                            \
    X(StructureField) /* kind, offset = structure | field: pushes the field's value */                                        \
    X(ParameterStructureField) /* kind, offset = parameter | field: the same for a structure passed by reference */           \
    X(StructureArray) /* offset = structure array number: checked before the subscripts are evaluated */                      \
    X(Subscript) /* LastNumber receives the subscript just evaluated (they enter the element's sum unconverted) */            \
    X(StructureElement) /* kind = conversion, offset = array number, count: replaces the subscripts by the structure number */ \
    X(IndexedField) /* kind, offset = field: replaces the structure number by the field's value */                            \
    X(StructureElementReference) /* kind = argument slot, count, offset = array number: the element, by reference */           \
    X(ParameterFieldPlace) /* offset = parameter | field: pushes the structure number and the field's byte position */        \
    X(IndexedFieldPlace) /* offset = field: pushes the field's byte position above the structure number */                    \
    X(FieldStore) /* kind: stores the top value at the structure and position below it, leaves the value */                   \
    /* Strings read where they lie (no copy): `count` packs the sources */                                                  \
    /* (StringSource) of the left and right operands (left | right << 4); */                                                 \
    /* `offset` is where the left one is, `value` where the right one is */                                                  \
    /* (variable index, parameter number, or a literal's text in the code). */                                               \
    X(CompareStrings) /* kind = comparison token: pushes -1 or 0 */                                                           \
    X(StringLength) /* Length(VAR): kind = source, offset = index: pushes its length, LastString left pending on it */        \
    X(End) /* ends every list */

// A subscript whose value is a whole 32-bit number known from its form: a
// global or local variable of a whole-number kind plus a whole constant
// (i, i + 1, i - 2), or a whole constant alone. An element with such
// subscripts is addressed without evaluating them as expressions: only the
// sum, its range check and the LastNumber it leaves remain. The operation
// that carries a term packs its source and the variable's kind into `count`.
struct SubscriptTerm {
    // Global32Alone: a global Integer or Long without a constant, whose
    // subscript is always in the 32-bit range. Global32AloneSized: the same
    // where the variable lay inside its store when the statement compiled
    // (given by the compiled statements; the global stores only grow), read
    // without the test against the store's end.
    enum Source : uint8_t { Constant, Global32, GlobalWhole, Local, Global32Alone, Global32AloneSized };
    static constexpr uint8_t pack(Source source, uint8_t kind) { return static_cast<uint8_t>(source << 4 | kind); }
    static constexpr Source source_of(uint8_t packed) { return static_cast<Source>(packed >> 4); }
    static constexpr uint8_t kind_of(uint8_t packed) { return packed & 0x0F; }
    uint32_t offset; // byte offset of the variable
    int32_t addend;  // the constant
};

// Where a string operand of a compiled operation lies.
enum StringSource : uint8_t { SourceGlobal, SourceLocal, SourceParameter, SourceLiteral };

struct CompiledOperation {
    enum Code : uint8_t {
#define BASALT_OPERATION_CODE(name) name,
        BASALT_COMPILED_OPERATIONS(BASALT_OPERATION_CODE)
#undef BASALT_OPERATION_CODE
    };
    Code code;
    uint8_t kind;    // VarKind of a local, parameter or array, token of another operator
    uint8_t count;   // subscripts of an element; the source of a subscript term
    uint32_t offset; // byte offset of a variable, parameter number, array number
    union {
        double value;       // constant
        SubscriptTerm term; // of the element operations on subscript terms
    };
};

// A compiled expression: its operations and where its code ends. The
// operations stay where they are while later expressions are compiled (a call
// inside an expression may compile more code while the caller's list runs).
struct CompiledExpression {
    const struct CompiledOperation* operations;
    uint32_t count;
    uint32_t end;
};

class CompiledExpressions {
public:
    // The deepest stack a compiled expression may use: each nested subscript
    // adds its own values on top of those of the expression around it.
    static constexpr int kStackDepth = 32;

    // The compiled form of the expression at a position, compiling it on first
    // use; null when it has to be evaluated by the general path.
    const CompiledExpression* find(const CodeStream& code, size_t position)
    {
        bool tried;
        const CompiledExpression* entry = m_cache.lookup(position, tried);
        return tried ? entry : find_slow(code, position);
    }

    // Compiles the expression at a position onto the end of `operations`, its
    // values starting at stack depth `base`; false when it must take the
    // general path. `end` receives the position after its end byte.
    static bool compile_into(const CodeStream& code, size_t position, int base, std::vector<CompiledOperation>& operations,
                             size_t& end);
    // Compiles an array element's subscript list (the count, then the
    // subscripts), followed by the ElementPosition operation.
    static bool compile_element(const CodeStream& code, size_t position, uint8_t kind, int number, int base,
                                std::vector<CompiledOperation>& operations, size_t& end);
    // Appends the load of the element whose position the operations end
    // with (fused with the position for one and two subscripts).
    static void append_element_load(std::vector<CompiledOperation>& operations, uint8_t kind);
    // The same for an element of the array passed by reference in parameter
    // `parameter` of the running call.
    static bool compile_parameter_element(const CodeStream& code, size_t position, uint8_t kind, uint8_t parameter,
                                          int base, std::vector<CompiledOperation>& operations, size_t& end);
    // Compiles an element of structure array `number` (the count, then exactly
    // that many subscripts) into the number of its structure, the sum of the
    // subscripts truncated (statements) or rounded (operands).
    static bool compile_structure_element(const CodeStream& code, size_t position, int number, bool rounded, int base,
                                          std::vector<CompiledOperation>& operations, size_t& end);
    // Compiles a structure passed by reference into argument slot `slot` of
    // the next call level: the form byte of a whole structure (s.INDEX), or an
    // element of structure array `index` and its subscripts.
    static bool compile_structure_reference(const CodeStream& code, size_t position, int index, uint8_t slot,
                                            std::vector<CompiledOperation>& operations, size_t& end);
    // Packs a structure or parameter number and a field number into `offset`.
    static uint32_t field_operand(uint32_t number, uint32_t field) { return number | field << 16; }
    // Starts afresh when the code is not the one compiled so far.
    void attach(const CodeStream& code);

    // Keeps a list of operations and gives the entry that runs it.
    CompiledExpression add(const std::vector<CompiledOperation>& operations, size_t end);

private:
    const CompiledExpression* find_slow(const CodeStream& code, size_t position);
    std::optional<CompiledExpression> compile(const CodeStream& code, size_t position);

    PositionCache<CompiledExpression> m_cache;
    std::vector<std::unique_ptr<CompiledOperation[]>> m_operations;
};

// A string operand read where it lies: a string variable of either scope, a
// string parameter or a string literal at `pos` (moved past it); `source` and
// `at` receive what and where it is.
bool read_string_operand(const uint8_t* bytes, size_t size, size_t& pos, StringSource& source, uint32_t& at);
// The text of such an operand, with the general path's errors for a variable
// never declared, a local or a parameter read outside a call.
std::string_view string_operand_text(RuntimeState&, uint8_t source, uint32_t at);
// Whether comparison token 60 … 65 holds for an order (negative, 0, positive).
bool comparison_holds(uint8_t token, int order);

// The value of one CompareStrings operation (-1 or 0) and of one StringLength
// operation, for the statements that run them without the expression runner.
double compare_strings_value(RuntimeState&, const CompiledOperation& operation);
double string_length_value(Interpreter&, const CompiledOperation& operation);

// Runs a compiled expression (its list ends with End); the result is a number.
[[gnu::hot]] double run_compiled(Interpreter&, const CompiledOperation* operations);

// Runs the argument writes of a compiled call statement (StoreArgument and
// the reference operations, ending with End). References and arguments that
// are a global Integer/Long or Double variable or a constant are written here
// without the expression runner; from the first other argument on, the
// runner takes the rest.
void run_argument_writes(Interpreter&, const CompiledOperation* operations);

// The value one operand operation (a variable, parameter, constant or field of
// a structure) pushes.
double compiled_operand_value(RuntimeState&, const CompiledOperation& operand);

// An element of the numeric array passed by reference in parameter
// `parameter`, at a constant subscript, as ParameterElementConstant finds it
// (checks, LastNumber receiving the subscript): its byte position, and its
// value as ElementLoad then reads it.
size_t parameter_element_position(RuntimeState&, uint8_t kind, uint32_t parameter, double subscript);
double parameter_element_value(RuntimeState&, uint8_t kind, uint32_t parameter, double subscript);
// Stores a value at an element's byte position as ElementStore does
// (LastNumber receives the value first).
void store_element_value(RuntimeState&, uint8_t kind, size_t position, double value);

}
