/*
 * Turns device events into delayed HID scans and publishes what they find. OnDeviceChange arms a
 * countdown, OnTick lowers it, and at zero the previous scan is stopped and a new thread started.
 * A scan writes into Results, which it shares with the watcher, and then posts a message;
 * GetDevices and GetCounts hand out copies. The stop flag is raised under the lock that a scan
 * holds while publishing, so a stopped scan can no longer change the results or post.
 */
#include "watcher/ConnectionWatcher.h"

#include <new>
#include <utility>

#include "classlib/Sync.h"
#include "dll/Cdll.h"

// The device list and counts, written by scan threads and read by the library.
struct CConnectionWatcher::Results {
    CCriticalSection lock;
    std::vector<CWatchedDevice> devices;
    TouchDeviceCounts counts{};
};

// What one scan thread works with; it holds its own reference, so a scan left to
// finish alone never touches a watcher that is gone.
struct CConnectionWatcher::ScanJob {
    std::shared_ptr<Results> results;
    HidLister listHidDevices;
    HWND window = nullptr;
    UINT message = 0;
    std::atomic<bool> stop{false};  // raised under the results lock
};

// Handed to a new scan thread, which takes ownership of it and of the module
// reference.
struct CConnectionWatcher::ScanStart {
    std::shared_ptr<ScanJob> job;
    HMODULE module;
};

CConnectionWatcher::HidLister CConnectionWatcher::SystemHidLister() {
    return [](std::vector<CHidDeviceEntry>& devices, const std::atomic<bool>& stop) {
        CHidHelper helper;
        if (!helper.Enumerate(&stop)) return false;
        devices = helper.GetDevices();
        return true;
    };
}

CConnectionWatcher::CConnectionWatcher(HidLister listHidDevices, CDevNotifyHelper::RegistryReader readRegistry)
    : m_notifications(readRegistry), m_listHidDevices(std::move(listHidDevices)), m_results(new Results) {}

CConnectionWatcher::~CConnectionWatcher() { Stop(); }

void CConnectionWatcher::Bind(HWND window) {
    m_window = window;
    // Registered before the listing, so a device plugged in meanwhile still raises an event.
    m_notifications.Register(window);
    // An arrival that the helper held back as undecided gets the same settle time as a plain touch
    // arrival once its record runs out.
    m_notifications.SetExpiryCallback([this] { ArmSettle(kSettleAfterTouchArrival); });

    std::vector<CHidDeviceEntry> hidDevices;
    // This listing runs on the caller's thread and is not meant to be stopped; the flag only fills
    // the parameter.
    const std::atomic<bool> never{false};
    std::vector<CWatchedDevice> devices;
    if (m_listHidDevices && m_listHidDevices(hidDevices, never)) devices = SelectWatchedDevices(hidDevices);
    const TouchDeviceCounts counts = CountUsableDevices(devices);
    {
        CSingleLock lock(&m_results->lock, TRUE);
        m_results->devices = std::move(devices);
        m_results->counts = counts;
    }
    // SendMessageW returns after the window has handled the message, so the results must be stored
    // before this.
    if (AnyDevice(counts)) ::SendMessageW(m_window, m_message, PMR_CONNECTION_CHANGED_CODE, 0);
}

void CConnectionWatcher::OnDeviceChange(WPARAM event, LPARAM header) {
    if (m_stopped) return;
    switch (m_notifications.ParseDeviceChangeNotification(event, header)) {
    case DNHKELVO_TOUCH_ARRIVAL: ArmSettle(kSettleAfterTouchArrival); break;
    case DNHKELVO_ADAPTER_ARRIVAL: ArmSettle(kSettleAfterAdapterArrival); break;
    case DNHKELVO_TOUCH_REMOVAL:
    case DNHKELVO_ADAPTER_REMOVAL: ArmSettle(kSettleAfterRemoval); break;
    default: break;
    }
}

// The latest event wins, even with a shorter time: a removal (5) during an adapter's 125 ticks
// brings the scan forward to 5 ticks from now, one second at 200 ms a tick.
void CConnectionWatcher::ArmSettle(int ticks) {
    m_armed = 1;
    m_countdown = ticks;
}

