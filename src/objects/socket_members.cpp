// The members of TCP sockets (kind 52): statement rows and read rows over
// POSIX sockets. Sends never raise SIGPIPE (a peer that has gone gives -1);
// counts are bounded by the scratch buffer and by the text.
#include "objects/builtin_kinds.hpp"
#include "objects/object_access.hpp"
#include "objects/object_tables.hpp"
#include "objects/sockets.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace basalt {

namespace {

// The pending-connection queue length passed to listen.
constexpr int kBacklog = 5;
// Where a host name cannot be resolved: the loopback address.
constexpr uint32_t kFallbackAddress = INADDR_LOOPBACK;
// The size of the stack buffer read_line peeks into; a longer line is gathered over several
// rounds.
constexpr size_t kPeekPiece = 4096;

// A null slot means the socket was never declared; the cast relies on the slot holding a
// SocketRecord, which the create at the end of this file makes.
SocketRecord& record_of(MemberCall& call)
{
    auto& slot = record_slot(call.interpreter.state(), KindSocket, call.index);
    if (!slot) [[unlikely]]
        throw RuntimeError("socket " + std::to_string(call.index) + " was never declared");
    return static_cast<SocketRecord&>(*slot);
}

SocketState& sockets(MemberCall& call) { return call.interpreter.state().subsystem<SocketState>(); }
// One buffer serves every socket, so the bytes a Read or Peek leaves there last only until the
// next one.
std::vector<uint8_t>& scratch(MemberCall& call) { return object_tables(call.interpreter.state()).scratch; }

// A handle operand: numbers beyond the descriptor range name no socket, and a
// sandboxed run (fuzzing) reaches only the sockets it opened, which are none.
int handle_of(MemberCall& call, int64_t value)
{
    // Values that cannot be a descriptor become -1, on which the socket calls then fail.
    if (value < 0 || value > INT_MAX)
        return -1;
    const int fd = static_cast<int>(value);
    // In a sandboxed run any descriptor SocketState does not own is turned into -1 as well.
    return call.interpreter.state().sandboxed && !sockets(call).owns(fd) ? -1 : fd;
}

enum class Form : uint8_t { Read, Statement };

int server_open(MemberCall& call, int32_t port, Form form)
{
    SocketRecord& record = record_of(call);
    // The read form takes the family the program set on the record; the statement form always uses
    // AF_INET.
    const int family = form == Form::Read ? record.family : AF_INET;
    // A sandboxed run fails before any socket is created.
    if (call.interpreter.state().sandboxed)
        return -1;
    const int fd = sockets(call).open(family, record.type, record.protocol);
    if (fd < 0)
        return -1;
    // A server that restarts at once must not find its port still taken.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = static_cast<sa_family_t>(family);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Binding to INADDR_ANY listens on every local interface.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // listen runs only if bind succeeded; either failure closes the socket.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, kBacklog) != 0) {
        // A socket that cannot serve is closed rather than left open unseen.
        sockets(call).close(fd);
        return -1;
    }
    // Only the read form stores the listener in the record's handle; both forms return the
    // descriptor.
    if (form == Form::Read)
        record.handle = static_cast<uint32_t>(fd);
    return fd;
}

// Returns an address in network byte order. A dotted IPv4 text is parsed without a lookup;
// otherwise the first IPv4 result of getaddrinfo is used, and a failed lookup gives the loopback
// address.
uint32_t resolve_host(const std::string& host)
{
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return dotted.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return htonl(kFallbackAddress);
    // Only the first result is taken; the list is freed before returning.
    const uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

int connect_to(MemberCall& call, const std::string& host, int32_t port, Form form)
{
    SocketRecord& record = record_of(call);
    const int family = form == Form::Read ? record.family : AF_INET;
    sockaddr_in address{};
    address.sin_family = static_cast<sa_family_t>(family);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A sandboxed run returns -1 before the host is resolved, so no name lookup happens.
    if (call.interpreter.state().sandboxed)
        return -1;
    address.sin_addr.s_addr = resolve_host(host);
    const int fd = sockets(call).open(family, record.type, record.protocol);
    if (fd < 0)
        return -1;
    // The handle is recorded before connecting, so it is set even when the connect then fails and
    // the socket is closed.
    record.handle = static_cast<uint32_t>(fd);
    int result;
    // A connect interrupted by a signal is retried until it gives a result other than EINTR.
    do
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        sockets(call).close(fd);
        return -1;
    }
    return fd;
}

