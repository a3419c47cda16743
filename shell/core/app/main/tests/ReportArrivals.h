// The road a controller's report takes to the program, walked by a reader of the
// test's own: it reads the simulated controller's HID interface as the device link's
// reader does (a read on a handle of its own, which the driver host completes through
// the Wine server, waited for by a thread of the reader's priority in a process the
// system schedules as it does the program, started by it) and stamps each report as it
// arrives. A touch the program cut or lost although the controller handed its samples
// over at pace is the machine's doing when this reader, too, got no sample of the touch
// for as long as the program takes for a finger that left.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CReportArrivals {
public:
    struct Arrival {
        LONGLONG at;  // performance counter
        std::vector<uint8_t> bytes;
    };

    CReportArrivals() = default;
    ~CReportArrivals() {
        Close();
        CloseHandle(m_stop);
    }
    CReportArrivals(const CReportArrivals&) = delete;
    CReportArrivals& operator=(const CReportArrivals&) = delete;

    // Starts reading the HID interface at path, whose input reports are reportLength
    // bytes (the id byte included). Input reaches a handle only once it is open: open
    // before the reports of interest are played.
    bool Open(const std::wstring& path, size_t reportLength) {
        Close();
        m_device = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
        if (m_device == INVALID_HANDLE_VALUE) return false;
        ResetEvent(m_stop);
        m_thread = std::thread([this, reportLength] { Read(reportLength); });
        return true;
    }
    // Stops reading; call before the device is unplugged.
    void Close() {
        if (m_thread.joinable()) {
            SetEvent(m_stop);
            m_thread.join();
        }
        if (m_device != INVALID_HANDLE_VALUE) CloseHandle(m_device);
        m_device = INVALID_HANDLE_VALUE;
    }
    // The reports that arrived at or after a performance-counter time, oldest first.
    std::vector<Arrival> Since(LONGLONG from) {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<Arrival> found;
        for (const Arrival& arrival : m_arrivals)
            if (arrival.at >= from) found.push_back(arrival);
        return found;
    }
    // Keeps a report that arrived at a performance-counter time (the reader keeps each
    // it read; a test of the evidence keeps the arrivals it plays).
    void Record(LONGLONG at, std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_arrivals.size() == kMostKept) m_arrivals.erase(m_arrivals.begin());
        m_arrivals.push_back({at, std::move(bytes)});
    }

private:
    // The newest this many reports are kept (a test judges a touch soon after it).
    static constexpr size_t kMostKept = 4096;

    void Read(size_t reportLength) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);  // as the device link's reader
        const HANDLE read = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::vector<uint8_t> buffer(reportLength);
        for (;;) {
            OVERLAPPED overlapped = {};
            overlapped.hEvent = read;
            DWORD length = 0;
            if (!ReadFile(m_device, buffer.data(), static_cast<DWORD>(buffer.size()), &length, &overlapped)) {
                if (GetLastError() != ERROR_IO_PENDING) break;  // the device went
                const HANDLE waits[2] = {read, m_stop};
                if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                    CancelIo(m_device);
                    GetOverlappedResult(m_device, &overlapped, &length, TRUE);
                    break;
                }
                if (!GetOverlappedResult(m_device, &overlapped, &length, FALSE)) break;
            }
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            Record(now.QuadPart, std::vector<uint8_t>(buffer.begin(), buffer.begin() + length));
        }
        CloseHandle(read);
    }

    HANDLE m_device = INVALID_HANDLE_VALUE;
    HANDLE m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<Arrival> m_arrivals;
};
