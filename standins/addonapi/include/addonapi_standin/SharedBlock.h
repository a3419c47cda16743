// A process's view of the stand-in's configuration block, created by whichever side
// comes first (the system zero-fills a new block), with its mutex and event.
#pragma once

#include "addonapi_standin/StandinBlock.h"

namespace addonapi_standin {

class SharedBlock {
public:
    explicit SharedBlock(DWORD processId = GetCurrentProcessId()) {
        m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Block),
                                       BlockName(processId).c_str());
        if (m_mapping) m_block = static_cast<Block*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Block)));
        m_mutex = CreateMutexW(nullptr, FALSE, MutexName(processId).c_str());
        m_signal = CreateEventW(nullptr, FALSE, FALSE, SignalName(processId).c_str());
    }
    ~SharedBlock() {
        if (m_block) UnmapViewOfFile(m_block);
        if (m_mapping) CloseHandle(m_mapping);
        if (m_mutex) CloseHandle(m_mutex);
        if (m_signal) CloseHandle(m_signal);
    }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    bool IsOpen() const { return m_block && m_mutex && m_signal; }
    Block& Data() { return *m_block; }
    HANDLE Signal() const { return m_signal; }

    // Holds the block's mutex; an owner that died still leaves the block usable.
    class Lock {
    public:
        explicit Lock(SharedBlock& block) : m_mutex(block.m_mutex) { WaitForSingleObject(m_mutex, INFINITE); }
        ~Lock() { ReleaseMutex(m_mutex); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        HANDLE m_mutex;
    };

private:
    HANDLE m_mapping = nullptr;
    Block* m_block = nullptr;
    HANDLE m_mutex = nullptr;
    HANDLE m_signal = nullptr;
};

}  // namespace addonapi_standin
