#include "winlist/AppWindowList.h"

#include <psapi.h>

#include <algorithm>

#include "taskmgr/ProcessImagePath.h"

namespace {

// Owner chains are short; the bound only guards against a chain that never ends.
constexpr int kMaxOwnerDepth = 64;
// Program paths longer than this are not read.
constexpr DWORD kMaxPathChars = 32768;

LONG_PTR ExStyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

// The program file of a process, from its first module's file name.
CString FirstModulePathOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return CString();
    CString path;
    HMODULE first = nullptr;
    DWORD needed = 0;
    if (EnumProcessModules(process, &first, sizeof(first), &needed) && first) {
        for (DWORD size = MAX_PATH; size <= kMaxPathChars; size += MAX_PATH) {
            const DWORD length = GetModuleFileNameExW(process, first, path.GetBufferSetLength(static_cast<int>(size)), size);
            if (length == 0) {
                path.Empty();
                break;
            }
            // A name that fills the buffer may have been cut: try a larger one.
            if (length < size - 1) {
                path.ReleaseBuffer(static_cast<int>(length));
                break;
            }
            path.Empty();
        }
    }
    CloseHandle(process);
    return path;
}

// The program file of a process. The system's image path comes first where it has
// one (Windows Vista on): reading the first module walks the process's loader data
// (milliseconds a process under Wine, while a touch waits for the list), and a 32-bit
// program cannot read a 64-bit process's modules at all. Earlier systems, and a path
// too long for the query, read the first module.
CString ProgramPathOf(DWORD processId) {
    CString path;
    if (GetProcessImagePath(processId, path)) return path;
    return FirstModulePathOf(processId);
}

}  // namespace

int EnumAppWindows::Refresh() {
    m_desktop = OpenInputDesktop(0, FALSE, MAXIMUM_ALLOWED);
    const HDESK previous = GetThreadDesktop(GetCurrentThreadId());
    const bool switched = m_desktop && SetThreadDesktop(m_desktop);
    m_shellWindow = GetShellWindow();

    m_entries.clear();
    EnumDesktopWindows(m_desktop, &EnumAppWindows::OnWindow, reinterpret_cast<LPARAM>(this));
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const std::unique_ptr<APPWINDOWENTRY>& entry) {
                                       return (entry->flags & APPWINDOWENTRY::kOnlyToolWindows) != 0;
                                   }),
                    m_entries.end());

    // A desktop still in use by this thread cannot be closed: go back first.
    if (switched) SetThreadDesktop(previous);
    if (m_desktop) CloseDesktop(m_desktop);
    m_desktop = nullptr;
    return GetCount();
}

BOOL CALLBACK EnumAppWindows::OnWindow(HWND window, LPARAM self) {
    reinterpret_cast<EnumAppWindows*>(self)->AddWindow(window);
    return TRUE;
}

void EnumAppWindows::AddWindow(HWND window) {
    if (!(GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE)) return;

    HWND root = window;
    for (int depth = 0; depth < kMaxOwnerDepth; ++depth) {
        const HWND owner = GetWindow(root, GW_OWNER);
        if (!owner || owner == m_shellWindow) break;
        root = owner;
    }
    const LONG_PTR rootEx = ExStyleOf(root);
    const LONG_PTR ex = ExStyleOf(window);

    if (window != root && (ex & WS_EX_APPWINDOW)) {
        root = window;  // an owned window that asks for its own switcher entry
    } else if (APPWINDOWENTRY* entry = FindEntry(root)) {
        if (entry->windowCount < APPWINDOWENTRY::kMaxWindows) entry->windows[entry->windowCount++] = window;
        if (!(ex & WS_EX_TOOLWINDOW)) entry->flags &= ~APPWINDOWENTRY::kOnlyToolWindows;
        return;
    }

    if ((rootEx & WS_EX_TOOLWINDOW) && !(ex & WS_EX_APPWINDOW) &&
        ((ex & WS_EX_TOOLWINDOW) || !(ex & WS_EX_CONTROLPARENT)))
        return;

    APPWINDOWENTRY* entry = CreateEntry(root, window);
    if (!(rootEx & WS_EX_TOOLWINDOW) && (ex & WS_EX_TOOLWINDOW)) entry->flags |= APPWINDOWENTRY::kOnlyToolWindows;
}

APPWINDOWENTRY* EnumAppWindows::CreateEntry(HWND root, HWND window) {
    std::unique_ptr<APPWINDOWENTRY> entry(new APPWINDOWENTRY);
    GetWindowThreadProcessId(root, &entry->processId);
    entry->path = ProgramPathOf(entry->processId);
    const int slash = entry->path.ReverseFind(L'\\');
    entry->nameOffset = entry->path.IsEmpty() ? 0 : slash + 1;
    entry->window = root;
    entry->windows[0] = window;
    entry->windowCount = 1;
    // Read without sending messages, so a hung application cannot stop the build.
    if (!InternalGetWindowText(root, entry->title, ARRAYSIZE(entry->title)))
        InternalGetWindowText(window, entry->title, ARRAYSIZE(entry->title));
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

APPWINDOWENTRY* EnumAppWindows::FindEntry(HWND root) const {
    for (const auto& entry : m_entries)
        if (entry->window == root) return entry.get();
    return nullptr;
}

const APPWINDOWENTRY* EnumAppWindows::GetEntry(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

const APPWINDOWENTRY* EnumAppWindows::FindByWindow(HWND window) const { return FindEntry(window); }
