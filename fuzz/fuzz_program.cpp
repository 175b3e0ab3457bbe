// Fuzzes loading and running programs: whatever the bytes, the runtime ends
// with a result, a run-time error or a payload error, never a crash or an
// access outside its stores (the sanitizers watch that).
#include "exec/interpreter.hpp"
#include "loader/payload.hpp"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Programs print; keep the fuzzer's output readable.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    basalt::RuntimeState state;
    state.store_limit = 1 << 22; // programs may ask for gigabytes of arrays
    state.sandboxed = true;     // nor may they run commands or delete files
    state.console_devices = basalt::ConsoleDevices::Detached; // no terminal, no keys from stdin
    basalt::InterpreterOptions options;
    options.statement_budget = 20000;
    try {
        const size_t main_start = basalt::load_payload(state, std::vector<uint8_t>(data, data + size));
        basalt::Interpreter interpreter(state, options);
        state.code.seek(main_start);
        interpreter.run();
    } catch (const std::exception&) {
    } catch (const basalt::ProgramExit&) {
    }
    return 0;
}
