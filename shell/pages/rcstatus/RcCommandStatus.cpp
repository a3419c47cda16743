/*
 * Translates command codes into slots of a shared flag block, fills that block for the foreground
 * program and keeps track of the software's window. Publish resets the flags, writes the path and
 * posts its message last, so the block is complete before the receiver hears of it. OnKelvoMessage
 * supplies the peer window that Publish requires, and stores it only if the software identity owns
 * it. Create must succeed first: until then flags read as 0 and writes do nothing.
 */
#include "rcstatus/RcCommandStatus.h"

#include "sysutil/RegistryRead.h"

namespace {

struct CommandFlag {
    int command;
    int flag;
};
// The pairs may stand in any order, since lookup is a linear search, but each flag number is a
// position in memory shared with another process. For example {44, 0} makes flags[0] the answer
// for command 44.
constexpr CommandFlag kCommandFlags[] = {
    {2, 6},   {3, 7},   {4, 8},   {5, 11},  {6, 12},  {7, 9},   {8, 10},  {10, 22}, {11, 23}, {12, 24},
    {13, 4},  {14, 5},  {15, 35}, {16, 20}, {17, 21}, {18, 17}, {19, 18}, {20, 15}, {21, 16}, {22, 19},
    {23, 13}, {25, 14}, {28, 36}, {31, 30}, {32, 31}, {33, 32}, {34, 34}, {37, 28}, {38, 29}, {39, 33},
    {40, 25}, {41, 26}, {42, 27}, {43, 3},  {44, 0},  {45, 1},  {57, 2},
};
// This checks just the number of pairs; that no flag number occurs twice is checked by the tests.
static_assert(sizeof(kCommandFlags) / sizeof(kCommandFlags[0]) == kRcCommandFlagCount, "one command per flag");

// Commands every application supports: 44, 45, 57, 43, 23, 25, 20, 21, 18, 19, 22, 15, 28.
constexpr int kDefaultFlags[] = {0, 1, 2, 3, 13, 14, 15, 16, 17, 18, 19, 35, 36};

}  // namespace

int RcCommandFlagIndex(int commandCode) {
    for (const CommandFlag& c : kCommandFlags)
        if (c.command == commandCode) return c.flag;
    return -1;
}

bool CRcCommandStatus::Create() {
    return m_block.Open(kRcCommandStatusName, sizeof(RcCommandStatusData)) != FALSE;
}

void CRcCommandStatus::Close() { m_block.Close(); }

int CRcCommandStatus::GetFlag(int commandCode) const {
    const int index = RcCommandFlagIndex(commandCode);
    const RcCommandStatusData* data = Data();
    return data && index >= 0 ? data->flags[index] : 0;
}

void CRcCommandStatus::ResetFlags() {
    RcCommandStatusData* data = Data();
    if (!data) return;
    for (int32_t& flag : data->flags) flag = 0;
    // The list holds slots, not command codes: slot 13 belongs to command 23.
    for (int index : kDefaultFlags) data->flags[index] = 1;
}

void CRcCommandStatus::Publish(LPCWSTR applicationPath, const RcPeer& peer) {
    RcCommandStatusData* data = Data();
    if (!peer.own || !peer.peer || !data) return;
    ResetFlags();
    // By now the defaults are written, but without a path the previous application text stays and
    // no message goes out.
    if (!applicationPath || !*applicationPath) return;
    WriteFixedText(data->application, applicationPath);
    // Windows gives the same number to every process that registers the same string, so both sides
    // agree on it without a shared constant.
    static const UINT message = RegisterWindowMessageW(kKelvoMessageName);
    PostMessageW(peer.peer, message, RCP_STATUS_PUBLISH, reinterpret_cast<LPARAM>(peer.own));
}

void OnKelvoMessage(UINT kelvoMessage, WPARAM code, LPARAM sender, RcPeer* peer, const CRcSoftwareIdentity& software) {
    const HWND from = reinterpret_cast<HWND>(sender);
    const LPARAM own = reinterpret_cast<LPARAM>(peer->own);
    switch (code) {
    case RCP_PEER_HELLO:
    case RCP_PEER_QUERY:
        // Both requests take the same path and differ only in the answer code; the answer carries
        // the page's window, so the software learns where to post.
        if (!software.Owns(from)) break;
        peer->peer = from;
        PostMessageW(from, kelvoMessage, code == RCP_PEER_HELLO ? RCP_PEER_HELLO_ANSWER : RCP_PEER_QUERY_ANSWER, own);
        break;
    case RCP_PEER_ANNOUNCE:
        if (software.Owns(from)) peer->peer = from;
        break;
    case RCP_STATUS_CHANGED:
        if (peer->own) PostMessageW(peer->own, WM_INT_RC_STATUS_CHANGED, 0, 0);
        break;
    default:
        break;
    }
}

namespace {

constexpr wchar_t kSoftwareAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Kelvo.exe";

}  // namespace

CRcSoftwareIdentity CRcSoftwareIdentity::FromRegistry() {
    std::vector<CString> programs;
    // A null value name reads the entry's default value. It is added before the "Path" candidate,
    // and either one may be absent.
    const CString registered = ReadRegistryString(HKEY_LOCAL_MACHINE, kSoftwareAppPaths, nullptr);
    if (!registered.IsEmpty()) programs.push_back(registered);
    const CString folder = ReadRegistryString(HKEY_LOCAL_MACHINE, kSoftwareAppPaths, L"Path");
    if (!folder.IsEmpty()) programs.push_back(folder + L"\\Kelvo.exe");
    return CRcSoftwareIdentity(std::move(programs));
}