// accepted descriptors get close-on-exec and are handed to SocketState through adopt, as sockets
// opened here are.
int accept_on(MemberCall& call, int listener)
{
    int fd;
    do
        fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        sockets(call).adopt(fd);
    return fd;
}

// Retries recv while a signal interrupts it; 0 means the peer closed and -1 an error.
ssize_t receive(int fd, void* buffer, size_t count, int flags)
{
    ssize_t n;
    do
        n = ::recv(fd, buffer, count, flags);
    while (n < 0 && errno == EINTR);
    return n;
}

// Sends everything (a blocking socket may take it in pieces); -1 when the peer
// has gone or the send fails.
int32_t send_all(int fd, const char* data, size_t count)
{
    // Example: 10 bytes that send takes as 6 and then 4 give 10. MSG_NOSIGNAL turns a gone peer
    // into -1 instead of SIGPIPE.
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::send(fd, data + done, count - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(done);
}

// Counts are clamped into the scratch buffer: -5 gives 0 and 40000 gives 32768.
size_t bounded_count(int64_t count) { return static_cast<size_t>(std::clamp<int64_t>(count, 0, kScratchSize)); }

// Read and Peek: the result and, when positive, the bytes in the scratch buffer.
ssize_t read_into_scratch(MemberCall& call, int fd, int64_t count, int flags)
{
    const size_t n = bounded_count(count);
    // A zero or negative count returns 0 without calling recv, the same result as a closed peer.
    if (n == 0)
        return 0;
    return receive(fd, scratch(call).data(), n, flags);
}

// Receives one line: the bytes up to and including a line feed, or what came
// before the connection closed. The line keeps a carriage return before its
// line feed and loses the line feed; text that ends without a line feed is kept
// whole. The last count is the line's length, or -1 when nothing came.
void read_line(MemberCall& call, int fd, std::string& line)
{
    // Peeks first and then consumes only up to the line feed, so bytes after it stay in the socket
    // for the next read. Example: "ab\r\ncd" is peeked as 6 bytes, the line feed is at 3, 4 bytes
    // are taken, the line becomes "ab\r" with count 3, and "cd" waits.
    line.clear();
    char piece[kPeekPiece];
    for (;;) {
        const ssize_t seen = receive(fd, piece, sizeof piece, MSG_PEEK);
        if (seen <= 0)
            break;
        const void* found = std::memchr(piece, '\n', static_cast<size_t>(seen));
        const size_t take = found ? static_cast<size_t>(static_cast<const char*>(found) - piece) + 1
                                  : static_cast<size_t>(seen);
        const ssize_t got = receive(fd, piece, take, 0);
        if (got <= 0)
            break;
        line.append(piece, static_cast<size_t>(got));
        // If recv returned fewer bytes than asked, the line feed was not consumed, so the loop
        // goes on rather than ending the line.
        if (found && static_cast<size_t>(got) == take) {
            line.pop_back();
            record_of(call).last_count = static_cast<int32_t>(line.size());
            return;
        }
    }
    // Reached when the peer closed or recv failed: the partial text counts, and an empty result
    // gives -1.
    record_of(call).last_count = line.empty() ? -1 : static_cast<int32_t>(line.size());
}

// Readiness: how many of the handles are readable now (data, a connection to
// accept, or a closed peer); -1 on error.
int32_t ready_count(const int* fds, int count)
{
    // Room for two entries; callers pass a count of 1 or 2.
    pollfd polls[2];
    for (int i = 0; i < count; ++i)
        polls[i] = pollfd{fds[i], POLLIN, 0};
    // A timeout of 0 only checks and never waits. poll ignores entries with a negative descriptor,
    // so a -1 handle counts as not ready.
    const int result = ::poll(polls, static_cast<nfds_t>(count), 0);
    if (result < 0)
        return -1;
    int32_t readable = 0;
    for (int i = 0; i < count; ++i) {
        // A handle that is not an open descriptor makes the whole answer -1.
        if (polls[i].revents & POLLNVAL)
            return -1;
        if (polls[i].revents & (POLLIN | POLLHUP | POLLERR))
            ++readable;
    }
    return readable;
}

std::string dotted(uint32_t network_address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = network_address;
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

std::string local_name()
{
    // The buffer is zeroed and gethostname is given one byte less, so the name stays terminated
    // even when cut short; a failure leaves it empty.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// ---- statements ----------------------------------------------------------------

void server_open_statement(MemberCall& call) { server_open(call, operand_n(call), Form::Statement); }

void close_statement(MemberCall& call)
{
    // Operands are read in the order of the row's layout "b expr b", the b parts on either side of
    // the handle.
    operand_b(call);
    const int fd = handle_of(call, operand_n(call));
    operand_b(call);
    // Descriptors this program did not open as sockets are left alone.
    sockets(call).close(fd);
}

// Each setter reads its operand before it looks up the record.
void set_type(MemberCall& call) { const int32_t v = operand_n(call); record_of(call).type = v; }
void set_protocol(MemberCall& call) { const int32_t v = operand_n(call); record_of(call).protocol = v; }
void set_family(MemberCall& call) { const int32_t v = operand_n(call); record_of(call).family = v; }
void set_notify_message(MemberCall& call) { const int32_t v = operand_n(call); record_of(call).notify_message = v; }
void set_notify_events(MemberCall& call) { const int32_t v = operand_n(call); record_of(call).notify_events = v; }
void set_user_value(MemberCall& call) { const int32_t v = operand_n(call); record_of(call).user_value = v; }

void set_notify_form(MemberCall& call)
{
    // The socket keeps only the form's ObjectIndex, not a reference to the form.
    const ObjectRef form = read_object_operand(call.interpreter);
    // The form's Tag: its own ObjectIndex.
    record_of(call).notify_form = form.index;
}

// The accepted descriptor is dropped; only the read form returns it.
void accept_statement(MemberCall& call) { accept_on(call, handle_of(call, operand_n(call))); }

void read_statement(MemberCall& call)
{
    const int fd = handle_of(call, operand_n(call));
    const int32_t count = operand_n(call);
    // last_count receives the recv result; the bytes themselves stay in the scratch buffer.
    record_of(call).last_count = static_cast<int32_t>(read_into_scratch(call, fd, count, 0));
}

void send_bytes(MemberCall& call)
{
    operand_b(call);
    const int fd = handle_of(call, operand_n(call));
    operand_b(call);
    const std::string text = operand_s(call);
    operand_b(call);
    const int32_t count = operand_n(call);
    operand_b(call);
    // The count is clamped to the text: "hello" with count 99 sends 5 bytes, and a count of -1
    // sends nothing and records 0.
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(text.size())));
    record_of(call).last_count = send_all(fd, text.data(), n);
}

void connect_statement(MemberCall& call)
{
    const std::string host = operand_s(call);
    const int32_t port = operand_n(call);
    // The descriptor is not returned, but connect_to has already stored it in the record's handle.
    connect_to(call, host, port, Form::Statement);
}

void read_line_statement(MemberCall& call)
{
    const int fd = handle_of(call, operand_n(call));
    std::string line;
    // The line is discarded; only last_count keeps its length.
    read_line(call, fd, line);
}

void send_line_statement(MemberCall& call)
{
    const int fd = handle_of(call, operand_n(call));
    std::string text = operand_s(call);
    text += '\n';
    // Unlike SendBytes, the send result is not stored in last_count.
    send_all(fd, text.data(), text.size());
}

void peek_statement(MemberCall& call)
{
    const int fd = handle_of(call, operand_n(call));
    const int32_t count = operand_n(call);
    // Neither the count nor last_count is kept; the peeked bytes stay in the scratch buffer.
    read_into_scratch(call, fd, count, MSG_PEEK);
}

void ignore_two(MemberCall& call)
{
    // Evaluates the row's two expressions and drops both values.
    call.interpreter.evaluate_last();
    call.interpreter.evaluate_last();
}

void send_byte(MemberCall& call)
{
    const int fd = handle_of(call, operand_n(call));
    // The cast keeps the low 8 bits, so 321 sends the byte 65.
    const char byte = static_cast<char>(operand_n(call));
    record_of(call).last_count = send_all(fd, &byte, 1);
}

// ---- reads ---------------------------------------------------------------------

void read_server_open(MemberCall& call, EvalStacks& stacks)
{
    const int32_t port = operand_rounded(call);
    stacks.push_number(server_open(call, port, Form::Read));
}

void read_type(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).type); }
void read_protocol(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).protocol); }
void read_family(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).family); }
void read_last_count(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).last_count); }
void read_handle(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).handle); }
void read_notify_message(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).notify_message); }
void read_notify_events(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).notify_events); }
void read_user_value(MemberCall& call, EvalStacks& stacks) { stacks.push_number(record_of(call).user_value); }

