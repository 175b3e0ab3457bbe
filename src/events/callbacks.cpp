/*
 * Bridges native callbacks into the program. fn_callback_address appends a handler position to the
 * EventState list for an argument count and returns the address of the fixed entry function for
 * that count. When foreign code later calls that entry, run_callbacks finds the active
 * interpreter, turns each word argument into a number and runs the registered handlers one by one,
 * each under run_guarded. The word returned to foreign code is saved_number after the last
 * handler, converted by number_to_word.
 */
#include "events/callbacks.hpp"

#include "events/event_state.hpp"
#include "events/handler_entry.hpp"
#include "values/numeric.hpp"

#include <cmath>

namespace basalt {

namespace {

int64_t run_callbacks(unsigned count, const intptr_t* arguments)
{
    Interpreter* interpreter = active_interpreter();
    // Foreign code that calls an entry outside any call of the program (a
    // thread of its own, or after the program ended) finds nobody to run.
    if (!interpreter)
        return 0;
    RuntimeState& state = interpreter->state();
    const std::vector<uint32_t>& handlers = state.subsystem<EventState>().callback_lists[count];
    // Handlers registered while the entry runs wait for the next call.
    const size_t registered = handlers.size();
    // Indexing by h rather than through iterators keeps the loop valid if a handler appends to
    // this same list and the vector grows.
    for (size_t h = 0; h < registered; ++h) {
        const uint32_t position = handlers[h];
        // An error raised inside one handler is discarded by run_guarded, and the next handler
        // still runs.
        run_guarded(*interpreter, [&] {
            // The arguments are written again before every handler, so each handler starts from
            // the foreign values whatever the previous one left in the slots.
            for (unsigned i = 0; i < count; ++i)
                set_handler_number(state, i, word_to_number(static_cast<uint64_t>(arguments[i])));
            enter_handler(*interpreter, position);
        });
    }
    // With no handlers registered, this returns whatever saved_number already held from earlier
    // code.
    return number_to_word(state.saved_number);
}

intptr_t entry0() { return run_callbacks(0, nullptr); }
intptr_t entry1(intptr_t a0)
{
    const intptr_t a[] = {a0};
    return run_callbacks(1, a);
}
intptr_t entry2(intptr_t a0, intptr_t a1)
{
    const intptr_t a[] = {a0, a1};
    return run_callbacks(2, a);
}
intptr_t entry3(intptr_t a0, intptr_t a1, intptr_t a2)
{
    const intptr_t a[] = {a0, a1, a2};
    return run_callbacks(3, a);
}
intptr_t entry4(intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3)
{
    const intptr_t a[] = {a0, a1, a2, a3};
    return run_callbacks(4, a);
}
intptr_t entry5(intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4)
{
    const intptr_t a[] = {a0, a1, a2, a3, a4};
    return run_callbacks(5, a);
}
intptr_t entry6(intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5)
{
    const intptr_t a[] = {a0, a1, a2, a3, a4, a5};
    return run_callbacks(6, a);
}

}

void* callback_entry_address(unsigned argument_count)
{
    static void* const entries[kCallbackEntries] = {
        reinterpret_cast<void*>(entry0), reinterpret_cast<void*>(entry1), reinterpret_cast<void*>(entry2),
        reinterpret_cast<void*>(entry3), reinterpret_cast<void*>(entry4), reinterpret_cast<void*>(entry5),
        reinterpret_cast<void*>(entry6),
    };
    // A count of 7 or more has no entry and yields nullptr.
    return argument_count < kCallbackEntries ? entries[argument_count] : nullptr;
}

double word_to_number(uint64_t word)
{
    // Example: word 0xFFFFFFFE has high half 0 and reads as -2; 0xFFFFFFFFFFFFFFFE has high half
    // all ones and also reads as -2; 0x100000000 has high half 1 and stays 4294967296.
    const uint64_t high = word >> 32;
    if (high == 0 || high == 0xFFFFFFFF)
        return static_cast<int32_t>(static_cast<uint32_t>(word));
    return static_cast<double>(static_cast<int64_t>(word));
}

int64_t number_to_word(double value)
{
    if (value > -2147483649.0 && value < 2147483648.0)
        return trunc32(value);
    // NaN fails the < test, so NaN and any magnitude of 9.2e18 or more (near the int64 limit)
    // return 0 instead of reaching an overflowing cast.
    if (!(std::fabs(value) < 9.2e18))
        return 0;
    return static_cast<int64_t>(value);
}

void fn_callback_address(Interpreter& interpreter, EvalStacks& stacks)
{
    CodeStream& code = interpreter.code();
    // Code layout: a u32 handler position, then a u8 entry index.
    const uint32_t position = code.read_u32();
    const uint8_t entry = code.read_u8();
    // An entry of 7 or more registers nothing and hands the program 0.
    if (entry >= kCallbackEntries) {
        stacks.push_number(0);
        return;
    }
    // Registration only appends, so asking twice for the same handler makes it run twice on every
    // call of that entry.
    interpreter.state().subsystem<EventState>().callback_lists[entry].push_back(position);
    stacks.push_number(static_cast<double>(reinterpret_cast<uintptr_t>(callback_entry_address(entry))));
}

}
