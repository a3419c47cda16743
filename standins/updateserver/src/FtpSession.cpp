// One FTP control connection of the update server stand-in.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ServerState.h"  // first: winsock2.h before windows.h
#include "ServerFiles.h"

namespace updserver {

namespace {

// Holds what one FTP client has set up between commands: the current folder, one pending way to
// open a data connection and a restart offset. Commands are handled one at a time on the calling
// thread, so a transfer runs to its end before the next command is read.
class FtpSession {
public:
    FtpSession(UpdateServer::State& state, SOCKET control) : m_state(state), m_control(control), m_reader(control, state.stopping) {}

    void Run() {
        Reply("220 Palmora update server stand-in");
        std::string line;
        // The loop ends when the server stops, when no further line can be read, or when Handle
        // returns false, which it does after QUIT and after a reply that could not be sent.
        while (!m_state.stopping && m_reader.ReadUntil("\r\n", line, 4096)) {
            const size_t blank = line.find(' ');
            std::string command = line.substr(0, blank);
            std::transform(command.begin(), command.end(), command.begin(),
                           [](char c) { return static_cast<char>(toupper(c)); });
            const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
            // The command was upper-cased above, so "pass secret" is also logged as a bare "PASS".
            // Other lines are logged as the client wrote them.
            m_state.LogFtp(command == "PASS" ? "PASS" : line);
            if (!Handle(command, argument)) break;
        }
        // A PASV that no transfer followed still has its listener open here.
        ClosePassive();
        CloseGracefully(m_control);
    }

private:
    bool Reply(const std::string& text) { return SendText(m_control, text + "\r\n", m_state.stopping); }

    // The URL path of an argument relative to the current folder, normalised.
    std::string PathOf(const std::string& argument) const {
        // An empty argument gives the current folder itself. With m_cwd "/pub", "../a.zip" becomes
        // "/pub/../a.zip" and ends as "/a.zip".
        std::string joined = !argument.empty() && argument[0] == '/' ? argument : m_cwd + "/" + argument;
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= joined.size()) {
            size_t end = joined.find('/', start);
            if (end == std::string::npos) end = joined.size();
            const std::string part = joined.substr(start, end - start);
            start = end + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // At the root there is nothing to remove, so further ".." parts stay at the root
                // instead of climbing above it.
                if (!parts.empty()) parts.pop_back();
                continue;
            }
            parts.push_back(part);
        }
        std::string path;
        for (const std::string& part : parts) path += "/" + part;
        return path.empty() ? "/" : path;
    }

    // False both when the path maps to no file name and when nothing exists there. On true, the
    // caller still has to check facts.folder.
    bool Facts(const std::string& argument, std::wstring& file, FileFacts& facts) const {
        if (!MapUrlPath(m_state.folder, PathOf(argument), file)) return false;
        facts = GetFacts(file);
        return facts.exists;
    }

    // Uses up whatever PASV or PORT prepared, so each transfer needs a new one of them; without it
    // the result is INVALID_SOCKET and the caller answers 425. A passive listener goes before an
    // active port, and the client has 10 seconds to connect to it.
    SOCKET OpenData() {
        SOCKET data = INVALID_SOCKET;
        if (m_passive != INVALID_SOCKET) {
            data = AcceptWithin(m_passive, 10000, m_state.stopping);
            ClosePassive();
        } else if (m_activePort) {
            data = ConnectTo(m_activeAddress, m_activePort, m_state.stopping);
        }
        m_activePort = 0;
        return data;
    }

    void CloseData(SOCKET data) { CloseGracefully(data); }

    void ClosePassive() {
        if (m_passive == INVALID_SOCKET) return;
        closesocket(m_passive);
        m_passive = INVALID_SOCKET;
    }

    bool SendOverData(const std::string& opening, const std::string& bytes) {
        SOCKET data = OpenData();
        if (data == INVALID_SOCKET) return Reply("425 Cannot open data connection");
        // The opening reply goes out only once the data connection stands, so a client gets either
        // 425 alone or an opening followed by 226 or 426.
        Reply(opening);
        const bool sent = SendText(data, bytes, m_state.stopping);
        CloseData(data);
        return Reply(sent ? "226 Transfer complete" : "426 Connection closed; transfer aborted");
    }

    bool List(const std::string& argument, bool namesOnly) {
        // Options such as "-la" are not file names.
        const std::string name = !argument.empty() && argument[0] == '-' ? "" : argument;
        std::wstring file;
        FileFacts facts;
        std::string listing;
        // A name that is not found leaves the listing empty, and the client still gets 150 and 226
        // rather than an error.
        if (Facts(name, file, facts)) {
            if (facts.folder) {
                for (const std::string& entry : ListFolder(file)) {
                    const FileFacts entryFacts = GetFacts(file + L"\\" + std::wstring(entry.begin(), entry.end()));
                    listing += namesOnly ? entry + "\r\n" : ListLine(entry, entryFacts);
                }
            } else {
                // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the
                // whole name is kept; "pub/a.zip" gives "a.zip".
                const std::string base = name.substr(name.find_last_of('/') + 1);
                listing = namesOnly ? base + "\r\n" : ListLine(base, facts);
            }
        }
        return SendOverData("150 Here comes the listing", listing);
    }

