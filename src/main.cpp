// The command line. A runtime that carries a payload runs it and gives every
// argument to the program; the plain runtime is the tool: run, bind, asm,
// disasm.
#include "console/console.hpp"
#include "exec/interpreter.hpp"
#include "exec/own_stack.hpp"
#include "loader/file_access.hpp"
#include "loader/payload.hpp"
#include "tools/assembler.hpp"
#include "tools/disassembler.hpp"
#include "ui/ui_backend.hpp"

#include <pthread.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace basalt {
namespace {

// These are the statuses the runtime itself returns. A ProgramExit returns the program's own code
// instead.
constexpr int kExitRuntimeError = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Basalt " BASALT_VERSION " - runs compiled programs of a BASIC-family language\n"
    "\n"
    "Usage:\n"
    "  basalt run [OPTIONS] FILE [ARGS...]  run the program at the end of FILE (a payload file,\n"
    "                                       a bound executable or a Windows .exe carrying one)\n"
    "  basalt FILE [ARGS...]                short for run\n"
    "  basalt bind FILE -o OUT [--windowed|--console]\n"
    "                                       write a standalone executable running FILE's program\n"
    "  basalt asm SOURCE -o FILE            assemble a source file into a payload file\n"
    "  basalt disasm FILE                   list the program of FILE in the assembler language\n"
    "  basalt --help | --version\n"
    "\n"
    "Options of run (each mirrors a setting):\n"
    "  --trace              print every executed statement on stderr\n"
    "  --console            run as a console program (the default)\n"
    "  --windowed           run as a windowed program\n"
    "  --keys KEYS          sets BASALT_KEYS\n"
    "  --screen-dump FILE   sets BASALT_SCREEN_DUMP\n"
    "\n"
    "Settings (environment variables; a bound program owns its arguments):\n"
    "  BASALT_TRACE=1       print every executed statement (position and listing) on stderr\n"
    "  BASALT_KEYS=KEYS     console keys typed before the keyboard's: text and {Enter} {Esc} {Tab}\n"
    "                       {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del}\n"
    "                       {F1}..{F12} {Ctrl+C} {Alt+X} {Shift} {wait MS} {{} {}}\n"
    "  BASALT_SCREEN_DUMP=FILE  write the final console screen to FILE at the end (text as\n"
    "                       UTF-8 lines, an empty line, then the attributes in hexadecimal)\n"
    "  BASALT_DIALOG_ANSWERS=LIST\n"
    "                       answers of dialogs shown without a display, one per dialog:\n"
    "                       button names (ok, cancel, yes, no, ...) or result numbers,\n"
    "                       comma-separated; default: the first button\n"
    "  BASALT_WINDOWS_DIR=DIR\n"
    "                       the folder that GetWindowsDirectoryA gives programs calling the\n"
    "                       Windows API (default: ~/.local/share/basalt/windows)\n"
    "  BASALT_PRINTER=DEST  where printed text goes: a file (appended to) or |COMMAND\n"
    "                       (piped to the command); default: |lp when lp is installed\n"
    "  BASALT_AUDIO_CAPTURE=FILE.wav\n"
    "                       write every sound the program plays to FILE.wav instead of a device\n"
    "  BASALT_AUDIO_DEVICE=NAME\n"
    "                       the audio output device (default: the system's default device);\n"
    "                       SDL_AUDIODRIVER chooses the sound system\n"
    "  BASALT_WINDOW_DUMP=DIR\n"
    "                       save a PNG of every visible form (DIR/formN.png) whenever\n"
    "                       messages are processed and at the end of the program\n"
    "  BASALT_MODAL_CLOSE=MS[,RESULT]\n"
    "                       close modal forms and message boxes after MS milliseconds\n"
    "                       with the modal result RESULT (default 2, cancel)\n"
    "  BASALT_UI_MODULE=FILE\n"
    "                       the windowing module to load (default: libbasalt_ui.so beside\n"
    "                       the runtime or where the build put it)\n"
    "  BASALT_AUDIO_MODULE=FILE\n"
    "                       the sound module to load on the first sound (default:\n"
    "                       libbasalt_audio.so beside the runtime or where the build put it)\n"
    "\n"
    "Exit codes: 0 normal end, 1 run-time error, 2 wrong usage or not a valid program.\n";

// When mode is empty, the mode recorded in the program file decides, through the value_or calls
// below.
struct RunSettings {
    bool trace = false;
    std::optional<ProgramMode> mode;
};

// Any nonempty value other than exactly "0" enables the setting, so "00" and "yes" both count. An
// unset or empty value disables it.
bool setting_enabled(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

// Bind reads this file, and a bound run reports its path as argument 0.
std::string own_executable()
{
    std::string path = link_target("/proc/self/exe");
    if (path.empty())
        throw PayloadError(std::string("cannot find the runtime's own file: ") + std::strerror(errno));
    return path;
}

// Any failure of the listing becomes a fixed placeholder, so the trace and the error reports never
// throw from here.
std::string describe(const CodeStream& code, size_t position)
{
    try {
        return describe_statement(code.bytes(), position);
    } catch (const std::exception&) {
        return "(statement cannot be listed)";
    }
}

// Runs the interpreter on a stack large enough for deeply recursive programs
// (about a million call levels). Every level keeps a frame until shut-down,
// so a recursion without end must meet the stack overflow check before it has
// taken gigabytes of memory; sanitizer builds use larger native frames and get
// a larger stack, and so do unoptimised builds. The stack is switched to on
// this thread; where that cannot be done, a thread of its own gets the stack.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr size_t kInterpreterStackSize = size_t(768) << 20;
#else
constexpr size_t kInterpreterStackSize = size_t(256) << 20;
#endif
// Calls body once on the large stack and rethrows any exception it threw on the caller's side.
// When neither the stack switch nor a new thread is possible, body runs on the current stack.
template <typename Body>
void run_with_large_stack(Body body)
{
    // Carries the body and the captured exception across a C-style entry point that takes a single
    // void pointer and must not let an exception escape.
    struct Job {
        Body* body;
        std::exception_ptr error;
        static void run(void* argument)
        {
            auto* job = static_cast<Job*>(argument);
            try {
                (*job->body)();
            } catch (...) {
                job->error = std::current_exception();
            }
        }
    } job{&body, nullptr};
    // On a false return the body runs on a thread with the same stack size. job lives in this
    // frame, which stays alive until pthread_join returns.
    if (!run_on_own_stack(kInterpreterStackSize, Job::run, &job)) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kInterpreterStackSize);
        pthread_t thread;
        auto entry = [](void* argument) -> void* {
            Job::run(argument);
            return nullptr;
        };
        // When no thread can be created, the body runs directly, and its exceptions propagate
        // normally rather than through job.error.
        if (pthread_create(&thread, &attributes, entry, &job) != 0) {
            pthread_attr_destroy(&attributes);
            body();
            return;
        }
        pthread_attr_destroy(&attributes);
        pthread_join(thread, nullptr);
    }
    if (job.error)
        std::rethrow_exception(job.error);
}

