// The library calls of the byte code: the call statement (19), the function
// statement (20) and the call in expressions (token 17), the statement that
// forgets a library (70) and the LibraryHandle function. This header is all
// that the executor and the evaluator see of the native layer.
#pragma once

#include "exec/interpreter.hpp"

namespace basalt {

bool library_call_statement(Interpreter&);
bool library_function_statement(Interpreter&);
bool forget_library_statement(Interpreter&);
void token_library_function(Interpreter&, EvalStacks&);
void fn_library_handle(Interpreter&, EvalStacks&);

}
