#include "exec/own_stack.hpp"

#include <sys/mman.h>

// The address sanitizer's own macro (GCC) or feature test (clang).
#if defined(__SANITIZE_ADDRESS__)
#define BASALT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BASALT_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(BASALT_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif

#if defined(__x86_64__)
// call_on_stack(argument, entry, top) calls entry(argument) with the stack
// pointer at `top` and returns on the caller's stack. The frame pointer keeps
// the caller's stack pointer, and the unwind table says so, so that debuggers
// and the unwinder can walk from the new stack back into the caller's frames.
extern "C" void basalt_call_on_stack(void* argument, void (*entry)(void*), void* top);
asm(R"(
    .text
    .p2align 4
    .globl basalt_call_on_stack
    .hidden basalt_call_on_stack
    .type basalt_call_on_stack, @function
basalt_call_on_stack:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq %rdx, %rsp
    callq *%rsi
    movq %rbp, %rsp
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size basalt_call_on_stack, .-basalt_call_on_stack
)");
#define BASALT_HAS_STACK_SWITCH 1
#endif

namespace basalt {
namespace {

thread_local StackRange t_own_stack;

#if defined(BASALT_HAS_STACK_SWITCH)
struct Call {
    void (*entry)(void*);
    void* argument;
};

// The first frame on the new stack. The address sanitizer is told about each
// switch so that it checks the new stack as a stack, and it drops what it
// kept for this stack when the call leaves it for good.
#if defined(BASALT_ADDRESS_SANITIZER)
__attribute__((no_sanitize("address")))
#endif
void start_on_own_stack(void* argument)
{
    const Call* call = static_cast<const Call*>(argument);
#if defined(BASALT_ADDRESS_SANITIZER)
    const void* caller_bottom = nullptr;
    size_t caller_size = 0;
    __sanitizer_finish_switch_fiber(nullptr, &caller_bottom, &caller_size);
    call->entry(call->argument);
    __sanitizer_start_switch_fiber(nullptr, caller_bottom, caller_size);
#else
    call->entry(call->argument);
#endif
}
#endif

}

bool run_on_own_stack(size_t size, void (*entry)(void*), void* argument)
{
#if defined(BASALT_HAS_STACK_SWITCH)
    // An overflow past the checks of the interpreter (native code, a signal
    // handler) meets the guard and ends the process instead of writing into
    // whatever mapping lies below.
    constexpr size_t kGuard = size_t(64) << 10;
    void* mapping = ::mmap(nullptr, kGuard + size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    char* low = static_cast<char*>(mapping) + kGuard;
    if (::mprotect(mapping, kGuard, PROT_NONE) != 0) {
        ::munmap(mapping, kGuard + size);
        return false;
    }
    const StackRange outer = t_own_stack;
    t_own_stack = {low, size};
    Call call{entry, argument};
#if defined(BASALT_ADDRESS_SANITIZER)
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, low, size);
    basalt_call_on_stack(&call, start_on_own_stack, low + size);
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#else
    basalt_call_on_stack(&call, start_on_own_stack, low + size);
#endif
    t_own_stack = outer;
    ::munmap(mapping, kGuard + size);
    return true;
#else
    (void)size;
    (void)entry;
    (void)argument;
    return false;
#endif
}

StackRange own_stack() { return t_own_stack; }

}
