/*
 * Opens sockets with close-on-exec set and records each descriptor, so only recorded ones can be
 * closed and every one still recorded is closed at destruction.
 */
#include "objects/sockets.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace basalt {

SocketState::~SocketState()
{
    for (int fd : m_open)
        ::close(fd);
}

int SocketState::open(int family, int type, int protocol)
{
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd >= 0)
        m_open.insert(fd);
    return fd;
}

bool SocketState::close(int fd)
{
    if (m_open.erase(fd) == 0)
        return false;
    ::close(fd);
    return true;
}

}
