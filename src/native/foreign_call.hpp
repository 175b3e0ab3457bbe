// One call of a foreign function through libffi, with the argument words the
// call site prepared, under a guard that turns a crash inside the function
// (SIGSEGV, SIGBUS, SIGFPE) into the end of the program with a clear message.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <ffi.h>

namespace basalt {

inline constexpr unsigned kMaxForeignArguments = 20;

class ForeignArguments {
public:
    // Integers and addresses travel in 64-bit slots, so that addresses survive.
    void add_word(int64_t value) { add(&ffi_type_sint64).word = value; }
    void add_pointer(const void* value) { add(&ffi_type_pointer).pointer = value; }
    void add_single(float value) { add(&ffi_type_float).single = value; }
    void add_double(double value) { add(&ffi_type_double).number = value; }
    unsigned count() const { return m_count; }

private:
    union Slot {
        int64_t word;
        const void* pointer;
        float single;
        double number;
    };
    Slot& add(ffi_type* type);

    std::array<ffi_type*, kMaxForeignArguments> m_types{};
    std::array<Slot, kMaxForeignArguments> m_slots{};
    std::array<void*, kMaxForeignArguments> m_values{};
    unsigned m_count = 0;

    friend struct ForeignCall;
};

enum class ResultRegister { Integer, Float };

struct ForeignResult {
    uint64_t word = 0;  // the integer result register, all 64 bits
    double number = 0;  // the floating-point result
};

// Which function is being called, for the message if it crashes.
struct ForeignName {
    std::string_view library;
    std::string_view function;
};

ForeignResult call_foreign(void* function, ForeignArguments&, ResultRegister, ForeignName);

}
