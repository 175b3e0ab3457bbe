// The expression evaluator's main loop: tokens in postfix order, dispatched
// from the token table, until the end byte 11.
#include "eval/token_table.hpp"
#include "exec/interpreter.hpp"

#include <array>

namespace basalt {

namespace {

void operand_not_available(Interpreter& interpreter, EvalStacks&)
{
    const auto& code = interpreter.code();
    const uint8_t token = code.bytes()[code.position() - 1];
    std::string_view name = "?";
    for (const auto& row : token_rows())
        if (row.code == token)
            name = row.name;
    throw RuntimeError("expression operand '" + std::string(name) + "' (token " + std::to_string(token) +
                       ") is not supported by this version of the runtime");
}

using TokenDispatch = std::array<TokenHandler, 256>;

const TokenDispatch& token_dispatch()
{
    static const TokenDispatch table = [] {
        TokenDispatch t{};
        for (const auto& row : token_rows())
            t[row.code] = row.handler ? row.handler : operand_not_available;
        return t;
    }();
    return table;
}

}

// Hands out the evaluation stacks of one nesting level and gives them back on
// the way out, also when an error passes through.
class EvalDepthGuard {
public:
    explicit EvalDepthGuard(Interpreter& interpreter) : m_interpreter(interpreter)
    {
        auto& pool = interpreter.m_stack_pool;
        if (interpreter.m_eval_depth == pool.size()) [[unlikely]]
            pool.push_back(std::make_unique<EvalStacks>());
        m_stacks = pool[interpreter.m_eval_depth++].get();
    }
    ~EvalDepthGuard() { --m_interpreter.m_eval_depth; }
    EvalStacks& stacks() { return *m_stacks; }

private:
    Interpreter& m_interpreter;
    EvalStacks* m_stacks;
};

uint8_t Interpreter::evaluate(double& number, std::string& text)
{
    EvalDepthGuard guard(*this);
    EvalStacks& stacks = guard.stacks();
    stacks.number_count = 0;
    stacks.string_count = 0;
    stacks.kind = String;

    CodeStream& code = m_state.code;
    const TokenDispatch& dispatch = token_dispatch();
    // As in the statement loop, the token is read before the end test.
    if (!code.at_end()) {
        uint8_t token = code.read_u8();
        while (token != kEndOfExpression && !code.at_end()) {
            if (TokenHandler handler = dispatch[token])
                handler(*this, stacks);
            if (code.at_end())
                break;
            token = code.read_u8();
        }
    }

    if (stacks.kind == String) {
        if (stacks.string_count > 0)
            text.swap(stacks.strings[0]);
        else
            text.clear();
    } else {
        number = stacks.number_count > 0 ? stacks.numbers[0] : 0;
    }
    return stacks.kind;
}

}
