// The remote-control command status block "Local\RC_COMMAND_STATUS_DATA" shared with
// the maker's remote-control software (Kelvo): the remote-control page writes the
// foreground application's program path and asks the software which commands that
// application supports; the software answers with one flag per command.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "classlib/String.h"

#include "ipc/SharedBlock.h"
#include "taskmgr/ProgramIdentity.h"

constexpr int kRcCommandFlagCount = 37;

#pragma pack(push, 4)
struct RcCommandStatusData {
    WCHAR application[260];
    int32_t flags[kRcCommandFlagCount];
};
#pragma pack(pop)
static_assert(sizeof(RcCommandStatusData) == 668, "command status block");
static_assert(offsetof(RcCommandStatusData, flags) == 520, "flags");

constexpr WCHAR kRcCommandStatusName[] = L"Local\\RC_COMMAND_STATUS_DATA";
// The registered message both sides use.
constexpr WCHAR kKelvoMessageName[] = L"KelvoMessage-A3CF1D46-23CA-DA36-115A-243B9C446FE0";

// Codes (wParam) of the registered message.
enum : WPARAM {
    RCP_PEER_HELLO = 0x1001,
    RCP_PEER_HELLO_ANSWER = 0x1002,
    RCP_PEER_QUERY = 0x1100,
    RCP_PEER_QUERY_ANSWER = 0x1101,
    RCP_PEER_ANNOUNCE = 0x1102,
    RCP_STATUS_PUBLISH = 0x2100,
    RCP_STATUS_CHANGED = 0x2101,
};
// Posted to the page's own window when the software changed the flags.
constexpr UINT WM_INT_RC_STATUS_CHANGED = WM_APP + 1034;

// The page's window and the software's window.
struct RcPeer {
    HWND own = nullptr;
    HWND peer = nullptr;
};

// The flag number of a command code; -1 for codes without a flag.
int RcCommandFlagIndex(int commandCode);

class CRcCommandStatus {
public:
    CRcCommandStatus() = default;
    CRcCommandStatus(const CRcCommandStatus&) = delete;
    CRcCommandStatus& operator=(const CRcCommandStatus&) = delete;

    // Creates (or opens) and maps the block; false, and nothing held, on failure.
    bool Create();
    void Close();
    bool IsOpen() const { return Data() != nullptr; }

    // The command's flag; 0 for codes without a flag or without the block.
    int GetFlag(int commandCode) const;
    // Every flag 0, then the commands every application supports set to 1.
    void ResetFlags();
    // Writes the defaults and, for a non-empty path, the path, then asks the software
    // (RCP_STATUS_PUBLISH, own window in lParam). Nothing unless both windows are known.
    void Publish(LPCWSTR applicationPath, const RcPeer& peer);

    RcCommandStatusData* Data() const { return m_block.As<RcCommandStatusData>(); }

private:
    CNamedSharedBlock m_block;
};

// Who may be the page's peer: a window of the maker's remote-control software, whose
// program is the one registered under the App Paths entry "Kelvo.exe" (the entry's
// own value, or its "Path" folder + "\Kelvo.exe"). Any other window could otherwise
// make itself the peer and receive every key and the path of each foreground program.
class CRcSoftwareIdentity : public CProgramIdentity {
public:
    using CProgramIdentity::CProgramIdentity;
    // Read from the App Paths entry; without one no window is the software.
    static CRcSoftwareIdentity FromRegistry();
};

// The page's handling of the registered message's codes: hello and query store the
// sender as the peer and answer it; announce stores it; a sender that is not a
// window of the software is ignored. Status-changed posts WM_INT_RC_STATUS_CHANGED to
// the own window. Other codes are ignored.
void OnKelvoMessage(UINT kelvoMessage, WPARAM code, LPARAM sender, RcPeer* peer, const CRcSoftwareIdentity& software);
