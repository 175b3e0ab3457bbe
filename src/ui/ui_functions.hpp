// What the statement executor and the evaluator call in the windowing layer:
// message processing (statement sub-opcode 38) and the built-in functions of
// the mouse, the screen and the pointer.
#pragma once

namespace basalt {

class Interpreter;
struct EvalStacks;

namespace ui {

// Processes all pending window messages (and paints); nothing when the
// program has no window yet.
bool process_pending_messages(Interpreter&);

void function_mouse_x(Interpreter&, EvalStacks&);
void function_mouse_y(Interpreter&, EvalStacks&);
void function_screen_width(Interpreter&, EvalStacks&);
void function_screen_height(Interpreter&, EvalStacks&);
void function_cursor_x(Interpreter&, EvalStacks&);
void function_cursor_y(Interpreter&, EvalStacks&);

}
}