    bool Retrieve(const std::string& argument) {
        std::wstring file;
        FileFacts facts;
        const uint64_t offset = m_restOffset;
        // Cleared before any check, so a REST counts for one RETR even if that one fails with 550
        // or 425.
        m_restOffset = 0;
        if (!Facts(argument, file, facts) || facts.folder) return Reply("550 No such file");
        Fault fault;
        // The fault is taken before the data connection is opened, so a RETR that then ends in 425
        // has already asked for it.
        m_state.TakeFault(PathOf(argument), fault);
        SOCKET data = OpenData();
        if (data == INVALID_SOCKET) return Reply("425 Cannot open data connection");
        Reply("150 Opening BINARY mode data connection");
        uint64_t sent = 0;
        bool complete = true;
        // An offset at or past the end of the file skips the loop and is answered with 226 and no
        // bytes.
        for (uint64_t position = offset; position < facts.size;) {
            // Counts the bytes of this transfer, not the position in the file. With dropAfter 1500
            // and 4000 bytes to go, the chunks are 1024 and 476, then the transfer ends with 426.
            // If the file ends at or before the limit, it completes with 226.
            if (fault.dropAfter >= 0 && sent >= static_cast<uint64_t>(fault.dropAfter)) {
                complete = false;
                break;
            }
            if (fault.delayPerKbMs && !m_state.Pause(fault.delayPerKbMs)) {
                complete = false;
                break;
            }
            size_t chunk = static_cast<size_t>(std::min<uint64_t>(1024, facts.size - position));
            if (fault.dropAfter >= 0)
                chunk = static_cast<size_t>(std::min<uint64_t>(chunk, static_cast<uint64_t>(fault.dropAfter) - sent));
            const std::string bytes = ReadPart(file, position, chunk);
            // An empty read must end the transfer: position would not move, and the loop would
            // never finish.
            if (bytes.empty() || !SendText(data, bytes, m_state.stopping)) {
                complete = false;
                break;
            }
            position += bytes.size();
            sent += bytes.size();
        }
        CloseData(data);
        return Reply(complete ? "226 Transfer complete" : "426 Connection closed; transfer aborted");
    }

    bool Handle(const std::string& command, const std::string& argument) {
        // No login state is kept: any name and password are accepted, and the other commands do
        // not ask whether a login came first.
        if (command == "USER") return Reply("331 Password required");
        if (command == "PASS") return Reply("230 Logged in");
        if (command == "SYST") return Reply("215 UNIX Type: L8");
        if (command == "PWD" || command == "XPWD") return Reply("257 \"" + m_cwd + "\" is the current directory");
        if (command == "CWD" || command == "CDUP") {
            // PathOf turns CDUP into the parent folder, or the root when already there. The target
            // is absolute, so the second PathOf inside Facts leaves it unchanged.
            const std::string target = PathOf(command == "CDUP" ? ".." : argument);
            std::wstring file;
            FileFacts facts;
            if (!Facts(target, file, facts) || !facts.folder) return Reply("550 No such directory");
            m_cwd = target == "/" ? "" : target;
            return Reply("250 Directory changed");
        }
        if (command == "TYPE") return Reply("200 Type set");
        if (command == "MODE" || command == "STRU") return Reply("200 OK");
        if (command == "PORT") {
            unsigned h[4], p[2];
            if (sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) != 6)
                return Reply("501 Bad PORT argument");
            // OpenData prefers a passive listener, so one left from an earlier PASV would win over
            // this PORT.
            ClosePassive();
            // Four address bytes, highest first, then the port's high and low byte:
            // "127,0,0,1,19,137" gives 0x7F000001 and port 19 * 256 + 137 = 5001.
            m_activeAddress = (h[0] << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
            m_activePort = static_cast<uint16_t>((p[0] << 8) | p[1]);
            return Reply("200 PORT command successful");
        }
        if (command == "PASV") {
            ClosePassive();
            uint16_t port = 0;
            m_passive = ListenLocal(port);
            if (m_passive == INVALID_SOCKET) return Reply("425 Cannot open passive connection");
            // The port is split the way PORT joins it: 5001 is told as 19,137.
            return Reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(port >> 8) + "," +
                         std::to_string(port & 0xFF) + ")");
        }
        if (command == "LIST") return List(argument, false);
        if (command == "NLST") return List(argument, true);
        if (command == "SIZE" || command == "MDTM") {
            std::wstring file;
            FileFacts facts;
            if (!Facts(argument, file, facts) || facts.folder) return Reply("550 No such file");
            return Reply("213 " + (command == "SIZE" ? std::to_string(facts.size) : FtpTime(facts.lastWrite)));
        }
        if (command == "REST") {
            // Text that is not a number parses as 0, a start from the beginning; the reply names
            // the offset that was understood.
            m_restOffset = strtoull(argument.c_str(), nullptr, 10);
            return Reply("350 Restarting at " + std::to_string(m_restOffset));
        }
        if (command == "RETR") return Retrieve(argument);
        if (command == "FEAT") return Reply("211-Features:\r\n SIZE\r\n MDTM\r\n REST STREAM\r\n211 End");
        if (command == "OPTS" || command == "NOOP") return Reply("200 OK");
        // Transfers finish within Handle, so none can be running when this command is read.
        if (command == "ABOR") return Reply("226 No transfer to abort");
        if (command == "QUIT") {
            Reply("221 Goodbye");
            return false;
        }
        return Reply("502 Command not implemented");
    }

    UpdateServer::State& m_state;
    SOCKET m_control;
    SocketReader m_reader;
    std::string m_cwd;  // "" is the root
    // At most one listener waits at a time; PASV, PORT, OpenData and the end of Run all close the
    // old one through ClosePassive.
    SOCKET m_passive = INVALID_SOCKET;
    uint32_t m_activeAddress = 0;
    // 0 means that no PORT is pending.
    uint16_t m_activePort = 0;
    uint64_t m_restOffset = 0;
};

}  // namespace

// Returns only when the session is over and its control socket has been closed by Run.
void ServeFtp(UpdateServer::State& state, SOCKET control) { FtpSession(state, control).Run(); }

}  // namespace updserver
