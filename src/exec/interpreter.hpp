// The Interpreter: the statement executor and the expression evaluator over one
// RuntimeState. Both are re-entrant: calls, function results and event handlers
// nest runs of the executor on the same CodeStream.
#pragma once

#include "eval/compiled_expression.hpp"
#include "exec/compiled_statements.hpp"
#include "exec/statement_table.hpp"
#include "loader/runtime_state.hpp"
#include "values/hot_inline.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace basalt {

enum ValueKind : uint8_t { Number = 0, String = 1 };

// The two operand stacks and the current kind of one expression evaluation.
// The stacks hold eight entries, the most a compiled expression ever needs;
// deeper programs stop with an error instead of overflowing.
class ArgumentText;

struct EvalStacks {
    static constexpr int kDepth = 8;
    double numbers[kDepth];
    int number_count = 0;
    std::string strings[kDepth];
    int string_count = 0;
    uint8_t kind = String;
    // The places the caller of this evaluation receives its result in; a few
    // functions also leave a second form of their value there.
    double* number_place = nullptr;
    std::string* text_place = nullptr;

    void push_number(double value)
    {
        if (number_count == kDepth) [[unlikely]]
            overflow("numbers");
        numbers[number_count++] = value;
        kind = Number;
    }
    std::string& push_string_slot()
    {
        if (string_count == kDepth) [[unlikely]]
            overflow("strings");
        kind = String;
        return strings[string_count++];
    }
    void push_string(std::string_view value) { push_string_slot().assign(value); }

    [[noreturn]] static void overflow(const char* what);
};

struct InterpreterOptions {
    // When set, every executed statement is printed on stderr: its position and
    // this description of it (the disassembler provides one).
    std::function<std::string(const CodeStream&, size_t)> trace;
    // Run the commonest statements and numeric expressions from their compiled
    // form (off only to compare the two paths in tests).
    bool compile = true;
    // Stop with a run-time error after this many statements (0: no limit); for
    // fuzzing, where programs may loop for ever.
    uint64_t statement_budget = 0;
};

class Interpreter {
public:
    Interpreter(RuntimeState& state, InterpreterOptions options = {});

    // One run of the statement executor from the current position, until the
    // end of the code, opcode 34 or a return.
    void run();

    // Evaluates one expression from the current position into the two places
    // and returns its kind.
    uint8_t evaluate(double& number, std::string& text);
    // A number leaves LastString as it was: a pending one is settled here,
    // since callers read LastString afterwards.
    uint8_t evaluate_last()
    {
        const uint8_t kind = evaluate(m_state.last_number, m_state.last_string);
        if (kind == Number)
            settle_pending_last_string();
        return kind;
    }
    // Evaluates into LastString and gives its text; when the expression is
    // just a string variable, that variable is read in place and LastString
    // is left pending on it (see settle_pending_last_string).
    std::string_view evaluate_last_text();
    // Evaluates an expression and gives its value as a number (for operands
    // that are always numeric; a string leaves LastNumber as it was).
    double evaluate_number()
    {
        evaluate(m_state.last_number, m_state.last_string);
        return m_state.last_number;
    }

    RuntimeState& state() { return m_state; }
    CodeStream& code() { return m_state.code; }

    // Stops with a "stack overflow" run-time error when nested calls have used
    // up the thread's stack, before the process would crash. Every run checks
    // it on entry, which covers every call.
    void check_stack()
    {
        char probe;
        if (&probe < m_stack_floor) [[unlikely]]
            stack_overflow();
    }

    // Runs a body as a call from compiled code whose arguments are in place:
    // the resume position goes on the return stack, the level is entered, the
    // body runs from `start` in a run of its own, and the position is put
    // back to `resume`. Inlined into the call operations: one frame less per
    // call level.
    [[gnu::always_inline]] void call_compiled_body(uint32_t start, uint32_t resume)
    {
        // A body whose first statement is compiled is entered at it; under a
        // trace or a statement budget the statement loop sees it as every other.
        enter_compiled_body(start, resume, m_watched ? nullptr : m_statements.find(m_state.code, start, m_compiled));
    }
    // The same with the body's first compiled statement found (null: the
    // statement loop runs the body).
    [[gnu::always_inline]] void enter_compiled_body(uint32_t start, uint32_t resume, const CompiledStatement* first)
    {
        m_state.return_stack.push_back(resume);
        m_state.enter_call_level();
        m_state.code.seek(start);
        if (first) [[likely]]
            run_body(*first);
        else
            run();
        m_state.code.seek(resume);
    }

    // A function call of compiled code (a CallFunction operation) whose
    // arguments are in place, as call_numeric_function makes it, with the
    // body's first compiled statement linked in `first` on first use.
    BASALT_HOT_INLINE double call_function_linked(const CompiledOperation& call, const CompiledStatement*& first);

    // Position of the opcode of the statement being executed (innermost run).
    size_t statement_position() const { return m_statement_position; }

    // A compiled string append (or a function that reads a lone string
    // variable as its argument) leaves LastString pending: the variable,
    // element or parameter holds its value. This copies it into LastString;
    // every reader of LastString runs after it: the tables' handlers (the
    // assignments settle before they store a string), evaluate_last with a
    // numeric result, evaluator tokens other than the computing ones, and the
    // end of a run. A string result evaluated into LastString replaces it.
    BASALT_HOT_INLINE void settle_pending_last_string()
    {
        if (m_last_string_store) [[unlikely]]
            settle_last_string();
    }
    // LastString takes the value of string `index` of a store, left pending
    // there (compiled reads of a lone string variable).
    void leave_last_string_pending(const std::vector<std::string>& store, size_t index)
    {
        m_last_string_store = &store;
        m_last_string_index = index;
    }
    // LastString takes a text of its own; a pending value is dropped.
    void set_last_string(std::string_view text)
    {
        m_last_string_store = nullptr;
        m_state.last_string.assign(text);
    }