void read_ready2(MemberCall& call, EvalStacks& stacks)
{
    const int a = handle_of(call, operand_rounded(call));
    const int b = handle_of(call, operand_rounded(call));
    const int fds[2] = {a, b};
    // The same handle given twice is polled once, so it counts at most 1.
    stacks.push_number(ready_count(fds, a == b ? 1 : 2));
}

void read_ready(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_rounded(call));
    stacks.push_number(ready_count(&fd, 1));
}

void read_accept(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_n(call));
    stacks.push_number(accept_on(call, fd));
}

void read_read(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_rounded(call));
    const int32_t count = operand_rounded(call);
    const ssize_t n = read_into_scratch(call, fd, count, 0);
    record_of(call).last_count = static_cast<int32_t>(n);
    const auto& buffer = scratch(call);
    // A failed or empty receive gives the empty string, while last_count still tells 0 from -1.
    stacks.push_string(n > 0 ? std::string_view(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n))
                             : std::string_view());
}

void read_connect(MemberCall& call, EvalStacks& stacks)
{
    const std::string host = operand_s(call);
    const int32_t port = operand_rounded(call);
    stacks.push_number(connect_to(call, host, port, Form::Read));
}

void read_read_line(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_rounded(call));
    // The line is read straight into the string slot pushed on the stack, and last_count is set as
    // for the statement.
    read_line(call, fd, stacks.push_string_slot());
}

