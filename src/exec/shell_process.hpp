// Running command lines: every program the runtime starts is `/bin/sh -c`
// with the command line, standard handles shared with the runtime (or a pipe
// as standard input), SIGPIPE back at its default, and no other descriptor of
// ours. The command line ends at its first zero byte, as a zero-terminated
// string would.
#pragma once

#include <string_view>
#include <sys/types.h>

namespace basalt {

// Starts the command; its standard input is `stdin_fd` when that is not -1.
// Gives the process id, or -1 when the shell could not be started.
pid_t start_shell(std::string_view command, int stdin_fd = -1);

// Waits for a process started by start_shell to end and reaps it; gives its
// wait status, or -1.
int wait_for_process(pid_t);

// Starts the command and goes on. The shell that runs it is the child of a
// short-lived shell which is reaped at once, so nothing is left for this
// process to reap. Gives false when the shell could not be started.
bool start_shell_detached(std::string_view command);

}
