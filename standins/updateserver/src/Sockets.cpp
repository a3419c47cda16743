/*
 * Wraps Winsock TCP calls so that a thread can be stopped while it waits for a peer. WaitFor is
 * where the blocking happens: AcceptWithin waits before its call, while ConnectTo, SendAll and
 * ReadUntil try first and wait when Winsock reports that the call would block. Timeout, stop and
 * socket error all reach the caller as false or INVALID_SOCKET. A returned socket belongs to the
 * caller, who must close it.
 */
#include "Sockets.h"

namespace updserver {

namespace {

// Bounds how long a raised stop flag goes unnoticed by a wait.
constexpr long kPollMs = 50;

void MakeNonBlocking(SOCKET s) {
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
}

// Waits until s can be read (or written); false when the server stops first or the
// time runs out.
bool WaitFor(SOCKET s, bool forWriting, DWORD timeoutMs, const StopFlag& stop) {
    DWORD waited = 0;
    while (!stop) {
        // select overwrites the set with its result, so it is rebuilt on each round.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval step = {0, kPollMs * 1000};
        // Winsock reports a failed connect in the except set, not the write set. Watching both
        // ends the wait at once, so true can also mean failure and ConnectTo must check SO_ERROR.
        const int ready = forWriting ? select(0, nullptr, &set, &set, &step) : select(0, &set, nullptr, nullptr, &step);
        if (ready != 0) return ready > 0;
        waited += kPollMs;
        if (timeoutMs != INFINITE && waited >= timeoutMs) return false;
    }
    return false;
}

}  // namespace

SOCKET ListenLocal(uint16_t& port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free port
    int length = sizeof(address);
    // getsockname replaces the zero port in address with the one bind chose.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(s, SOMAXCONN) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    MakeNonBlocking(s);
    port = ntohs(address.sin_port);
    return s;
}

SOCKET ConnectTo(uint32_t address, uint16_t port, const StopFlag& stop) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    MakeNonBlocking(s);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address);
    target.sin_port = htons(port);
    // A non-blocking connect normally reports WSAEWOULDBLOCK, which means under way, not failed.
    const bool started = connect(s, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0 ||
                         WSAGetLastError() == WSAEWOULDBLOCK;
    int error = 0;
    int size = sizeof(error);
    if (!started || !WaitFor(s, true, 10000, stop) ||
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 || error != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

SOCKET AcceptWithin(SOCKET listener, DWORD timeoutMs, const StopFlag& stop) {
    if (!WaitFor(listener, false, timeoutMs, stop)) return INVALID_SOCKET;
    SOCKET s = accept(listener, nullptr, nullptr);
    if (s != INVALID_SOCKET) MakeNonBlocking(s);
    return s;
}

bool SendAll(SOCKET s, const char* data, size_t size, const StopFlag& stop) {
    while (size > 0) {
        // The cap keeps the size within int. If each send takes its whole chunk, 150000 bytes go
        // as 65536, 65536 and 18928.
        const int chunk = static_cast<int>(size > 65536 ? 65536 : size);
        const int sent = send(s, data, chunk, 0);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        // The 30 seconds apply to each stall, not to the whole transfer.
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(s, true, 30000, stop)) continue;
        return false;
    }
    return true;
}

void CloseGracefully(SOCKET s) {
    shutdown(s, SD_SEND);
    // Bytes that arrived unread would turn the close into a reset, which can cost the
    // peer the end of the answer; nothing waits for more (a client keeps its
    // connections open for reuse).
    char sink[512];
    // Relies on the socket being non-blocking: recv fails once nothing is pending, which ends the
    // loop.
    while (recv(s, sink, sizeof(sink), 0) > 0) {
    }
    closesocket(s);
}

void CloseAbruptly(SOCKET s) {
    // Linger on with zero seconds makes closesocket discard unsent data and reset the connection.
    linger hard = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof(hard));
    closesocket(s);
}

bool SocketReader::ReadUntil(const std::string& delimiter, std::string& text, size_t maxBytes) {
    for (;;) {
        // The buffer is searched before receiving, since one recv may bring several messages. With
        // "A\r\nB" and delimiter "\r\n", text becomes "A" and "B" stays.
        const size_t found = m_buffer.find(delimiter);
        if (found != std::string::npos) {
            text = m_buffer.substr(0, found);
            m_buffer.erase(0, found + delimiter.size());
            return true;
        }
        // Checked only after a failed search, so the buffer may pass maxBytes by up to one chunk,
        // and a delimiter found in it still counts.
        if (m_buffer.size() > maxBytes) return false;
        char chunk[1024];
        const int received = recv(m_socket, chunk, sizeof(chunk), 0);
        if (received > 0) {
            m_buffer.append(chunk, static_cast<size_t>(received));
            continue;
        }
        if (received == 0 || WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(m_socket, false, INFINITE, m_stop))
            return false;
    }
}

}  // namespace updserver
