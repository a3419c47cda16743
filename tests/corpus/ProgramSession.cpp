/*
 * Runs one program of the table from start to end and tells its own windows from foreign ones.
 * Start launches the process, WaitForWindows polls until a window shows, Answers probes those
 * windows, and Close asks for the end before forcing it. The waiting loops pump the calling
 * thread's messages, so a manager window made on that thread can still answer the program
 * meanwhile.
 */
#include "ProgramSession.h"

#include "../../manager/agent/ManagerIpcCodes.h"
#include "../../shell/core/app/main/tests/faketouch/FakeTouchBlock.h"
#include "ipc/SharedBlock.h"
#include "ipc/TapdeckIpc.h"

namespace {

constexpr wchar_t kManagerClass[] = L"PalmoraCorpusManager";
bool IsForeign(HWND window, const ProgramRow& row) {
    WCHAR title[128] = {};
    // Reads the title without sending the window a message, so a hung program cannot block the
    // corpus here. Titles must match exactly.
    InternalGetWindowText(window, title, 128);
    for (const wchar_t* foreign : row.foreignWindowTitles)
        if (wcscmp(title, foreign) == 0) return true;
    return false;
}

}  // namespace

CCorpusManagerWindow::CCorpusManagerWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kManagerClass;
    RegisterClassW(&wc);
    // A message-only window: it is reached through its handle and receives no broadcasts.
    m_window = CreateWindowW(kManagerClass, L"corpus manager", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                             nullptr);
}

CCorpusManagerWindow::~CCorpusManagerWindow() { DestroyWindow(m_window); }

void CCorpusManagerWindow::Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    // Runs at least one pass even for 0 ms. The unsigned difference stays right when the tick
    // count wraps.
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

std::wstring ExpandArguments(const wchar_t* arguments, HWND manager) {
    std::wstring text = arguments ? arguments : L"";
    const std::wstring handle = std::to_wstring(reinterpret_cast<INT_PTR>(manager));
    // 9 is the length of "{manager}". The decimal handle cannot contain the placeholder, so the
    // search ends; handle 0x1234 turns "/hwnd:{manager}" into "/hwnd:4660".
    for (size_t at; (at = text.find(L"{manager}")) != std::wstring::npos;) text.replace(at, 9, handle);
    return text;
}

// Only a reference to the row is kept, so the row must outlive the session; those of ProgramRows()
// do.
CProgramSession::CProgramSession(const ProgramRow& row, HWND manager) : m_row(row), m_manager(manager) {}

CProgramSession::~CProgramSession() {
    if (m_process.IsStarted() && !m_process.HasEnded()) Close();
}

bool CProgramSession::Start(const std::wstring& arguments) {
    std::vector<std::wstring> environment;
    if (wcsstr(m_row.exe, L"faketouch\\")) {
        // The fake touch library reads its block by the suffix in its environment.
        const std::wstring suffix = L"Corpus" + std::to_wstring(GetCurrentProcessId());
        // The block is filled before the process starts, so its values are there when the library
        // first looks, and it is held by the session while the program runs.
        m_fakeTouch = std::make_unique<CNamedSharedBlock>();
        if (m_fakeTouch->Open((std::wstring(kFakeTouchBlockPrefix) + suffix).c_str(), sizeof(FAKE_TOUCH_BLOCK))) {
            auto* block = m_fakeTouch->As<FAKE_TOUCH_BLOCK>();
            block->deviceCount = 1;
            block->brightness = 60;
            block->initWaitMs = m_fakeTouchInitWaitMs;
        }
        environment.push_back(std::wstring(kFakeTouchBlockVariable) + L"=" + suffix);
    }
    return m_process.Start(CorpusFolder() + m_row.exe, arguments, environment);
}

std::vector<HWND> CProgramSession::Windows() const {
    std::vector<HWND> windows;
    for (HWND window : WindowsOfProcess(m_process.ProcessId()))
        if (!IsForeign(window, m_row)) windows.push_back(window);
    return windows;
}

bool CProgramSession::WaitForWindows(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        if (m_process.HasEnded()) return false;
        if (!Windows().empty()) return true;
        CCorpusManagerWindow::Pump(50);
    }
    // A last look catches a window that came during the final pump, and gives a timeout of 0 one
    // check.
    return !Windows().empty();
}

bool CProgramSession::Answers(DWORD timeoutMs, HWND* silent) const {
    return ProcessAnswers(Windows(), timeoutMs, silent);
}

void CProgramSession::Close() {
    if (!m_process.IsStarted() || m_process.HasEnded()) return;
    for (HWND window : Windows()) {
        // GetParent also returns the owner of an owned popup, so such dialogs are skipped along
        // with child windows.
        if (GetParent(window)) continue;
        // Posted rather than sent, so a hung window cannot hold up Close. WM_CLOSE comes last,
        // behind the program's own requests in the queue.
        PostMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(m_manager));
        PostMessageW(window, TapdeckIpcMessage(), TD_AGENT_CLOSE_MANAGER, 0);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    const DWORD start = GetTickCount();
    while (!m_process.HasEnded() && GetTickCount() - start < 5000) CCorpusManagerWindow::Pump(50);
    if (!m_process.HasEnded()) {
        m_process.Terminate();
        m_process.HasEnded(5000);
    }
}
