// The expression evaluator's main loop: tokens in postfix order, dispatched
// from the token table, until the end byte 11.
#include "values/numeric.hpp"
#include "eval/argument_text.hpp"
#include "eval/compiled_expression.hpp"
#include "eval/token_handlers.hpp"
#include "eval/token_table.hpp"
#include "values/value_store.hpp"
#include "exec/interpreter.hpp"

#include <array>
#include <cstring>
#include <string_view>

namespace basalt {

namespace {

// What may change a variable or touch LastString while an expression runs:
// everything but the operators, reads of storage and the code, and the
// built-in functions that only compute (the others may dispatch window
// messages and so run event handlers, or reach the system).
struct ChangeTables {
    std::array<bool, 256> tokens{};
    std::array<bool, 256> functions{};
};

const ChangeTables& change_tables()
{
    static const ChangeTables tables = [] {
        ChangeTables t;
        t.tokens.fill(true);
        t.functions.fill(true);
        for (const auto& row : token_rows())
            if (row.token_class != TokenClass::Operand)
                t.tokens[row.code] = false;
        for (const uint8_t token : {1, 2, 3, 37, 38, 39, 40, 41, 42})
            t.tokens[token] = false;
        for (const uint8_t function : {0,  1,  2,  3,  4,  5,  6,  14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28,
                                       29, 30, 31, 32, 33, 34, 36, 37, 42, 63, 64, 65, 66, 67, 71, 72, 73, 74,
                                       85, 86, 89, 95, 98, 100, 101, 102, 109, 110})
            t.functions[function] = false;
        return t;
    }();
    return tables;
}

bool may_change_variables(uint8_t token, const uint8_t* bytes, size_t pos, size_t size)
{
    const ChangeTables& tables = change_tables();
    if (token == 6)
        return pos >= size || tables.functions[bytes[pos]];
    if (token == 12) // parameters of the kinds and elements read storage only
        return pos >= size || (bytes[pos] > 20 && bytes[pos] != 22);
    return tables.tokens[token];
}

bool calls_functions(const CompiledOperation* operation)
{
    for (; operation->code != CompiledOperation::End; ++operation)
        if (operation->code == CompiledOperation::StoreArgument || operation->code == CompiledOperation::CallFunction)
            return true;
    return false;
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

namespace {

// A string operand (variable, parameter or literal) that an operator takes at
// once is read where it lies instead of being copied onto the stack: the
// right operand of a concatenation or comparison whose left operand is on the
// stack, or both operands of a comparison. Gives false, with nothing done,
// when the operand is to be pushed as usual. The general path's limits stay:
// a string stack that would overflow takes the usual way (and its error), and
// an operator at the last byte of the code is not run.
bool take_string_operand(RuntimeState& state, EvalStacks& stacks, const uint8_t* bytes, size_t size, size_t token_at,
                         size_t& pos)
{
    size_t after = token_at;
    StringSource source;
    uint32_t at;
    if (!read_string_operand(bytes, size, after, source, at) || after + 1 >= size)
        return false;
    const uint8_t next = bytes[after];
    if (stacks.string_count > 0 && stacks.string_count < EvalStacks::kDepth) {
        std::string& left = stacks.strings[stacks.string_count - 1];
        if (next == 54) {
            left.append(string_operand_text(state, source, at));
            stacks.kind = String;
            pos = after + 1;
            return true;
        }
        if (next >= 60 && next <= 65) {
            const int order = std::string_view(left).compare(string_operand_text(state, source, at));
            --stacks.string_count;
            stacks.push_number(comparison_holds(next, order) ? -1.0 : 0.0);
            pos = after + 1;
            return true;
        }
    }
    if (stacks.string_count + 2 > EvalStacks::kDepth)
        return false;
    size_t end = after;
    StringSource right_source;
    uint32_t right_at;
    if (!read_string_operand(bytes, size, end, right_source, right_at) || end + 1 >= size || bytes[end] < 60 ||
        bytes[end] > 65)
        return false;
    const std::string_view a = string_operand_text(state, source, at);
    const int order = a.compare(string_operand_text(state, right_source, right_at));
    stacks.push_number(comparison_holds(bytes[end], order) ? -1.0 : 0.0);
    pos = end + 1;
    return true;
}

// Reads a value of type T at pos, or throws through the stream's own reader
// when it would run past the end (which reports the overrun).
template <typename T>
inline T read_at(CodeStream& code, const uint8_t* bytes, size_t size, size_t& pos)
{
    if (pos + sizeof(T) > size) [[unlikely]] {
        code.seek(pos);
        code.read_bytes(sizeof(T));
    }
    T value;
    std::memcpy(&value, bytes + pos, sizeof(T));
    pos += sizeof(T);
    return value;
}

}

uint8_t Interpreter::evaluate(double& number, std::string& text)
{
    // A compiled expression is numeric and reads no LastString: a pending one
    // (see settle_pending_last_string) stays pending, so that subscripts of an
    // element appended to in a loop do not copy it at every append.
    const CompiledExpression* compiled = m_options.compile ? m_compiled.find(m_state.code, m_state.code.position()) : nullptr;
    if (compiled) {
        if (m_argument_texts && calls_functions(compiled->operations)) [[unlikely]]
            hold_argument_texts_now();
        number = run_compiled(*this, compiled->operations);
        m_state.code.seek(compiled->end);
        return Number;
    }

    // A pending LastString stays pending while this evaluation runs: tokens
    // that only compute neither read nor write it, every other one settles it
    // first, and a string result into LastString replaces it.
    EvalDepthGuard guard(*this);
    EvalStacks& stacks = guard.stacks();
    stacks.number_count = 0;
    stacks.string_count = 0;
    stacks.kind = String;
    stacks.number_place = &number;
    stacks.text_place = &text;

    CodeStream& code = m_state.code;
    const uint8_t* const bytes = code.data();
    const size_t size = code.size();
    const DispatchView<TokenHandler> dispatch = token_dispatch();
    // The position lives in a register while the common numeric tokens are
    // handled inline; it is handed back to the stream around every other
    // handler. As in the statement loop, the token is read before the end test.
    size_t pos = code.position();
    if (pos < size) {
        uint8_t token = bytes[pos++];
        while (token != kEndOfExpression && pos < size) {
            switch (token) {
            case 1: { // global numeric or string variable
                if (pos < size && bytes[pos] == KindString && take_string_operand(m_state, stacks, bytes, size, pos - 1, pos))
                    break;
                const uint8_t kind = read_at<uint8_t>(code, bytes, size, pos);
                const int16_t index = read_at<int16_t>(code, bytes, size, pos);
                if (is_numeric_kind(kind) && index >= 0) {
                    const ByteStore& store = m_state.number_vars[kind];
                    stacks.push_number(load_at(store, kind, static_cast<size_t>(index) * kKindWidth[kind]));
                } else if (kind == KindString && index >= 0 &&
                           static_cast<size_t>(index) < m_state.string_vars.size()) {
                    stacks.push_string(m_state.string_vars[static_cast<size_t>(index)]);
                } else {
                    code.seek(pos - 3);
                    token_global_variable(*this, stacks);
                    pos = code.position();
                }
                break;
            }
            case 2: { // numeric literal
                const uint8_t type = pos < size ? bytes[pos] : 0;
                if (type == 0 && take_string_operand(m_state, stacks, bytes, size, pos - 1, pos))
                    break;
                if (type == 1 && pos + 2 <= size) {
                    stacks.push_number(bytes[pos + 1]);
                    pos += 2;
                } else if (type == 7 && pos + 9 <= size) {
                    double value;
                    std::memcpy(&value, bytes + pos + 1, 8);
                    stacks.push_number(value);
                    pos += 9;
                } else if (type == 0 && pos + 3 <= size) {
                    int16_t length;
                    std::memcpy(&length, bytes + pos + 1, 2);
                    if (length < 0 || pos + 3 + static_cast<size_t>(length) > size) {
                        code.seek(pos);
                        token_literal(*this, stacks); // reports the malformed literal
                        pos = code.position();
                    } else {
                        stacks.push_string(std::string_view(reinterpret_cast<const char*>(bytes) + pos + 3,
                                                            static_cast<size_t>(length)));
                        pos += 3 + static_cast<size_t>(length);
                    }
                } else {
                    code.seek(pos);
                    token_literal(*this, stacks);
                    pos = code.position();
                }
                break;
            }
            // The common numeric operators, inline; their string forms and
            // every fault go through the table's handlers.
            case 54:
                if (stacks.kind == Number && stacks.number_count >= 2) {
                    double& a = stacks.numbers[stacks.number_count - 2];
                    const double b = stacks.numbers[stacks.number_count - 1];
                    a = checked(a + b, a, b, "addition");
                    --stacks.number_count;
                } else {
                    op_add(*this, stacks);
                }
                break;
            case 55:
                if (stacks.kind == Number && stacks.number_count >= 2) {
                    double& a = stacks.numbers[stacks.number_count - 2];
                    const double b = stacks.numbers[stacks.number_count - 1];
                    a = checked(a - b, a, b, "subtraction");
                    --stacks.number_count;
                } else {
                    op_subtract(*this, stacks);
                }
                break;
            case 56:
                op_multiply(*this, stacks);
                break;
            case 60:
                op_equal(*this, stacks);
                break;
            case 62:
                op_greater(*this, stacks);
                break;
            case 63:
                op_less(*this, stacks);
                break;
            case 12: // local variables and parameters: strings as for globals
            case 42:
                if (pos < size && bytes[pos] == KindString && take_string_operand(m_state, stacks, bytes, size, pos - 1, pos))
                    break;
                [[fallthrough]];
            default:
                if (TokenHandler handler = dispatch[token]) {
                    if ((m_argument_texts || m_last_string_store) && may_change_variables(token, bytes, pos, size))
                        [[unlikely]] {
                        hold_argument_texts_now();
                        settle_pending_last_string();
                    }
                    code.seek(pos);
                    handler(*this, stacks);
                    pos = code.position();
                }
                break;
            }
            if (pos >= size)
                break;
            token = bytes[pos++];
        }
    }
    code.seek(pos);

    if (stacks.kind == String) {
        if (&text == &m_state.last_string)
            m_last_string_store = nullptr;
        if (stacks.string_count > 0)
            text.swap(stacks.strings[0]);
        else
            text.clear();
    } else {
        number = stacks.number_count > 0 ? stacks.numbers[0] : 0;
    }
    return stacks.kind;
}

const std::string* Interpreter::string_variable_alone()
{
    std::vector<std::string>* store;
    size_t index;
    return string_variable_alone(store, index) ? &(*store)[index] : nullptr;
}

std::string_view Interpreter::evaluate_last_text()
{
    std::vector<std::string>* store;
    size_t index;
    if (string_variable_alone(store, index)) {
        // The variable holds LastString's new value until something reads
        // LastString or could change the variable.
        m_last_string_store = store;
        m_last_string_index = index;
        return (*store)[index];
    }
    evaluate_last();
    return m_state.last_string;
}

bool Interpreter::string_variable_alone(std::vector<std::string>*& found, size_t& found_index)
{
    CodeStream& code = m_state.code;
    const uint8_t* bytes = code.data();
    const size_t size = code.size();
    const size_t pos = code.position();
    if (pos + 4 > size || bytes[pos + 1] != KindString)
        return false;
    size_t end = 0;
    const uint8_t token = bytes[pos];
    if ((token == 1 || token == 42) && pos + 5 <= size && bytes[pos + 4] == kEndOfExpression) {
        int16_t index;
        std::memcpy(&index, bytes + pos + 2, 2);
        std::vector<std::string>* store = &m_state.string_vars;
        if (token == 42) {
            if (m_state.call_depth <= 0 || static_cast<size_t>(m_state.call_depth) > m_state.frames.size())
                return false;
            store = &m_state.frames[static_cast<size_t>(m_state.call_depth) - 1]->strings;
        }
        if (index < 0 || static_cast<size_t>(index) >= store->size())
            return false; // the general path reports it
        found = store;
        found_index = static_cast<size_t>(index);
        end = pos + 5;
    } else if (token == 12 && bytes[pos + 3] == kEndOfExpression) {
        if (m_state.call_depth <= 0)
            return false;
        const size_t slot = static_cast<size_t>(m_state.call_depth - 1) * kArgumentSlots + bytes[pos + 2];
        if (slot >= m_state.param_strings.size())
            return false;
        found = &m_state.param_strings;
        found_index = slot;
        end = pos + 4;
    } else {
        return false;
    }
    code.seek(end);
    return true;
}

void Interpreter::hold_argument_texts_now()
{
    for (ArgumentText* argument = m_argument_texts; argument; argument = argument->m_outer)
        argument->hold();
}

ArgumentText::ArgumentText(Interpreter& interpreter) : m_interpreter(interpreter), m_outer(interpreter.m_argument_texts)
{
    if (const std::string* variable = interpreter.string_variable_alone()) {
        m_text = *variable;
        m_viewing = true;
    } else {
        m_kind = interpreter.evaluate(m_number, m_held);
        m_text = m_held;
    }
    interpreter.m_argument_texts = this;
}

}
