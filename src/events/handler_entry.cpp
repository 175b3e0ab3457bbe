/*
 * Implements the way into program handlers. The setters write arguments into the slots of the next
 * call level; enter_handler pushes a return position, enters that level, runs the executor from
 * the handler body and seeks back. entry_point and restore_entry_point take and put back the code
 * position, call depth and ReturnStack size around run_guarded. g_active, swapped by
 * ActiveInterpreterScope, is the interpreter that native callbacks find.
 */
#include "events/handler_entry.hpp"

#include "values/runtime_error.hpp"

namespace basalt {

namespace {

Interpreter* g_active = nullptr;

}

void set_handler_number(RuntimeState& state, unsigned i, double value)
{
    // The slot is filled from last_number, so last_number is left holding the argument afterwards.
    state.last_number = value;
    state.param_values[state.next_level_slot(i)] = state.last_number;
}

void set_handler_string(RuntimeState& state, unsigned i, std::string_view value)
{
    state.param_strings[state.next_level_slot(i)].assign(value);
}

void set_handler_object(RuntimeState& state, unsigned i, uint8_t kind, uint16_t index)
{
    state.param_kinds[state.next_level_slot(i)] = ParamRef{kind, index};
}

void enter_handler(Interpreter& interpreter, uint32_t handler_position)
{
    CodeStream& code = interpreter.code();
    RuntimeState& state = interpreter.state();
    const size_t resume = code.position();
    // The 4 bytes skipped are the chunk's length field. A length field that would run past the end
    // of the code throws before anything is pushed.
    if (static_cast<uint64_t>(handler_position) + 4 > code.size()) [[unlikely]]
        throw RuntimeError("handler at code address " + std::to_string(handler_position) + " outside the program");
    state.return_stack.push_back(static_cast<uint32_t>(resume));
    state.enter_call_level();
    code.seek(static_cast<size_t>(handler_position) + 4);
    interpreter.run();
    // A throw from run skips this seek; run_guarded's restore_entry_point puts the position back
    // in that case.
    code.seek(resume);
}

Interpreter* active_interpreter() { return g_active; }

// Keeping the previous pointer lets nested scopes hand the earlier interpreter back when they end.
ActiveInterpreterScope::ActiveInterpreterScope(Interpreter& interpreter) : m_previous(g_active)
{
    g_active = &interpreter;
}

ActiveInterpreterScope::~ActiveInterpreterScope() { g_active = m_previous; }

namespace detail {

EntryPoint entry_point(Interpreter& interpreter)
{
    const RuntimeState& state = interpreter.state();
    return {state.code.position(), state.call_depth, state.return_stack.size()};
}

void restore_entry_point(Interpreter& interpreter, const EntryPoint& point)
{
    RuntimeState& state = interpreter.state();
    state.code.seek(point.position);
    state.set_call_depth(point.call_depth);
    // This only shrinks the ReturnStack; one that is already shorter is left as it is.
    if (state.return_stack.size() > point.return_stack_size)
        state.return_stack.resize(point.return_stack_size);
}

bool is_discarded_error()
{
    // Rethrowing the current exception lets the catch clauses sort it, so this must only be called
    // from inside a catch handler.
    try {
        throw;
    } catch (const ProgramExit&) {
        return false;
    } catch (const FatalError&) {
        return false;
    } catch (const PayloadError&) {
        return false;
    } catch (...) {
        return true;
    }
}

}

}
