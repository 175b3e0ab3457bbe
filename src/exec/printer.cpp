// The printer document and the two printer statements.
#include "exec/printer.hpp"
#include "exec/shell_process.hpp"
#include "exec/statement_handlers.hpp"
#include "values/number_format.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace basalt {

namespace {

// Tries each PATH directory in order: "/a:/b" checks "/a/lp", then "/b/lp". An unset PATH falls
// back to "/usr/bin:/bin". An empty last entry, as in "/a:", is not tried.
bool command_installed(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string candidate(dirs.substr(0, colon));
        candidate += '/';
        candidate += name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            break;
        dirs.remove_prefix(colon + 1);
    }
    return false;
}

// An error of 0 adds no system message.
[[noreturn]] void raise_printer_error(const std::string& what, int error)
{
    throw RuntimeError("I/O error: " + what + (error ? std::string(": ") + std::strerror(error) : std::string()));
}

}

// An unset or empty BASALT_PRINTER means piping to lp, and fails when no lp is found on PATH. A
// leading '|' names a shell command that gets the pipe's read end. Any other value is a file.
void PrinterDocument::open()
{
    const char* setting = std::getenv("BASALT_PRINTER");
    std::string destination = setting ? setting : "";
    if (destination.empty()) {
        if (!command_installed("lp"))
            raise_printer_error("no printer: BASALT_PRINTER is not set and lp is not installed", 0);
        destination = "|lp";
    }
    if (destination.front() == '|') {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            raise_printer_error("cannot start the printer command '" + destination.substr(1) + "'", errno);
        // A command that ends early must make writes fail, not end the run.
        std::signal(SIGPIPE, SIG_IGN);
        const pid_t pid = start_shell(std::string_view(destination).substr(1), ends[0]);
        ::close(ends[0]);
        if (pid < 0) {
            ::close(ends[1]);
            raise_printer_error("cannot start the printer command '" + destination.substr(1) + "'", errno);
        }
        m_fd = ends[1];
        m_command = pid;
    } else {
        // A printer file is appended to, so successive documents add up in it.
        m_fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (m_fd < 0)
            raise_printer_error("cannot open the printer file '" + destination + "'", errno);
    }
    // Kept with its '|' for the messages; close strips it for a command.
    m_destination = destination;
}

void PrinterDocument::write(std::string_view text)
{
    // Loops over partial writes and retries on EINTR. Zero or an error raises.
    while (!text.empty()) {
        const ssize_t written = ::write(m_fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            raise_printer_error("cannot print to '" + m_destination + "'", errno);
        text.remove_prefix(static_cast<size_t>(written));
    }
}

void PrinterDocument::close()
{
    // fd and command are cleared before anything can throw. A failed close still leaves the
    // document closed, and a second close returns early.
    const int fd = m_fd;
    const pid_t command = m_command;
    m_fd = -1;
    m_command = -1;
    if (fd < 0)
        return;
    // For a command, a failed close is not reported. Its exit status decides instead.
    if (::close(fd) != 0 && command < 0)
        raise_printer_error("cannot finish the printer file '" + m_destination + "'", errno);
    if (command >= 0) {
        const int status = wait_for_process(command);
        // Any nonzero status fails. The exit code is added only for a normal exit.
        if (status != 0)
            raise_printer_error("the printer command '" + m_destination.substr(1) + "' failed" +
                                    (status > 0 && WIFEXITED(status)
                                         ? " with exit status " + std::to_string(WEXITSTATUS(status))
                                         : std::string()),
                                0);
    }
}

// A destructor must not throw, so a failure at close is printed on stderr instead.
PrinterDocument::~PrinterDocument()
{
    try {
        close();
    } catch (const RuntimeError& error) {
        std::fprintf(stderr, "basalt: %s\n", error.what());
    }
}

bool print_to_printer(Interpreter& interpreter)
{
    RuntimeState& state = interpreter.state();
    // A sandboxed run still evaluates the text and reads the line-end byte, so the code position
    // moves past the statement.
    if (state.sandboxed) {
        interpreter.evaluate_last();
        interpreter.code().read_u8();
        return false;
    }
    PrinterDocument& printer = state.subsystem<PrinterDocument>();
    // The document is opened lazily by the first print that needs it.
    if (!printer.is_open())
        printer.open();
    if (interpreter.evaluate_last() == String)
        printer.write(state.last_string);
    else
        printer.write(format_print(state.last_number, state.decimal_separator));
    // Byte 11 keeps the output on the line. Any other value ends it with CR LF.
    if (interpreter.code().read_u8() != 11)
        printer.write("\r\n");
    return false;
}

bool end_printing(Interpreter& interpreter)
{
    // Only a printer that has been started is closed, so this statement never creates one.
    if (PrinterDocument* printer = interpreter.state().subsystem_if_started<PrinterDocument>())
        printer->close();
    return false;
}

}
