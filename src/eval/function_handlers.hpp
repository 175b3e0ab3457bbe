// The handlers behind the function table, grouped by family in their own files.
#pragma once

#include "exec/interpreter.hpp"

namespace basalt {

// Strings and text conversion.
void fn_str_to_num(Interpreter&, EvalStacks&);
void fn_num_to_str(Interpreter&, EvalStacks&);
void fn_length(Interpreter&, EvalStacks&);

// The process environment.
void fn_arg_count(Interpreter&, EvalStacks&);
void fn_arg_str(Interpreter&, EvalStacks&);

// Dialogs.
void fn_message_box(Interpreter&, EvalStacks&);
void fn_message_dialog(Interpreter&, EvalStacks&);

// Processor I/O ports.
void fn_port_in_word(Interpreter&, EvalStacks&);
void fn_port_in_byte(Interpreter&, EvalStacks&);

// Memory.
void fn_var_address(Interpreter&, EvalStacks&);

}