void read_send_line(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_rounded(call));
    std::string text = operand_s(call);
    text += '\n';
    stacks.push_number(send_all(fd, text.data(), text.size()));
}

void read_host_name(MemberCall&, EvalStacks& stacks)
{
    const std::string name = local_name();
    // With no local name the loopback text is pushed without a lookup.
    if (name.empty()) {
        stacks.push_string("127.0.0.1");
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    // The canonical name is preferred; the list is freed on both paths before the plain name is
    // used instead.
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found && found->ai_canonname) {
        stacks.push_string(found->ai_canonname);
        ::freeaddrinfo(found);
        return;
    }
    if (found)
        ::freeaddrinfo(found);
    stacks.push_string(name);
}

void read_peer_address(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_rounded(call));
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // A handle with no connected peer reports 0.0.0.0.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        address.sin_addr.s_addr = 0;
    stacks.push_string(dotted(address.sin_addr.s_addr));
}

void read_host_address(MemberCall&, EvalStacks& stacks)
{
    // An unresolvable local name falls back to the loopback address inside resolve_host.
    stacks.push_string(dotted(resolve_host(local_name())));
}

void read_peek(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_rounded(call));
    const int32_t count = operand_rounded(call);
    const ssize_t n = read_into_scratch(call, fd, count, MSG_PEEK);
    const auto& buffer = scratch(call);
    stacks.push_string(n > 0 ? std::string_view(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n))
                             : std::string_view());
}

