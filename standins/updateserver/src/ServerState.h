// What the stand-in's threads share: configuration, faults, the request log and the
// sockets and threads to end on Stop.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Sockets.h"
#include "updateserver/UpdateServerStandin.h"

namespace updserver {

struct UpdateServer::State {
    std::wstring folder;

    mutable std::mutex lock;
    struct FaultEntry {
        Fault fault;
        int used = 0;
    };
    std::map<std::string, FaultEntry> faults;
    std::vector<Request> requests;
    std::vector<std::string> ftpCommands;
    std::string proxyUser, proxyPassword;

    std::atomic<bool> stopping{false};
    SOCKET httpListener = INVALID_SOCKET;
    SOCKET ftpListener = INVALID_SOCKET;
    uint16_t httpPort = 0, ftpPort = 0;
    std::vector<std::thread> threads;

    // The fault for one fetch of path, counted against its `times`; false for none.
    bool TakeFault(const std::string& path, Fault& fault);
    void Log(const Request& request);
    void LogFtp(const std::string& command);

    // Runs work on a thread that Stop joins.
    void Spawn(std::function<void()> work);
    // Sleeps in small steps; false when the server is stopping.
    bool Pause(DWORD ms) const;
};

void ServeHttp(UpdateServer::State& state, SOCKET connection);
void ServeFtp(UpdateServer::State& state, SOCKET connection);

}  // namespace updserver