    // Copies every string variable that a built-in function is reading in
    // place (see ArgumentText) into the function's own string; runs before
    // anything that could change a variable inside an expression.
    void hold_argument_texts()
    {
        if (m_argument_texts) [[unlikely]]
            hold_argument_texts_now();
    }

private:
    void watch_statement(size_t position);
    void hold_argument_texts_now();
    // The string variable, local or parameter that is the whole expression at
    // the current position, which is then passed; null otherwise.
    const std::string* string_variable_alone();
    bool string_variable_alone(std::vector<std::string>*& store, size_t& index);
    void settle_before_statement(uint8_t opcode);
    // The statement loop of run(), from the code position.
    void run_statements();
    // The tables' handler of the statement at the code position; true when
    // it ends the run.
    bool run_handler();
    // What the statement loop does after a run of compiled statements: go on
    // from the position reached, let the tables' handler run the statement
    // there, or end this run (the end of a body).
    enum class AfterCompiled { Continue, Handler, EndRun };
    AfterCompiled run_compiled_statements(const CompiledStatement& first);
    // A run that starts at a compiled statement (the first of a body entered
    // by a compiled call): what run() does on entry, then the body's chain
    // from that statement without a first round of the statement loop.
    [[gnu::always_inline]] void run_body(const CompiledStatement& first);
    // What every run of statements does first: argument texts held, the
    // stack checked, the frames of this level provided.
    [[gnu::always_inline]] void enter_level();
    // The rest of such a run when the body's chain did not end it.
    void run_after_first(AfterCompiled after);
    class SettleOnExit;
#if defined(__SANITIZE_ADDRESS__)
    static void clean_unwound_stack();
#endif
    // Links a compiled statement to the one at `position` (see
    // run_compiled_statements); null when the tables' handler runs that one.
    const CompiledStatement* link(const CompiledStatement*& slot, uint32_t position);
    void call_body(const CompiledStatement&);
    double call_function_keeping_string(uint32_t entry, uint32_t resume);
    // AssignStructureField with its value in the whole or the real tier.
    void assign_field_whole(const CompiledStatement&);
    void assign_field_real(const CompiledStatement&);
    void increment_field(const CompiledStatement&);
    bool append_string(const CompiledStatement&);
    bool append_to(std::vector<std::string>& store, size_t index, const CompiledStatement&);
    bool append_element(const CompiledStatement&);
    bool append_parameter(const CompiledStatement&);
    void settle_last_string();
    [[noreturn]] void stack_overflow();
    void find_stack_floor();
    EvalStacks& acquire_stacks();

    RuntimeState& m_state;
    InterpreterOptions m_options;
    size_t m_statement_position = 0;
    // One set of evaluation stacks per nesting level, kept so that their strings
    // keep their capacity and evaluation allocates nothing per token.
    std::vector<std::unique_ptr<EvalStacks>> m_stack_pool;
    size_t m_eval_depth = 0;
    CompiledExpressions m_compiled;
    CompiledStatements m_statements;
    const char* m_stack_floor = nullptr;
    // See settle_pending_last_string: the string that holds LastString, as its
    // store and index (the store may grow meanwhile, which moves its strings).
    const std::vector<std::string>* m_last_string_store = nullptr;
    size_t m_last_string_index = 0;
    ArgumentText* m_argument_texts = nullptr; // innermost first, see hold_argument_texts
    bool m_watched = false; // a trace or a statement budget is set
    uint64_t m_statements_run = 0;

    friend class EvalDepthGuard;
    friend class ArgumentText;
};

// Copies a pending LastString on every way out of a run, errors included: the
// caller, an event route or a callback guard may read it.
class Interpreter::SettleOnExit {
public:
    explicit SettleOnExit(Interpreter& interpreter) : m_interpreter(interpreter) {}
    BASALT_HOT_INLINE ~SettleOnExit()
    {
        try {
            m_interpreter.settle_pending_last_string();
        } catch (...) {
            // Out of memory while unwinding: LastString keeps its older value.
        }
#if defined(__SANITIZE_ADDRESS__)
        clean_unwound_stack();
#endif
    }

private:
    Interpreter& m_interpreter;
};

inline void Interpreter::enter_level()
{
    // The statements may change variables that a built-in function is reading.
    hold_argument_texts();
    check_stack();
    m_state.provision_frames();
}

inline double Interpreter::call_function_linked(const CompiledOperation& call, const CompiledStatement*& first)
{
    const uint32_t entry = call.offset;
    const auto resume = static_cast<uint32_t>(call.value);
    if (!m_state.saved_string.empty()) [[unlikely]]
        return call_function_keeping_string(entry, resume);
    const double saved_number = m_state.saved_number;
    const CompiledStatement* body = first;
    if (!body) [[unlikely]]
        body = link(first, entry + 4);
    enter_compiled_body(entry + 4, resume, body);
    if (!m_state.saved_string.empty()) [[unlikely]]
        m_state.saved_string.clear();
    const double result = m_state.saved_number;
    m_state.saved_number = saved_number;
    return result;
}

inline void Interpreter::run_body(const CompiledStatement& first)
{
    if (!m_stack_floor) [[unlikely]]
        find_stack_floor();
    SettleOnExit settle(*this);
    enter_level();
    const AfterCompiled after = run_compiled_statements(first);
    if (after != AfterCompiled::EndRun) [[unlikely]]
        run_after_first(after);
}

}