// A run-time error that ends a windowed program is also shown in a message
// box when there is a display to show it on.
void show_error_window(const ProgramFile& program, const RunSettings& settings, const std::string& path,
                       const std::string& message)
{
    if (settings.mode.value_or(program.mode) != ProgramMode::Windowed || !ui::display_available())
        return;
    try {
        ui::create_backend()->show_error(path.substr(path.rfind('/') + 1), message);
    } catch (const std::exception&) {
        // Without the windowing layer the message on stderr has to do.
    }
}

// The state of the run, in static storage: that holds zeros until the first
// run, so the state's large tables that start as zero are not written, and a
// short program touches none of their pages. A later run in the same process
// (there is none now) would get a state that clears them.
class StaticRuntimeState {
public:
    // The first construction takes the zero-filled path because the static storage has never been
    // written. A later one constructs normally, which clears the descriptor table the previous run
    // filled.
    StaticRuntimeState()
        : m_state(s_used ? *new (s_storage) RuntimeState()
                         : *new (s_storage) RuntimeState(RuntimeState::ZeroFilledStorage{}))
    {
        s_used = true;
    }
    // The state was made with placement new, so it is destroyed explicitly; the static storage
    // itself is never freed.
    ~StaticRuntimeState() { m_state.~RuntimeState(); }
    StaticRuntimeState(const StaticRuntimeState&) = delete;
    StaticRuntimeState& operator=(const StaticRuntimeState&) = delete;
    RuntimeState& get() { return m_state; }

private:
    alignas(RuntimeState) static inline std::byte s_storage[sizeof(RuntimeState)];
    static inline bool s_used = false;
    RuntimeState& m_state;
};

