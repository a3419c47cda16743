// The manager's shared block "Local\PalmoUI_Common_IPC": one 32-bit value, 1 when
// the computer is on a network and 0 when not (0 until a main program first asks
// with code 3000). Made on the paging file with a null DACL so that every process
// of the session may open it, and mapped for the manager's whole life.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr LPCWSTR kCommonIpcName = L"Local\\PalmoUI_Common_IPC";

struct CommonIpcBlock {
    uint32_t networkConnected;
};
static_assert(sizeof(CommonIpcBlock) == 4, "the block main programs read");

// One mapping of the block and its view; both are released with the object.
class CCommonIpcMemory {
public:
    CCommonIpcMemory() = default;
    ~CCommonIpcMemory();
    CCommonIpcMemory(const CCommonIpcMemory&) = delete;
    CCommonIpcMemory& operator=(const CCommonIpcMemory&) = delete;

    // Creates (or opens, when it exists) the named block and maps it. FALSE when the
    // mapping or its view cannot be made; nothing is then held.
    BOOL Create(LPCWSTR name = kCommonIpcName);
    BOOL IsMapped() const { return m_pBlock != nullptr; }
    // FALSE when the block is not mapped.
    BOOL WriteNetworkConnected(BOOL connected);
    HANDLE GetMapping() const { return m_hMapping; }

private:
    HANDLE m_hMapping = nullptr;
    volatile CommonIpcBlock* m_pBlock = nullptr;
};

// The process's block: created once, before the program object starts, and kept
// until the process ends. TRUE when it is mapped.
BOOL CreateCommonIpcMemory();
// Code 3000: publishes the network state in the process's block; FALSE (nobody else
// sees a change) when the block could not be created.
BOOL PublishNetworkConnected(BOOL connected);
