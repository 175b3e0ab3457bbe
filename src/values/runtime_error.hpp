// The three ways a program run can stop early, as C++ exceptions: a run-time
// error of the program, a payload that is not a valid program, and an explicit
// end of the process requested by the program.
#pragma once

#include <stdexcept>
#include <string>

namespace basalt {

// A failing statement: abandoned, and the error travels to the main code (exit
// code 1), an event route or a callback guard. The message says what went wrong;
// the executor knows where.
class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error that ends the program wherever it happens, even inside an event
// handler or a native callback whose guards discard ordinary run-time errors:
// a crash inside a native function leaves nothing sound to go on with.
class FatalError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// The program image itself is malformed: a truncated chunk, a read or a jump
// outside the payload. Reported like a run-time error but with exit code 2,
// because the file, not the program's logic, is at fault.
class PayloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program ends the process at once with this exit code; thrown so that every
// scope on the way out releases what it holds.
struct ProgramExit {
    int code;
};

}