// Runs the program on the calling thread. The windowing layer lives on this
// thread from its first use to the end of the state.
int run_program_here(ProgramFile program, const std::string& program_path, std::vector<std::string> arguments,
                     const RunSettings& settings)
{
    StaticRuntimeState static_state;
    RuntimeState& state = static_state.get();
    // A --windowed or --console flag overrides the mode taken from the marker or the PE header.
    state.mode = settings.mode.value_or(program.mode);
    state.trace = settings.trace;
    // The program sees its own path as argument 0, followed by the remaining words.
    state.command_line_args.push_back(program_path);
    for (auto& argument : arguments)
        state.command_line_args.push_back(std::move(argument));

    InterpreterOptions options;
    if (settings.trace)
        options.trace = describe;
    // Stays 0 unless the interpreter throws, so an error raised while loading is reported at
    // position 0.
    size_t position = 0;
    // Handles every error except PayloadError and ProgramExit. It restores the console, prints the
    // message and the failing statement's listing to stderr, may show a message box, and gives
    // status 1.
    auto report = [&](const std::string& message) {
        // The terminal comes back first, so that the message lands below the
        // program's screen.
        finish_console(state);
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n  at position %zu: %s\n", message.c_str(), position,
                     describe(state.code, position).c_str());
        show_error_window(program, settings, program_path, message);
        return kExitRuntimeError;
    };
    try {
        // A malformed image makes load_payload throw PayloadError, which becomes status 2 below
        // rather than a run-time error.
        const size_t main_start = load_payload(state, std::move(program.payload));
        Interpreter interpreter(state, options);
        // A main code of four bytes or fewer is not run.
        if (main_start + 4 < state.code.size()) {
            state.code.seek(main_start);
            try {
                interpreter.run();
            } catch (...) {
                // The position is taken before the exception leaves the try block, since the
                // interpreter is destroyed there.
                position = interpreter.statement_position();
                throw;
            }
        }
        finish_console(state);
        std::fflush(stdout);
        return 0;
    } catch (const ProgramExit& exit) {
        finish_console(state);
        std::fflush(stdout);
        return exit.code;
    } catch (const RuntimeError& error) {
        return report(error.what());
    } catch (const PayloadError& error) {
        // A bad payload exits with status 2 and a message naming the file, without any statement
        // listing.
        finish_console(state);
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s: not a valid program: %s\n", program_path.c_str(), error.what());
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        // bad_alloc is caught before std::exception so that the report reads "out of memory" and
        // not the library's text.
        return report("out of memory");
    } catch (const std::exception& error) {
        return report(error.what());
    }
}

// The lambda captures by reference, and run_with_large_stack returns only after the body has
// finished, so code is set by then.
int run_program(ProgramFile program, const std::string& program_path, std::vector<std::string> arguments,
                const RunSettings& settings)
{
    int code = 0;
    run_with_large_stack(
        [&] { code = run_program_here(std::move(program), program_path, std::move(arguments), settings); });
    return code;
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "basalt: %s\nTry 'basalt --help'.\n", message.c_str());
    return kExitUsage;
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(path);
    if (!bytes)
        throw PayloadError("cannot open '" + path + "'");
    return std::move(*bytes);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes, bool executable)
{
    if (!write_whole_file(path, bytes.data(), bytes.size()))
        throw PayloadError("cannot write '" + path + "'");
    if (executable)
        ::chmod(path.c_str(), 0755);
}

// Appends the length as four little-endian bytes, so 288 becomes 20 01 00 00.
void append_trailer(std::vector<uint8_t>& bytes, uint32_t length)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(length >> shift));
}

// Unlike read_program_file, this treats a trailer of 0 as an error, so run, bind and disasm all
// reject a file that carries no program.
ProgramFile require_program(const std::string& path)
{
    auto program = read_program_file(path);
    if (!program)
        throw PayloadError("'" + path + "' carries no program (its trailer is 0)");
    return std::move(*program);
}

// Options come before the file. They end at the first word not starting with --, or just after a
// bare --. Every word after the file goes to the program untouched.
int command_run(std::vector<std::string> args)
{
    RunSettings settings;
    settings.trace = setting_enabled("BASALT_TRACE");
    size_t i = 0;
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        if (args[i] == "--trace")
            settings.trace = true;
        else if (args[i] == "--windowed")
            settings.mode = ProgramMode::Windowed;
        else if (args[i] == "--console")
            settings.mode = ProgramMode::Console;
        else if ((args[i] == "--keys" || args[i] == "--screen-dump") && i + 1 < args.size()) {
            // The options set the settings they mirror.
            ::setenv(args[i] == "--keys" ? "BASALT_KEYS" : "BASALT_SCREEN_DUMP", args[i + 1].c_str(), 1);
            // Skips the value just consumed. Without a value, --keys and --screen-dump fall
            // through to the unknown-option error.
            ++i;
        }
        else if (args[i] == "--") {
            // After --, even a file name that begins with -- is taken as the program.
            ++i;
            break;
        } else
            return usage_error("unknown option '" + args[i] + "' for run");
    }
    if (i == args.size())
        return usage_error("run needs a program file");
    const std::string& path = args[i];
    ProgramFile program = require_program(path);
    return run_program(std::move(program), path, std::vector<std::string>(args.begin() + i + 1, args.end()), settings);
}

