// What the tests of the update dialogs share: a language file of test texts, a
// banner server that has nothing, and running the dialog's messages until a
// condition holds.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/String.h"
#include "framework/banner/QVWizetBanner.h"

namespace updtest {

inline void AddRecord(std::vector<BYTE>& bytes, int id, const std::wstring& text) {
    const DWORD length = static_cast<DWORD>((text.size() + 1) * 2);
    for (DWORD v : {static_cast<DWORD>(id), length})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
}

inline void WriteLanguageFile(const CString& path) {
    std::vector<BYTE> bytes;
    const std::pair<int, const wchar_t*> texts[] = {
        {150, L"File"},          {151, L"Total"},        {152, L"Start"},           {153, L"Cancel"},
        {154, L"Finish"},        {155, L"Press Start"},  {156, L"Press Finish"},    {157, L"Restart needed"},
        {158, L"Completed"},     {159, L"Restart in %d"}, {160, L"Closing in %d"},  {161, L"Update failed"},
        {162, L"Error"},         {163, L"%s update"},    {164, L"%s offer %s"},     {165, L"%s automatic %s"},
        {166, L"%s needs a new installation"},           {167, L"Press Download"},
    };
    for (const auto& t : texts) AddRecord(bytes, t.first, t.second);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

class NoBannerServer : public wizet::IBannerSource {
public:
    bool Download(const CStringA&, bool, const volatile LONG*, std::vector<BYTE>&) override { return false; }
};

// Lets the thread's messages and timers run until the condition holds.
inline bool RunUntil(const std::function<bool()>& done, DWORD limitMs = 15000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// The steps every scripted update dialog shares: its texts, a banner with nothing
// to show, and records of what it opened, restarted and announced.
template <class Dialog>
class ScriptedDialog : public Dialog {
public:
    explicit ScriptedDialog(const CString& folder) : m_folder(folder) {}
    std::vector<std::string> opened;
    std::vector<std::pair<int, int>> balloons;
    int restarts = 0;

protected:
    std::unique_ptr<wizet::CQVWizetBanner> MakeBanner() override {
        return std::make_unique<wizet::CQVWizetBanner>(101, m_folder, std::make_shared<NoBannerServer>());
    }
    CString LanguageFilePath() override { return m_folder + L"\\AUM_ENG.dat"; }
    void ShellOpen(const CStringA& target, const CStringA&) override { opened.push_back(std::string(target)); }
    void RestartWindows() override { ++restarts; }
    void ShowBalloon(int title, int body) override { balloons.emplace_back(title, body); }

    CString m_folder;
};

}  // namespace updtest
