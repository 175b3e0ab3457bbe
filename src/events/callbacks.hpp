// The native callback entries: seven functions that foreign code can call with
// 0 to 6 word-sized arguments. Each runs every handler the program registered
// for its argument count, in registration order, and returns the result the
// last one set.
#pragma once

#include "exec/interpreter.hpp"

#include <cstdint>

namespace basalt {

// The address of the entry for `argument_count` arguments (0 to 6).
void* callback_entry_address(unsigned argument_count);

// A word received from foreign code as the number the program sees. Values
// that fit 32 bits (zero- or sign-extended, as a C int arrives in a 64-bit
// register) are read as signed 32-bit numbers; wider ones are addresses and
// keep all their bits.
double word_to_number(uint64_t word);
// The number a callback returns, as a word: Trunc to a signed 32-bit value, or
// to 64 bits for a number outside that range (an address).
int64_t number_to_word(double value);

// Built-in function CallbackAddress: raw u32 handler position and u8 entry.
void fn_callback_address(Interpreter&, EvalStacks&);

}
