// TCP sockets (kind 52) over POSIX sockets. A socket object is a small
// configuration record; connections are file descriptors that the program
// receives as numbers and passes back. The socket state remembers which
// descriptors the program opened as sockets: only those can be closed through
// the socket members, and those still open are closed at shut-down.
#pragma once

#include "loader/runtime_state.hpp"
#include "objects/object_model.hpp"

#include <cstdint>
#include <set>

namespace basalt {

struct SocketRecord : ObjectInstance {
    SocketRecord() : ObjectInstance(KindSocket) {}
    int32_t last_count = 0;
    uint32_t handle = 0;
    int32_t family = 2;   // AF_INET
    int32_t type = 1;     // SOCK_STREAM
    int32_t protocol = 0;
    int32_t notify_message = 0;
    int32_t notify_events = 16; // FD_CONNECT
    int32_t notify_form = 0;
    int32_t user_value = 0;
};

struct SocketState : SubsystemState {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Sockets;
    ~SocketState() override;

    // Opens a socket and records it; -1 on failure.
    int open(int family, int type, int protocol);
    // Records a descriptor that accept gave.
    void adopt(int fd) { m_open.insert(fd); }
    // Closes a descriptor this program opened as a socket; false for any other.
    bool close(int fd);
    bool owns(int fd) const { return m_open.count(fd) != 0; }

private:
    std::set<int> m_open;
};

}