void read_byte(MemberCall& call, EvalStacks& stacks)
{
    const int fd = handle_of(call, operand_n(call));
    auto& buffer = scratch(call);
    // The one byte goes to the start of the scratch buffer, and the result, 1, 0 or -1, becomes
    // last_count.
    const ssize_t n = receive(fd, buffer.data(), 1, 0);
    record_of(call).last_count = static_cast<int32_t>(n);
    // Nothing received leaves the buffer's previous byte.
    stacks.push_number(buffer[0]);
}

// A number shared with a row of kReads is the statement form of that member. Numbers absent here,
// such as 5, 6 and 8, have only a read form.
constexpr StatementMember kStatements[] = {
    // no name             layout                                  handler
    {0, "ServerOpen", "expr", server_open_statement},
    {1, "Close", "b expr b", close_statement},
    {2, "Type", "expr", set_type},
    {3, "Protocol", "expr", set_protocol},
    {7, "Accept", "expr", accept_statement},
    {9, "Read", "expr ',' expr", read_statement},
    {10, "SendBytes", "b expr b ',' expr b ',' expr b", send_bytes},
    {11, "Connect", "expr ',' expr", connect_statement},
    {13, "ReadLine", "expr", read_line_statement},
    {14, "SendLine", "expr ',' expr", send_line_statement},
    {18, "Peek", "expr ',' expr", peek_statement},
    {19, "Family", "expr", set_family},
    {21, "NotifyMessage", "expr", set_notify_message},
    {22, "NotifyEvents", "expr", set_notify_events},
    {23, "NotifyForm", "objref", set_notify_form},
    {24, "UserValue", "expr", set_user_value},
    {25, "Ignore", "expr ',' expr", ignore_two},
    {26, "SendByte", "expr ',' expr", send_byte},
};

// Ready (6) and Ready12 (12) share one handler.
constexpr ReadMember kReads[] = {
    {0, "ServerOpen", "expr", read_server_open},
    {2, "Type", "", read_type},
    {3, "Protocol", "", read_protocol},
    {5, "Ready2", "expr ',' expr", read_ready2},
    {6, "Ready", "expr", read_ready},
    {7, "Accept", "expr", read_accept},
    {8, "LastCount", "", read_last_count},
    {9, "Read", "expr ',' expr", read_read},
    {11, "Connect", "expr ',' expr", read_connect},
    {12, "Ready12", "expr", read_ready},
    {13, "ReadLine", "expr", read_read_line},
    {14, "SendLine", "expr ',' expr", read_send_line},
    {15, "HostName", "", read_host_name},
    {16, "PeerAddress", "expr", read_peer_address},
    {17, "HostAddress", "", read_host_address},
    {18, "Peek", "expr ',' expr", read_peek},
    {19, "Family", "", read_family},
    {20, "Handle", "", read_handle},
    {21, "NotifyMessage", "", read_notify_message},
    {22, "NotifyEvents", "", read_notify_events},
    {24, "UserValue", "", read_user_value},
    {25, "ReadByte", "expr", read_byte},
};

// The index is unused; each DIM of a socket gets a fresh record with default fields.
std::unique_ptr<ObjectInstance> create(Interpreter&, int32_t) { return std::make_unique<SocketRecord>(); }

}

const KindMembers& socket_members()
{
    static const KindMembers members{member_table<kStatements>(), member_table<kReads>(), create};
    return members;
}

}