// Parses "INPUT -o OUTPUT" with optional flags; returns false on a usage error.
bool input_and_output(const std::vector<std::string>& args, std::string& input, std::string& output,
                      std::vector<std::string>& flags)
{
    // Words starting with -- go back to the caller as flags to check. A second bare word fails the
    // parse. A final -o with no word after it becomes the input if none was seen yet, and fails
    // otherwise.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else if (args[i].starts_with("--"))
            flags.push_back(args[i]);
        else if (input.empty())
            input = args[i];
        else
            return false;
    }
    return !input.empty() && !output.empty();
}

int command_asm(const std::vector<std::string>& args)
{
    std::string input, output;
    std::vector<std::string> flags;
    if (!input_and_output(args, input, output, flags) || !flags.empty())
        return usage_error("usage: basalt asm SOURCE -o FILE");
    const std::optional<std::vector<uint8_t>> source = read_whole_file(input);
    if (!source)
        return usage_error("cannot open '" + input + "'");
    try {
        std::vector<uint8_t> payload =
            assemble(std::string_view(reinterpret_cast<const char*>(source->data()), source->size()), parent_folder(input));
        // The trailer equals the whole payload size, so read_program_file finds the payload at
        // offset 0 and reads no marker.
        append_trailer(payload, static_cast<uint32_t>(payload.size()));
        write_file(output, payload, false);
    } catch (const AssemblyError& error) {
        std::fprintf(stderr, "%s:%s\n", input.c_str(), error.what());
        return kExitUsage;
    }
    return 0;
}

int command_bind(const std::vector<std::string>& args)
{
    std::string input, output;
    std::vector<std::string> flags;
    if (!input_and_output(args, input, output, flags))
        return usage_error("usage: basalt bind FILE -o OUT [--windowed|--console]");
    ProgramFile program = require_program(input);
    for (const auto& flag : flags) {
        if (flag == "--windowed")
            program.mode = ProgramMode::Windowed;
        else if (flag == "--console")
            program.mode = ProgramMode::Console;
        else
            return usage_error("unknown option '" + flag + "' for bind");
    }
    // The runtime without its own zero trailer, the mode marker, the payload
    // and its trailer.
    std::vector<uint8_t> bytes = read_file(own_executable());
    // bind is reached only through tool_main, which main calls only when the runtime's own trailer
    // is 0. These four bytes are therefore that zero trailer.
    bytes.resize(bytes.size() - 4);
    const char* marker = program.mode == ProgramMode::Windowed ? kModeMarkerWindowed : kModeMarkerConsole;
    // read_program_file looks for the marker in exactly the eight bytes before the payload.
    bytes.insert(bytes.end(), marker, marker + sizeof kModeMarkerConsole);
    bytes.insert(bytes.end(), program.payload.begin(), program.payload.end());
    append_trailer(bytes, static_cast<uint32_t>(program.payload.size()));
    write_file(output, bytes, true);
    return 0;
}

int command_disasm(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return usage_error("usage: basalt disasm FILE");
    ProgramFile program = require_program(args[0]);
    std::fputs(disassemble(program.payload).c_str(), stdout);
    return 0;
}

// A first word that is not a command and does not start with - is taken as a program file, so
// basalt FILE runs it.
int tool_main(std::vector<std::string> args)
{
    if (args.empty())
        return usage_error("no command given");
    const std::string command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        std::puts("basalt " BASALT_VERSION);
        return 0;
    }
    if (command == "run")
        return command_run(std::move(rest));
    if (command == "asm")
        return command_asm(rest);
    if (command == "disasm")
        return command_disasm(rest);
    if (command == "bind")
        return command_bind(rest);
    if (command.starts_with("-"))
        return usage_error("unknown option '" + command + "'");
    return command_run(std::move(args));
}

}
}

// A runtime that carries a program passes every argument to it, so words such as --help reach the
// program. Only a plain runtime parses commands.
int main(int argc, char** argv)
{
    using namespace basalt;
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The executable is opened through its link in /proc; its name is
        // looked up only when it carries a program (or to name it in an error).
        std::optional<ProgramFile> own_program;
        try {
            // A PayloadError here leads to one retry through the resolved path. Errors from that
            // retry reach the outer handlers.
            own_program = read_program_file("/proc/self/exe");
        } catch (const PayloadError&) {
            own_program = read_program_file(own_executable());
        }
        if (auto& program = own_program) {
            RunSettings settings;
            settings.trace = setting_enabled("BASALT_TRACE");
            // A bound program parses no flags: its mode comes from its marker, and tracing comes
            // only from BASALT_TRACE.
            return run_program(std::move(*program), own_executable(), std::move(args), settings);
        }
        return tool_main(std::move(args));
    } catch (const PayloadError& error) {
        std::fprintf(stderr, "basalt: %s\n", error.what());
        return kExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "basalt: %s\n", error.what());
        return kExitUsage;
    }
}
