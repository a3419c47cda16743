// Sockets first: winsock2.h must come before windows.h.
#include "ServerState.h"
#include "ServerFiles.h"

namespace updserver {

// A fault with times 2 is handed out for two fetches and refused on the third; zero or less never
// runs out. A spent entry stays in the map until it is replaced or cleared.
bool UpdateServer::State::TakeFault(const std::string& path, Fault& fault) {
    std::lock_guard<std::mutex> guard(lock);
    auto found = faults.find(path);
    if (found == faults.end()) return false;
    FaultEntry& entry = found->second;
    if (entry.fault.times > 0 && entry.used >= entry.fault.times) return false;
    ++entry.used;
    fault = entry.fault;
    return true;
}

void UpdateServer::State::Log(const Request& request) {
    std::lock_guard<std::mutex> guard(lock);
    requests.push_back(request);
}

void UpdateServer::State::LogFtp(const std::string& command) {
    std::lock_guard<std::mutex> guard(lock);
    ftpCommands.push_back(command);
}

void UpdateServer::State::Spawn(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(lock);
    // Checked under the lock that Stop holds while setting the flag, so a thread is either in the
    // list before Stop collects it or never started.
    if (stopping) return;
    threads.emplace_back(std::move(work));
}

bool UpdateServer::State::Pause(DWORD ms) const {
    // Counts nominal steps, not elapsed time: 25 ms makes three sleeps of 10.
    for (DWORD waited = 0; waited < ms && !stopping; waited += 10) Sleep(10);
    return !stopping;
}

namespace {

void AcceptLoop(UpdateServer::State& state, SOCKET listener, void (*serve)(UpdateServer::State&, SOCKET)) {
    while (!state.stopping) {
        SOCKET connection = AcceptWithin(listener, INFINITE, state.stopping);
        if (connection == INVALID_SOCKET) continue;
        // connection and serve are captured by value because they are locals here. state goes by
        // reference, which holds because Stop joins this thread before the server lets go of its
        // state.
        state.Spawn([&state, connection, serve] { serve(state, connection); });
    }
}

}  // namespace

UpdateServer::UpdateServer(const std::wstring& folder) : m_state(std::make_shared<State>()) {
    m_state->folder = folder;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

UpdateServer::~UpdateServer() {
    // The threads and listeners still use Winsock, so they must be gone before WSACleanup.
    Stop();
    WSACleanup();
}

bool UpdateServer::Start() {
    State& state = *m_state;
    // Lets a stopped server start again; the new listeners may get other ports.
    state.stopping = false;
    state.httpListener = ListenLocal(state.httpPort);
    state.ftpListener = ListenLocal(state.ftpPort);
    if (state.httpListener == INVALID_SOCKET || state.ftpListener == INVALID_SOCKET) {
        // Closes whichever of the two listeners did open.
        Stop();
        return false;
    }
    state.Spawn([&state] { AcceptLoop(state, state.httpListener, ServeHttp); });
    state.Spawn([&state] { AcceptLoop(state, state.ftpListener, ServeFtp); });
    return true;
}

void UpdateServer::Stop() {
    State& state = *m_state;
    std::vector<std::thread> threads;
    {
        // Every wait of the server's threads polls this flag.
        std::lock_guard<std::mutex> guard(state.lock);
        state.stopping = true;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(state.lock);
            // The threads are moved out and joined without the lock, because they may still need
            // it in Log, TakeFault or Spawn; joining while holding it would deadlock. The next
            // round finds the list empty and leaves the loop.
            threads.swap(state.threads);
        }
        if (threads.empty()) break;
        for (std::thread& t : threads) t.join();
        threads.clear();
    }
    // Closed after the joins, as the accept loops use these sockets until they end. Resetting them
    // leaves a second Stop, such as the destructor's, nothing to close.
    for (SOCKET* listener : {&state.httpListener, &state.ftpListener}) {
        if (*listener != INVALID_SOCKET) closesocket(*listener);
        *listener = INVALID_SOCKET;
    }
}

uint16_t UpdateServer::HttpPort() const { return m_state->httpPort; }
uint16_t UpdateServer::FtpPort() const { return m_state->ftpPort; }

std::string UpdateServer::HttpUrl(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(HttpPort()) + path;
}

std::string UpdateServer::FtpUrl(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(FtpPort()) + path;
}

void UpdateServer::SetFault(const std::string& path, const Fault& fault) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    // Replaces an earlier fault for the path and restarts its count, even when the same fault is
    // set again.
    m_state->faults[path] = State::FaultEntry{fault, 0};
}

void UpdateServer::ClearFaults() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->faults.clear();
}

void UpdateServer::RequireProxyLogin(const std::string& user, const std::string& password) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->proxyUser = user;
    m_state->proxyPassword = password;
}

std::vector<Request> UpdateServer::Requests() const {
    // The copy is made under the lock, so connection threads can go on logging while the caller
    // reads it.
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->requests;
}

std::vector<std::string> UpdateServer::FtpCommands() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->ftpCommands;
}

void UpdateServer::ClearLog() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->requests.clear();
    m_state->ftpCommands.clear();
}

// Writes nothing if the path is refused, and replaces an existing file. The folder search starts
// behind the served folder, so that one must already exist: for C:\srv and "/a/b.zip" it creates
// just C:\srv\a. A folder that is already there makes CreateDirectoryW fail, which is ignored.
void UpdateServer::PutFile(const std::string& path, const std::string& content, const FILETIME* lastWrite) {
    std::wstring filePath;
    if (!MapUrlPath(m_state->folder, path, filePath)) return;
    // Every folder along the way.
    for (size_t slash = filePath.find(L'\\', m_state->folder.size() + 1); slash != std::wstring::npos;
         slash = filePath.find(L'\\', slash + 1))
        CreateDirectoryW(filePath.substr(0, slash).c_str(), nullptr);
    HANDLE file = CreateFileW(filePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (!content.empty()) WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    // Set after the content, since writing would move the time again.
    if (lastWrite) SetFileTime(file, nullptr, nullptr, lastWrite);
    CloseHandle(file);
}

}  // namespace updserver