void CConnectionWatcher::OnTick() {
    if (m_stopped) return;
    // Comes before the armed check because an expiry in here can arm the countdown. That same tick
    // then counts already, so 15 becomes 14.
    m_notifications.OnTick();
    if (!m_armed) return;
    if (--m_countdown > 0) return;
    m_armed = 0;
    // Must come first, since StartScanThread overwrites the job and the thread handle.
    StopScanThread();
    StartScanThread();
}

void CConnectionWatcher::Stop() {
    m_stopped = true;
    m_armed = 0;
    m_notifications.Clear();
    {
        // A scan that is publishing finishes before this block and its list is cleared here; a
        // later one sees the flag and leaves the list empty.
        CSingleLock lock(&m_results->lock, TRUE);
        if (m_scan) m_scan->stop = true;
        m_results->devices.clear();
    }
    StopScanThread();
}

std::vector<CWatchedDevice> CConnectionWatcher::GetDevices() const {
    CSingleLock lock(&m_results->lock, TRUE);
    return m_results->devices;
}

TouchDeviceCounts CConnectionWatcher::GetCounts() const {
    CSingleLock lock(&m_results->lock, TRUE);
    return m_results->counts;
}

bool CConnectionWatcher::IsScanning() const {
    // The handle stays set after a scan has ended, so a wait of zero is needed to tell a running
    // thread from a finished one.
    return m_scanThread && ::WaitForSingleObject(m_scanThread, 0) == WAIT_TIMEOUT;
}

void CConnectionWatcher::StartScanThread() {
    auto job = std::make_shared<ScanJob>();
    job->results = m_results;
    job->listHidDevices = m_listHidDevices;
    job->window = m_window;
    job->message = m_message;

    HMODULE module = Cdll::ReferenceOwnModule();
    if (!module) return;
    auto* start = new (std::nothrow) ScanStart{job, module};
    // Starts suspended so that the priority and the members are set before the scan runs.
    HANDLE thread = start ? ::CreateThread(nullptr, 0, &ScanThreadMain, start, CREATE_SUSPENDED, nullptr) : nullptr;
    if (!thread) {
        // No thread took over the start data and the module reference, so both are given back
        // here.
        delete start;
        ::FreeLibrary(module);
        return;
    }
    ::SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
    m_scan = std::move(job);
    m_scanThread = thread;
    ::ResumeThread(thread);
}

void CConnectionWatcher::StopScanThread() {
    if (m_scanThread) {
        {
            CSingleLock lock(&m_results->lock, TRUE);
            if (m_scan) m_scan->stop = true;
        }
        // A scan still busy after the wait finishes alone: it owns what it uses.
        ::WaitForSingleObject(m_scanThread, kStopWaitMs);
        ::CloseHandle(m_scanThread);
        m_scanThread = nullptr;
    }
    m_scan.reset();
}

DWORD WINAPI CConnectionWatcher::ScanThreadMain(LPVOID param) {
    auto* start = static_cast<ScanStart*>(param);
    const HMODULE module = start->module;
    {
        // The job is released at the end of this block, because FreeLibraryAndExitThread does not
        // return and would skip its destructor.
        const std::shared_ptr<ScanJob> job = std::move(start->job);
        delete start;
        RunScan(*job);
    }
    ::FreeLibraryAndExitThread(module, 0);
    return 0;
}

void CConnectionWatcher::RunScan(ScanJob& job) {
    if (job.stop) return;
    std::vector<CHidDeviceEntry> hidDevices;
    // A scan that failed says nothing about which devices are there.
    if (!job.listHidDevices || !job.listHidDevices(hidDevices, job.stop) || job.stop) return;
    std::vector<CWatchedDevice> devices = SelectWatchedDevices(hidDevices);
    if (job.stop) return;
    const TouchDeviceCounts counts = CountUsableDevices(devices);

    CSingleLock lock(&job.results->lock, TRUE);
    // Checked again under the lock, since a stop may have come while this thread waited for it.
    if (job.stop) return;
    // Only changed counts replace the stored list; the message goes out either way.
    if (counts != job.results->counts) {
        job.results->devices = std::move(devices);
        job.results->counts = counts;
    }
    ::PostMessageW(job.window, job.message, PMR_CONNECTION_CHANGED_CODE, 1);
}
