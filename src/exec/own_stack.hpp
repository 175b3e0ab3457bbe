// A stack of its own for the interpreter, on the calling thread. Deep
// recursion in a program needs far more stack than a process starts with;
// switching the calling thread onto a large mapping gives it that stack
// without a second thread (no thread start, no hand-off, no malloc arena of
// its own), and signals keep going to the one thread that runs the program.
#pragma once

#include <cstddef>

namespace basalt {

// Runs entry(argument) on a fresh stack of `size` bytes (below it an
// inaccessible guard) and returns when it returns; the mapping is released
// afterwards. Exceptions must not leave `entry`. Returns false, without
// calling it, when no such stack could be made here (no mapping, or a
// processor this switch is not written for): the caller then needs another
// way.
bool run_on_own_stack(size_t size, void (*entry)(void*), void* argument);

// The stack that run_on_own_stack gave the calling thread; `low` is nullptr
// when the thread runs on its usual stack.
struct StackRange {
    const char* low = nullptr;
    size_t size = 0;
};
StackRange own_stack();

}
