// Compiled numeric expressions. The code never changes while a program runs, so
// an expression made only of numeric variables, numeric literals and numeric
// operators is decoded once, at its first evaluation, into a compact list of
// operations; later evaluations run that list instead of decoding the bytes
// again. Everything else (strings, functions, calls, variants, malformed
// streams) always takes the evaluator's general path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace basalt {

class CodeStream;
class Interpreter;
struct RuntimeState;

struct CompiledOperation {
    enum Code : uint8_t { GlobalNumber, LocalNumber, Parameter, Constant, Operator };
    Code code;
    uint8_t kind;   // VarKind of a variable or parameter, token of an operator
    uint32_t index; // variable index, parameter number
    double value;   // constant
};

class CompiledExpressions {
public:
    // The compiled form of the expression at a position, compiling it on first
    // use; null when it has to be evaluated by the general path.
    const CompiledOperation* find(const CodeStream& code, size_t position, size_t& count, size_t& end);

private:
    struct Entry {
        uint32_t first;
        uint32_t count;
        uint32_t end;
    };
    static constexpr int32_t kUnknown = -1;
    static constexpr int32_t kNotCompilable = -2;

    bool compile(const CodeStream& code, size_t position);

    std::vector<int32_t> m_index; // per code position: entry number or a marker
    std::vector<Entry> m_entries;
    std::vector<CompiledOperation> m_operations;
};

// Runs a compiled expression; the result is a number.
double run_compiled(Interpreter&, const CompiledOperation* operations, size_t count);

}
