// Synchronisation objects: critical section, events and mutexes, and a scoped lock.
#pragma once

#include <windows.h>

class CSyncObject {
public:
    virtual ~CSyncObject() = default;
    virtual BOOL Lock(DWORD timeout = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

// Owned by a thread, which may enter again while it holds the section; each Lock then needs its
// own Unlock from that thread.
class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() { InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() override { DeleteCriticalSection(&m_sect); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // The timeout is ignored: the call waits until the section is free.
    BOOL Lock(DWORD = INFINITE) override { EnterCriticalSection(&m_sect); return TRUE; }
    BOOL Unlock() override { LeaveCriticalSection(&m_sect); return TRUE; }
    operator CRITICAL_SECTION*() { return &m_sect; }

private:
    CRITICAL_SECTION m_sect;
};

// A kernel object with a wait: the base of events and mutexes.
class CHandleSyncObject : public CSyncObject {
public:
    ~CHandleSyncObject() override { if (m_hObject) CloseHandle(m_hObject); }
    CHandleSyncObject(const CHandleSyncObject&) = delete;
    CHandleSyncObject& operator=(const CHandleSyncObject&) = delete;
    BOOL Lock(DWORD timeout = INFINITE) override {
        const DWORD r = WaitForSingleObject(m_hObject, timeout);
        // An abandoned mutex, whose owner thread ended without releasing it, now belongs to the
        // caller, so it counts as locked. A timeout or a failed wait gives FALSE.
        return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
    operator HANDLE() const { return m_hObject; }
    // Null when the constructor of a derived class could not create the object; nothing else
    // reports that failure.
    HANDLE m_hObject = nullptr;

protected:
    CHandleSyncObject() = default;
};

class CEvent : public CHandleSyncObject {
public:
    // For an event, initiallyOwn means created signalled. Without manualReset, a successful Lock
    // uses up the signal and lets one waiter through.
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCWSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES security = nullptr) {
        m_hObject = CreateEventW(security, manualReset, initiallyOwn, name);
    }
    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    // Nothing is given back: a CSingleLock that ends does not signal the event again.
    BOOL Unlock() override { return TRUE; }
};

class CMutex : public CHandleSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCWSTR name = nullptr, LPSECURITY_ATTRIBUTES security = nullptr) {
        m_hObject = CreateMutexW(security, initiallyOwn, name);
    }
    // Fails unless the calling thread owns the mutex.
    BOOL Unlock() override { return ReleaseMutex(m_hObject); }
};

// Holds a lock for its lifetime (when asked to lock at once) and releases it at the end.
class CSingleLock {
public:
    // The object is not owned and must outlive this lock. With a null object Lock returns FALSE.
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE) : m_object(object) {
        if (initialLock) Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD timeout = INFINITE) {
        // A lock already held is not taken a second time, so a single Unlock releases it.
        if (!m_object || m_locked) return m_locked;
        m_locked = m_object->Lock(timeout);
        return m_locked;
    }
    BOOL Unlock() {
        if (m_object && m_locked) {
            m_object->Unlock();
            m_locked = FALSE;
        }
        return TRUE;
    }
    BOOL IsLocked() const { return m_locked; }

private:
    CSyncObject* m_object;
    BOOL m_locked = FALSE;
};
