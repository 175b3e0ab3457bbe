// Statements that set what built-in functions read back: the random seed, the
// two result pairs, the DATA pointer and the decimal separator.
#include "eval/random_generator.hpp"
#include "eval/token_table.hpp"
#include "exec/statement_handlers.hpp"
#include "values/numeric.hpp"

#include <chrono>

namespace basalt {

// Seeds from the microsecond clock, XOR-folding the upper 32 bits into the lower so both halves of
// the tick count shape the 32-bit seed. When the byte after the statement is not the
// end-of-expression mark, the expression's value, converted by trunc32, replaces the clock seed.
bool randomize(Interpreter& interpreter)
{
    RandomState& random = interpreter.state().subsystem<RandomState>();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t ticks = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    random.seed = static_cast<uint32_t>(ticks ^ (ticks >> 32));
    if (interpreter.code().read_u8() != kEndOfExpression)
        random.seed = static_cast<uint32_t>(trunc32(interpreter.evaluate_number()));
    return false;
}

namespace {

// Evaluates the statement's expression and fills only the half of the pair that matches its kind:
// a string result leaves the stored number unchanged, and a number leaves the stored text
// unchanged.
void store_result_pair(Interpreter& interpreter, double& number, std::string& text)
{
    RuntimeState& state = interpreter.state();
    const uint8_t kind = interpreter.evaluate_last();
    state.return_kind2 = kind;
    if (kind == String)
        text = state.last_string;
    else
        number = state.last_number;
}

}

bool result_pair2(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    store_result_pair(interpreter, state.return_number2, state.return_string2);
    return false;
}

bool result_pair3(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    store_result_pair(interpreter, state.return_number3, state.return_string3);
    return false;
}

bool restore_data(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    // The operand is an offset from the start of the DATA items, not an absolute position.
    state.data_pointer = state.data_start + interpreter.code().read_u32();
    return false;
}

bool set_decimal_separator(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    if (interpreter.evaluate_last() == String) {
        // An empty text names no character; the separator stays as it is.
        if (!state.last_string.empty())
            state.decimal_separator = state.last_string[0];
    } else {
        // A number is taken as a character code, truncated: 65.9 gives 65.
        state.decimal_separator = static_cast<char>(trunc32(state.last_number));
    }
    return false;
}

}
