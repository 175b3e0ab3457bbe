// posix_spawn of /bin/sh -c.
#include "exec/shell_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace basalt {

namespace {

std::string up_to_zero(std::string_view text)
{
    const size_t zero = text.find('\0');
    return std::string(zero == std::string_view::npos ? text : text.substr(0, zero));
}

pid_t spawn(char* const argv[], int stdin_fd)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (stdin_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    // The runtime may ignore SIGPIPE (it writes to pipes and sockets); the
    // programs it starts get the usual behaviour back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}

pid_t start_shell(std::string_view command, int stdin_fd)
{
    std::string line = up_to_zero(command);
    char sh[] = "sh", dash_c[] = "-c";
    char* const argv[] = {sh, dash_c, line.data(), nullptr};
    return spawn(argv, stdin_fd);
}

int wait_for_process(pid_t pid)
{
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid)
            return status;
        if (errno != EINTR)
            return -1;
    }
}

bool start_shell_detached(std::string_view command)
{
    // The outer shell starts the inner one in the background and ends; the
    // command travels as an argument, never as part of the outer script.
    std::string line = up_to_zero(command);
    char sh[] = "sh", dash_c[] = "-c", script[] = "/bin/sh -c \"$1\" &", name[] = "sh";
    char* const argv[] = {sh, dash_c, script, name, line.data(), nullptr};
    const pid_t pid = spawn(argv, -1);
    if (pid < 0)
        return false;
    wait_for_process(pid);
    return true;
}

}
