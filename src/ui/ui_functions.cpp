/*
 * Connects interpreter statements and built-in functions to the windowing layer. Message
 * processing and the mouse reads use only subsystems already started, so they never start one; the
 * screen and cursor reads go through backend(), which starts the backend on its first call.
 */
#include "ui/ui_functions.hpp"

#include "events/event_state.hpp"
#include "exec/interpreter.hpp"
#include "ui/ui_state.hpp"

namespace basalt::ui {

bool process_pending_messages(Interpreter& interpreter)
{
    UiState* ui = interpreter.state().subsystem_if_started<UiState>();
    // Without a started UiState or a backend, no messages are pending, so this returns at once and
    // loads nothing.
    if (!ui || !ui->backend())
        return false;
    ui->backend()->process_messages();
    // Turns an exit that a handler requested during dispatch into a ProgramExit thrown here, after
    // the messages have been processed; every path returns false.
    ui->raise_pending_exit();
    return false;
}

// The mouse position that the last mouse event left; 0 before any.
void function_mouse_x(Interpreter& interpreter, EvalStacks& stacks)
{
    const EventState* events = interpreter.state().subsystem_if_started<EventState>();
    // Uses subsystem_if_started so that reading the mouse never creates the event subsystem.
    stacks.push_number(events ? events->last_mouse_x : 0);
}

void function_mouse_y(Interpreter& interpreter, EvalStacks& stacks)
{
    const EventState* events = interpreter.state().subsystem_if_started<EventState>();
    stacks.push_number(events ? events->last_mouse_y : 0);
}

void function_screen_width(Interpreter& interpreter, EvalStacks& stacks)
{
    // backend() loads the module and creates the backend if no window exists yet, so this read can
    // be the call that starts windowing.
    stacks.push_number(backend(interpreter).screen_width());
}

void function_screen_height(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(backend(interpreter).screen_height());
}

void function_cursor_x(Interpreter& interpreter, EvalStacks& stacks) { stacks.push_number(backend(interpreter).cursor_x()); }

void function_cursor_y(Interpreter& interpreter, EvalStacks& stacks) { stacks.push_number(backend(interpreter).cursor_y()); }

}
