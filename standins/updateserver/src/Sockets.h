// Small socket helpers of the update server stand-in. Every socket is non-blocking
// and every wait polls in short steps, so a stopping server is never held up by a
// peer that neither sends nor reads.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace updserver {

using StopFlag = std::atomic<bool>;

// A listening socket on 127.0.0.1 at a free port (port receives it).
SOCKET ListenLocal(uint16_t& port);
// Connects to an IPv4 address (host byte order) and port.
SOCKET ConnectTo(uint32_t address, uint16_t port, const StopFlag& stop);
// A connection from the listener, waiting up to timeoutMs (INFINITE: until stop).
SOCKET AcceptWithin(SOCKET listener, DWORD timeoutMs, const StopFlag& stop);
bool SendAll(SOCKET s, const char* data, size_t size, const StopFlag& stop);
inline bool SendText(SOCKET s, const std::string& text, const StopFlag& stop) {
    return SendAll(s, text.data(), text.size(), stop);
}
// Ends an answer in order: no more sending, bytes already received are read, and
// the socket is closed.
void CloseGracefully(SOCKET s);
// Closes at once, the way a dropped connection ends.
void CloseAbruptly(SOCKET s);

// Reads a socket up to a delimiter, keeping what came after it for the next read.
class SocketReader {
public:
    SocketReader(SOCKET s, const StopFlag& stop) : m_socket(s), m_stop(stop) {}
    // The text before the delimiter (which is consumed); false when the connection
    // ends first, the server stops, or more than maxBytes arrive without it.
    bool ReadUntil(const std::string& delimiter, std::string& text, size_t maxBytes);

private:
    SOCKET m_socket;
    const StopFlag& m_stop;
    std::string m_buffer;
};

}  // namespace updserver
