// A use-after-free detector for tests: objects made as Guarded<T> live on pages of
// their own, and deleting one makes its pages inaccessible instead of giving them
// back. A later read or write of the object faults; a vectored handler counts the
// fault, opens the pages again (the object's last contents are still there) and lets
// the program go on, so the test can fail with a clear count instead of crashing.
#pragma once

#include <windows.h>

#include <mutex>
#include <new>
#include <vector>

class GuardedHeap {
public:
    static void* Allocate(size_t size) {
        Instance();  // the handler is in place before the first object exists
        void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!block) throw std::bad_alloc();
        std::lock_guard<std::mutex> lock(Instance().m_lock);
        Instance().m_blocks.push_back({static_cast<BYTE*>(block), RoundUp(size), false});
        return block;
    }
    static void Free(void* pointer) {
        if (!pointer) return;
        std::lock_guard<std::mutex> lock(Instance().m_lock);
        for (Block& block : Instance().m_blocks)
            if (block.start == pointer && !block.freed) {
                block.freed = true;
                DWORD old = 0;
                VirtualProtect(block.start, block.size, PAGE_NOACCESS, &old);
            }
    }
    // Faults on freed objects since the start of the process.
    static LONG UseAfterFreeCount() { return Instance().m_faults; }
    // Whether the object at pointer was deleted.
    static bool IsFreed(const void* pointer) {
        std::lock_guard<std::mutex> lock(Instance().m_lock);
        for (const Block& block : Instance().m_blocks)
            if (block.start == pointer) return block.freed;
        return false;
    }

private:
    struct Block {
        BYTE* start;
        SIZE_T size;
        bool freed;
    };
    GuardedHeap() { AddVectoredExceptionHandler(1, &GuardedHeap::OnException); }
    static GuardedHeap& Instance() {
        static GuardedHeap heap;
        return heap;
    }
    static SIZE_T RoundUp(size_t size) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return (size + info.dwPageSize - 1) / info.dwPageSize * info.dwPageSize;
    }
    static LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        const BYTE* address = reinterpret_cast<const BYTE*>(record->ExceptionInformation[1]);
        GuardedHeap& heap = Instance();
        for (Block& block : heap.m_blocks)  // no lock: the faulting thread may hold it
            if (block.freed && address >= block.start && address < block.start + block.size) {
                InterlockedIncrement(&heap.m_faults);
                DWORD old = 0;
                VirtualProtect(block.start, block.size, PAGE_READWRITE, &old);
                return EXCEPTION_CONTINUE_EXECUTION;
            }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    std::mutex m_lock;
    std::vector<Block> m_blocks;
    volatile LONG m_faults = 0;
};

template <class T>
class Guarded : public T {
public:
    using T::T;
    static void* operator new(size_t size) { return GuardedHeap::Allocate(size); }
    static void operator delete(void* pointer) { GuardedHeap::Free(pointer); }
};
