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
#include <vector>

namespace basalt {

class CodeStream;
class Interpreter;
struct RuntimeState;

struct CompiledOperation {
    enum Code : uint8_t {
        // Operands: push one number.
        GlobalByte, GlobalShort, GlobalInteger, GlobalWord, GlobalSingle, GlobalDouble, // at a byte offset
        LocalNumber,  // kind, byte offset in the running frame
        Parameter,    // kind, parameter number (Byte, Short, Word: rounded and cut)
        RoundedParameter, // parameter number (Integer, Long)
        PlainParameter,   // parameter number (Single, Double)
        Constant,     // value
        // Operators on the two top numbers, or on the top number and a constant
        // operand that followed it in the code.
        Add, Subtract, Multiply, Divide, Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual,
        AddConstant, SubtractConstant, MultiplyConstant, DivideConstant,
        EqualConstant, NotEqualConstant, GreaterConstant, LessConstant, GreaterOrEqualConstant, LessOrEqualConstant,
        Negate,
        // The integer operators (kind = token), with Round of their operands
        // (IntegerOperator), and Power.
        IntegerOperator, Power,
        IntegerOperatorConstant, // the same with a whole 32-bit constant right operand in `offset`
        // The integer operators on operands known to be whole 32-bit numbers
        // (values of the integer kinds and of integer operators): Round is the
        // identity on them and is skipped. The constant forms take a 32-bit
        // right operand in `offset`.
        AndWhole, OrWhole, XorWhole, ModWhole, IntDivideWhole, NotWhole, ShiftLeftWhole, ShiftRightWhole,
        AndWholeConstant, OrWholeConstant, ModWholeConstant, IntDivideWholeConstant,
        // Array elements: each subscript is truncated as soon as it is
        // evaluated; the element's position is then computed from the kind's
        // descriptor of array `offset`, with `count` subscripts on the stack.
        Truncate,
        ElementPosition, // kind, offset = array number, count: pushes the byte position
        ElementLoad,     // kind: replaces the position by the element's value
        ElementStore,    // kind: stores the top value at the position below it, leaves the value
        // Calls of the program's functions with numeric arguments and result.
        StoreArgument,   // offset = argument slot: the top value goes to the next call level's slot
        CallFunction,    // kind = result type, offset = entry, value = resume position: pushes the result
    };
    Code code;
    uint8_t kind;    // VarKind of a local, parameter or array, token of another operator
    uint8_t count;   // subscripts of an element
    uint32_t offset; // byte offset of a variable, parameter number, array number
    double value;    // constant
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

// Runs a compiled expression; the result is a number.
[[gnu::hot]] double run_compiled(Interpreter&, const CompiledOperation* operations, size_t count);

}
