// The one way into a handler of the program from outside the statement loop:
// window events, the window-procedure hook and native callbacks all pass their
// arguments in the slots of the next call level, enter the level, run the
// executor at the handler and put the code position back afterwards.
#pragma once

#include "exec/interpreter.hpp"

#include <cstdint>
#include <string_view>

namespace basalt {

// Argument i of the handler about to be entered (level CallDepth + 1). Numbers
// pass through LastNumber on their way, as every value handed to a handler does.
void set_handler_number(RuntimeState&, unsigned i, double value);
void set_handler_string(RuntimeState&, unsigned i, std::string_view value);
// An object reference: the object's kind code and its index in its table.
void set_handler_object(RuntimeState&, unsigned i, uint8_t kind, uint16_t index);

// Enters the handler whose code chunk starts at `handler_position` (its length
// field): the current position goes on the ReturnStack, the next call level is
// entered, the executor runs from the handler's code, and the position is put
// back when the handler's body ends. LastNumber, LastString and the saved
// function result are shared with the interrupted code, not saved.
void enter_handler(Interpreter&, uint32_t handler_position);

// Runs `body` (which enters handlers) so that a run-time error raised inside is
// discarded: the code position, the call depth and the ReturnStack are put back
// as they were before, so the interrupted code goes on undisturbed. The end of
// the program (the end statement, a crash in a native call) is not an error
// and passes through. Returns false when an error was discarded.
template <typename Body>
bool run_guarded(Interpreter& interpreter, Body&& body);

// The interpreter that foreign code calls back into: set for the time of every
// native call and every message dispatch (one thread, so one pointer).
Interpreter* active_interpreter();

class ActiveInterpreterScope {
public:
    explicit ActiveInterpreterScope(Interpreter&);
    ~ActiveInterpreterScope();
    ActiveInterpreterScope(const ActiveInterpreterScope&) = delete;
    ActiveInterpreterScope& operator=(const ActiveInterpreterScope&) = delete;

private:
    Interpreter* m_previous;
};

namespace detail {

struct EntryPoint {
    size_t position;
    int32_t call_depth;
    size_t return_stack_size;
};
EntryPoint entry_point(Interpreter&);
void restore_entry_point(Interpreter&, const EntryPoint&);
bool is_discarded_error(); // called inside a catch: whether the exception is an error to drop

}

template <typename Body>
bool run_guarded(Interpreter& interpreter, Body&& body)
{
    const detail::EntryPoint before = detail::entry_point(interpreter);
    try {
        body();
        return true;
    } catch (...) {
        if (!detail::is_discarded_error())
            throw;
    }
    detail::restore_entry_point(interpreter, before);
    return false;
}

}
