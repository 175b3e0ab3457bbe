#include "native/foreign_call.hpp"

#include "values/runtime_error.hpp"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

namespace basalt {

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE};

// The jump back into the innermost guarded call on this thread.
thread_local sigjmp_buf* t_crash_target = nullptr;

void on_crash(int signal_number)
{
    if (sigjmp_buf* target = t_crash_target)
        siglongjmp(*target, signal_number);
    // Outside a guarded call: the runtime itself is at fault; die as usual.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A crash may come from a stack overflow in the foreign function, so the
// handler runs on a stack of its own: the thread's alternate signal stack if
// it has one (a sanitizer installs one and frees it itself), else ours.
void ensure_signal_stack()
{
    thread_local bool checked = false;
    if (checked)
        return;
    checked = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    constexpr size_t kSize = 64 * 1024;
    static thread_local std::unique_ptr<char[]> alternate;
    alternate = std::make_unique<char[]>(kSize);
    stack_t stack{};
    stack.ss_sp = alternate.get();
    stack.ss_size = kSize;
    sigaltstack(&stack, nullptr);
}

const char* signal_text(int signal_number)
{
    switch (signal_number) {
    case SIGSEGV: return "segmentation fault (invalid memory access)";
    case SIGBUS: return "bus error";
    case SIGFPE: return "arithmetic fault (such as an integer division by zero)";
    default: return "fault";
    }
}

// Installs the crash handlers for the time of one call and puts back what was
// there before (a sanitizer's handlers, or those of an enclosing call).
class CrashGuard {
public:
    explicit CrashGuard(sigjmp_buf* target) : m_previous_target(t_crash_target)
    {
        ensure_signal_stack();
        struct sigaction action {};
        action.sa_handler = on_crash;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kGuardedSignals); ++i)
            sigaction(kGuardedSignals[i], &action, &m_previous[i]);
        t_crash_target = target;
    }
    ~CrashGuard()
    {
        t_crash_target = m_previous_target;
        for (size_t i = 0; i < std::size(kGuardedSignals); ++i)
            sigaction(kGuardedSignals[i], &m_previous[i], nullptr);
    }
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

private:
    sigjmp_buf* m_previous_target;
    struct sigaction m_previous[std::size(kGuardedSignals)];
};

[[noreturn]] void report_crash(int signal_number, ForeignName name)
{
    throw FatalError("the native function " + std::string(name.function) + " of library " +
                     std::string(name.library) + " crashed: " + signal_text(signal_number));
}

// The call itself, in a function of its own so that nothing of the caller's
// lives across the jump back. The guard is in place before the jump target is
// set, and its destructor runs on both ways out.
[[gnu::noinline]] int guarded_call(ffi_cif* cif, void* function, void* result, void** values)
{
    sigjmp_buf target;
    CrashGuard guard(&target);
    const int signal_number = sigsetjmp(target, 1);
    if (signal_number != 0)
        return signal_number;
    ffi_call(cif, FFI_FN(function), result, values);
    return 0;
}

}

ForeignArguments::Slot& ForeignArguments::add(ffi_type* type)
{
    if (m_count == kMaxForeignArguments) [[unlikely]]
        throw RuntimeError("more than " + std::to_string(kMaxForeignArguments) + " arguments in a call of a library function");
    m_types[m_count] = type;
    m_values[m_count] = &m_slots[m_count];
    return m_slots[m_count++];
}

struct ForeignCall {
    static ForeignResult run(void* function, ForeignArguments& arguments, ResultRegister result_register,
                             ForeignName name)
    {
        ffi_cif cif;
        ffi_type* result_type = result_register == ResultRegister::Float ? &ffi_type_double : &ffi_type_sint64;
        if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, arguments.m_count, result_type, arguments.m_types.data()) != FFI_OK)
            [[unlikely]]
            throw RuntimeError("cannot prepare the call of " + std::string(name.function));
        // libffi widens integer results to a full register.
        union {
            ffi_arg word;
            double number;
        } result{};
        const int signal_number = guarded_call(&cif, function, &result, arguments.m_values.data());
        if (signal_number != 0)
            report_crash(signal_number, name);
        ForeignResult out;
        if (result_register == ResultRegister::Float)
            out.number = result.number;
        else
            out.word = static_cast<uint64_t>(result.word);
        return out;
    }
};

ForeignResult call_foreign(void* function, ForeignArguments& arguments, ResultRegister result_register,
                           ForeignName name)
{
    return ForeignCall::run(function, arguments, result_register, name);
}

}
