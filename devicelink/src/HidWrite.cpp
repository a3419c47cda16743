#include "HidWrite.h"

#include <memory>

namespace {

// How long a cancelled write is given to end.
const DWORD kCancelWaitMs = 1000;

// What a write in flight uses, its own copy of the report among it.
struct WriteInFlight {
    OVERLAPPED overlapped = {};
    std::vector<BYTE> bytes;

    ~WriteInFlight() {
        if (overlapped.hEvent) CloseHandle(overlapped.hEvent);
    }
};

}  // namespace

bool WriteReportWithin(HANDLE handle, const std::vector<BYTE>& report, DWORD waitMs) {
    auto write = std::make_unique<WriteInFlight>();
    write->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!write->overlapped.hEvent) return false;
    write->bytes = report;
    const DWORD length = static_cast<DWORD>(write->bytes.size());
    if (!WriteFile(handle, write->bytes.data(), length, nullptr, &write->overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) return false;
        // Cancelled on the thread that made it, as CancelIo requires; a write that
        // ended meanwhile tells how it ended.
        if (WaitForSingleObject(write->overlapped.hEvent, waitMs) != WAIT_OBJECT_0) {
            CancelIo(handle);
            if (WaitForSingleObject(write->overlapped.hEvent, kCancelWaitMs) != WAIT_OBJECT_0) {
                static_cast<void>(write.release());  // the system may still use it: let go, never freed
                return false;
            }
        }
    }
    DWORD written = 0;
    return GetOverlappedResult(handle, &write->overlapped, &written, FALSE) && written == length;
}
