// What the transfer tests share: the test thread as the transfers' owner, the update
// server stand-in on a fresh folder, and file helpers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "classlib/Thread.h"
#include "framework/transfer/TransferMessages.h"
#include "updateserver/UpdateServerStandin.h"

struct TransferReport {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The test's own thread, standing for the worker that owns the transfers: reports
// queue up on it and Collect takes them.
class TransferTestOwner : public CWinThread {
public:
    TransferTestOwner() {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        // Reports an earlier test in this program left behind are not this test's.
        while (PeekMessageW(&msg, nullptr, WM_AU_ERROR, WM_AU_START_TRANSFER, PM_REMOVE)) {
        }
        m_nThreadID = GetCurrentThreadId();
        m_bAutoDelete = FALSE;
    }

    // Waits (generously) until busy() turns false, then takes every queued report. A
    // transfer posts all its reports before it stops being busy.
    std::vector<TransferReport> Collect(const std::function<bool()>& busy, DWORD deadlineMs = 60000) {
        const DWORD start = GetTickCount();
        while (busy() && GetTickCount() - start < deadlineMs) Sleep(5);
        EXPECT_FALSE(busy()) << "the transfer did not report in time";
        std::vector<TransferReport> reports;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_AU_ERROR, WM_AU_START_TRANSFER, PM_REMOVE)) {
            reports.push_back(TransferReport{msg.message, msg.wParam, msg.lParam});
        }
        return reports;
    }
};

// The error codes, in order.
inline std::vector<int> ErrorsOf(const std::vector<TransferReport>& reports) {
    std::vector<int> errors;
    for (const auto& r : reports)
        if (r.message == WM_AU_ERROR) errors.push_back(static_cast<int>(r.wParam));
    return errors;
}

inline int CompletionsOf(const std::vector<TransferReport>& reports) {
    int count = 0;
    for (const auto& r : reports) count += r.message == WM_AU_COMPLETE;
    return count;
}

// The progress values, in order; every report must carry stepCount.
inline std::vector<int> ProgressOf(const std::vector<TransferReport>& reports, int stepCount) {
    std::vector<int> values;
    for (const auto& r : reports) {
        if (r.message != WM_AU_PROGRESS) continue;
        EXPECT_EQ(stepCount, static_cast<int>(r.lParam));
        values.push_back(static_cast<int>(r.wParam));
    }
    return values;
}

inline std::vector<int> Steps(int from, int to) {
    std::vector<int> values;
    for (int i = from; i <= to; ++i) values.push_back(i);
    return values;
}

// Deterministic content of a given size.
inline std::string Content(size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

inline std::string ReadText(const CString& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void WriteText(const CString& path, const std::string& text) {
    CTempFolder::WriteBytes(path, text.data(), text.size());
}

inline bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

inline FILETIME TimeOf(WORD year, WORD month, WORD day, WORD hour = 12) {
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

inline FILETIME LastWriteOf(const CString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path, GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

inline bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A fresh folder, served by the stand-in, and a separate folder for downloads.
class ServedFolderTest : public testing::Test {
protected:
    void SetUp() override {
        m_server = std::make_unique<updserver::UpdateServer>(std::wstring(m_served.Path()));
        ASSERT_TRUE(m_server->Start());
        m_cancel = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override {
        m_server->Stop();
        CloseHandle(m_cancel);
    }
    CStringA Target(const char* name) const { return CStringA(m_downloads.Path()) + "\\" + name; }
    CString WideTarget(const char* name) const { return CString(Target(name)); }

    CTempFolder m_served;
    CTempFolder m_downloads;
    std::unique_ptr<updserver::UpdateServer> m_server;
    TransferTestOwner m_owner;
    HANDLE m_cancel = nullptr;
};

// A transfer object with its thread running, ended with the scope.
template <typename T>
class RunningTransfer {
public:
    RunningTransfer() : m_object(new T) { m_object->CreateThread(); }
    ~RunningTransfer() { EXPECT_TRUE(m_object->StopThread(30000)); }
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    std::function<bool()> Busy() const {
        T* object = m_object.get();
        return [object] { return object->IsTransferPending(); };
    }

private:
    std::unique_ptr<T> m_object;
};
