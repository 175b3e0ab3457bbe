// The console's statements (sub-opcodes of the statement group) and built-in
// functions, behind their rows in the executor's and evaluator's tables. Each
// reads its own operands from the code.
#pragma once

namespace basalt {

class Interpreter;
struct EvalStacks;

bool console_color(Interpreter&);
bool console_locate(Interpreter&);
bool console_cls(Interpreter&);
bool console_title(Interpreter&);
bool console_page_copy(Interpreter&);
bool console_poke(Interpreter&);
bool console_print_page(Interpreter&);
bool console_poke_page(Interpreter&);
bool console_key_mode(Interpreter&);

void fn_key_input(Interpreter&, EvalStacks&);
void fn_cursor_column(Interpreter&, EvalStacks&);
void fn_cursor_row(Interpreter&, EvalStacks&);
void fn_screen_peek(Interpreter&, EvalStacks&);
void fn_console_in_handle(Interpreter&, EvalStacks&);
void fn_page_peek(Interpreter&, EvalStacks&);
void fn_console_out_handle(Interpreter&, EvalStacks&);
void fn_screen_cell(Interpreter&, EvalStacks&);

}
