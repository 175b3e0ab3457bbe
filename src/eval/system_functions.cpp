// Built-in functions over the program and its environment: the command line,
// the clock, environment variables, result pairs, started processes, standard
// input and the facts about the console.
#include "console/console.hpp"
#include "eval/function_handlers.hpp"
#include "exec/shell_process.hpp"
#include "values/number_format.hpp"
#include "values/numeric.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace basalt {

namespace {

std::tm local_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

void push_result_pair(RuntimeState& state, EvalStacks& stacks, double number, const std::string& text)
{
    if (state.return_kind2 == String)
        stacks.push_string(text);
    else
        stacks.push_number(number);
}

}

void fn_arg_count(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(static_cast<double>(interpreter.state().command_line_args.size()) - 1);
}

void fn_arg_str(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t n = trunc32(interpreter.evaluate_number());
    const auto& args = interpreter.state().command_line_args;
    stacks.push_string(n >= 0 && static_cast<size_t>(n) < args.size() ? std::string_view(args[static_cast<size_t>(n)])
                                                                        : std::string_view());
}

void fn_timer(Interpreter&, EvalStacks& stacks)
{
    // The tick count: milliseconds since boot in 32 bits, read as signed.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    stacks.push_number(static_cast<int32_t>(static_cast<uint32_t>(ms)) * 0.001);
}

void fn_date_str(Interpreter&, EvalStacks& stacks)
{
    const std::tm t = local_now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    stacks.push_string(text);
}

void fn_time_str(Interpreter&, EvalStacks& stacks)
{
    const std::tm t = local_now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    stacks.push_string(text);
}

void fn_result_pair2(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    push_result_pair(state, stacks, state.return_number2, state.return_string2);
}

void fn_result_pair3(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    push_result_pair(state, stacks, state.return_number3, state.return_string3);
}

void fn_env_str(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last();
    const std::string& name = interpreter.state().last_string;
    const char* value = name.find('\0') == std::string::npos ? std::getenv(name.c_str()) : nullptr;
    stacks.push_string(value ? std::string_view(value) : std::string_view());
}

void fn_start_process(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last();
    const std::string command = interpreter.state().last_string;
    // The show mode has no meaning for a process without a window of ours.
    round32(interpreter.evaluate_number());
    console_flush(interpreter.state());
    const pid_t pid = start_shell(command);
    if (pid < 0) {
        stacks.push_number(0);
        return;
    }
    // The program does not wait for it; a thread of its own collects its end
    // so that no zombie is left behind.
    std::thread([pid] { wait_for_process(pid); }).detach();
    stacks.push_number(pid);
}

void fn_input_line(Interpreter& interpreter, EvalStacks& stacks)
{
    // One byte at a time, so that nothing past the line is taken from the
    // input that later reads (ReadStdIn, another process) should see. A
    // terminal that the console holds edits and echoes the line meanwhile.
    RuntimeState& state = interpreter.state();
    console_begin_input(state);
    std::string line;
    for (;;) {
        char c;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            console_end_input(state, line);
            throw RuntimeError(std::string("I/O error reading standard input: ") + std::strerror(errno));
        }
        if (got == 0 || c == '\n')
            break;
        line += c;
    }
    console_end_input(state, line + "\r\n");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (stacks.number_place) {
        try {
            *stacks.number_place = scan_number(line, interpreter.state().decimal_separator);
        } catch (const RuntimeError&) {
            // Not a number: the number place keeps its value.
        }
    }
    stacks.push_string_slot() = std::move(line);
}

void fn_read_std_in(Interpreter& interpreter, EvalStacks& stacks)
{
    constexpr int32_t kMost = 32768;
    const int32_t n = std::min(round32(interpreter.evaluate_number()), kMost);
    std::string& out = stacks.push_string_slot();
    out.clear();
    if (n <= 0)
        return;
    out.resize(static_cast<size_t>(n));
    ssize_t got;
    RuntimeState& state = interpreter.state();
    console_begin_input(state);
    do
        got = ::read(STDIN_FILENO, out.data(), static_cast<size_t>(n));
    while (got < 0 && errno == EINTR);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    console_end_input(state, out);
}

void fn_is_console_program(Interpreter& interpreter, EvalStacks& stacks)
{
    stacks.push_number(interpreter.state().mode == ProgramMode::Console ? 1 : 0);
}

void fn_console_columns(Interpreter&, EvalStacks& stacks) { stacks.push_number(80); }
void fn_console_rows(Interpreter&, EvalStacks& stacks) { stacks.push_number(25); }

}
