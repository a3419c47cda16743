// The companion frame program for tests of Tapdeck.exe: its stand-in, started from
// bin\companion\Lumbra.exe and registered under the App Paths entry "Lumbra.exe" for
// as long as it runs (the entry as it was comes back afterwards). The main program
// takes a window for the companion's only when it is this program's.
#pragma once

#include <windows.h>

#include <string>

#include "LumbraStandin.h"
#include "TapdeckProcess.h"

// Lives for one test: the constructor registers the program, starts it and waits for its window;
// the destructor ends it before putting the entry back. It owns the process handles and the
// changed entry, so it is not copied.
class CCompanionProgram {
public:
    CCompanionProgram() {
        const std::wstring program = CTapdeckProcess::BesideThisProgram(L"companion\\Lumbra.exe");
        const std::wstring folder = program.substr(0, program.rfind(L'\\'));
        // Registered before the start, so the entry is in place before the window can exist. The
        // destructor therefore restores it even when the start fails.
        Register(program, folder);
        STARTUPINFOW startup = {sizeof(startup)};
        // CreateProcessW may write into its command line, so it gets a writable buffer; the quotes
        // keep a path with spaces one argument.
        std::wstring command = L"\"" + program + L"\"";
        if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                            &m_process)) {
            return;
        }
        // Looks every 20 ms for about ten seconds, then leaves the window null. The unsigned
        // difference stays right when the tick count wraps.
        for (const DWORD start = GetTickCount(); !m_window && GetTickCount() - start < 10000; Sleep(20)) {
            // Message-only windows are found only under HWND_MESSAGE. Another process may own one
            // of this class, so the process id decides.
            for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, kLumbraStandinClass, nullptr); w;
                 w = FindWindowExW(HWND_MESSAGE, w, kLumbraStandinClass, nullptr)) {
                DWORD process = 0;
                GetWindowThreadProcessId(w, &process);
                if (process == m_process.dwProcessId) m_window = w;
            }
        }
    }
    ~CCompanionProgram() {
        if (m_process.hProcess) {
            if (m_window) PostMessageW(m_window, WM_CLOSE, 0, 0);
            // A program still running after five seconds is terminated, so it does not outlive the
            // test.
            if (WaitForSingleObject(m_process.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        Restore();
    }
    CCompanionProgram(const CCompanionProgram&) = delete;
    CCompanionProgram& operator=(const CCompanionProgram&) = delete;

    // Its window, which the companion's codes name as their sender; null when it did not start.
    HWND Window() const { return m_window; }
    LPARAM Self() const { return reinterpret_cast<LPARAM>(m_window); }

private:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumbra.exe";

    void Register(const std::wstring& program, const std::wstring& folder) {
        HKEY key = nullptr;
        // Decides what Restore does: an entry that was there is written back, one that was not is
        // deleted.
        m_existed = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (m_existed) {
            m_oldProgram = Read(key, nullptr);
            m_oldFolder = Read(key, L"Path");
            RegCloseKey(key);
        }
        Write(program, folder);
    }
    void Restore() {
        if (m_existed) Write(m_oldProgram, m_oldFolder);
        else RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
    }
    static void Write(const std::wstring& program, const std::wstring& folder) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return;
        }
        // REG_SZ sizes are in bytes and count the terminator: 10 characters take 22 bytes.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                       static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
        RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    static std::wstring Read(HKEY key, const wchar_t* name) {
        wchar_t value[MAX_PATH] = {};
        // Keeps the last of the 260 characters zero, so text stored without a terminator still
        // ends.
        DWORD size = sizeof(value) - sizeof(wchar_t);
        return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS
                   ? std::wstring(value)
                   : std::wstring();
    }

    PROCESS_INFORMATION m_process = {};
    HWND m_window = nullptr;
    bool m_existed = false;
    std::wstring m_oldProgram, m_oldFolder;
};
