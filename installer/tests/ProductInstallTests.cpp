// The product as a user installs it, in the product tests' own Wine prefix: this
// build's installer installs it silently into a test folder with everything the
// programs look for in the registry; the manager, started as its start-up entry
// starts it, runs the real main program on a simulated touch monitor until that
// one runs on its monitor and shows the float button; the manager's Exit ends both;
// the uninstaller removes what the installer wrote and keeps the user's profiles.
// The prefix is a Windows 7 one: the programs are told 6.1 and use the display control
// variant the display adapter's software brings there.
// The product so installed is updated by its own updaters while it runs; and an
// installation protects its folder, never goes back to an older version and closes
// running updaters first.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstalledProductTest.h"
#include "EndToEndSupport.h"
#include "FolderLink.h"
#include "HostEntries.h"
#include "LingeringProgram.h"
#include "OpenToUsers.h"
#include "MessagePump.h"
#include "ProcessWindows.h"
#include "firmware/strings/FwNames.h"
#include "framework/names/UpdaterNames.h"
#include "framework/protocol/UpdateProtocol.h"
#include "framework/signature/PublisherKey.h"
#include "ProcessInspection.h"
#include "ProductSession.h"
#include "ScreenCapture.h"
#include "SimTouchMonitor.h"
#include "TempFolder.h"
#include "TouchScript.h"
#include "TestSigner.h"
#include "updateserver/UpdateServerStandin.h"

namespace {

using product::ReadMachineNumber;
using product::ReadMachineText;

const std::wstring kAppPaths = product::kAppPathsKey;

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring SpecialFolder(int id) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring StartMenuFolder() { return SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\Tapdeck"; }
std::wstring UserProfileFolder() { return SpecialFolder(CSIDL_APPDATA) + L"\\OSTREL\\Tapdeck"; }

void SetMachineText(const wchar_t* value, const std::wstring& text) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, product::kProductKey, value, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// A folder link a test makes (FolderLink.h), removed with its owner (HostEntries.h),
// never what it leads to.
class CFolderLink {
public:
    CFolderLink(const std::wstring& link, const std::wstring& target)
        : m_link(link), m_made(linktest::MakeFolderLink(Narrow(link), Narrow(target))) {}
    ~CFolderLink() {
        if (m_made) installtrust::RemoveHostEntry(Narrow(m_link));
    }
    CFolderLink(const CFolderLink&) = delete;
    CFolderLink& operator=(const CFolderLink&) = delete;

    bool Made() const { return m_made; }
    const std::wstring& Path() const { return m_link; }

private:
    static std::string Narrow(const std::wstring& path) { return std::string(CStringA(path.c_str()).GetString()); }
    std::wstring m_link;
    bool m_made;
};

// A folder a test makes outside its temporary folders, removed with all it holds.
class CFolderRemoval {
public:
    explicit CFolderRemoval(const std::wstring& folder) : m_folder(folder) {}
    ~CFolderRemoval() { CTempFolder::RemoveTree(m_folder.c_str()); }
    CFolderRemoval(const CFolderRemoval&) = delete;
    CFolderRemoval& operator=(const CFolderRemoval&) = delete;

private:
    std::wstring m_folder;
};

// Stands for a running manager during one setup, to do the work given between the
// setup's check of the program folder and the earlier installation's move: the setup
// asks the running manager to quit (the updaters' message, broadcast) after that check,
// and waits for the manager's single-instance mutex to go before the move. This one
// holds that mutex until it has done the work, once the setup asked.
class CWorkAtTheManagersQuit {
public:
    explicit CWorkAtTheManagersQuit(std::function<void()> work)
        : m_work(std::move(work)), m_quitMessage(RegisterWindowMessageA(aunames::kAutoUpdateIpcMessage)) {
        m_mutex = CreateMutexW(nullptr, FALSE, kManagerMutex);
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &CWorkAtTheManagersQuit::Run, this, 0, nullptr);
        if (m_thread) WaitForSingleObject(m_ready, INFINITE);
    }
    ~CWorkAtTheManagersQuit() {
        if (m_window) PostMessageW(m_window, WM_CLOSE, 0, 0);
        if (m_thread) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
        }
        CloseHandle(m_ready);
        if (m_mutex) CloseHandle(m_mutex);
    }
    CWorkAtTheManagersQuit(const CWorkAtTheManagersQuit&) = delete;
    CWorkAtTheManagersQuit& operator=(const CWorkAtTheManagersQuit&) = delete;

    // Whether the mutex stood and a window listened before any setup ran.
    bool Standing() const { return m_mutex && m_window; }
    // Whether the setup asked, and the work was done before the mutex went.
    bool Done() const { return m_done; }

private:
    // The manager's single-instance mutex (manager/app/ManagerApp.h).
    static constexpr wchar_t kManagerMutex[] = L"PALMOUIMAN_63AB1FC5-43B0-4116-9533-DFFD67A7BE97";

    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<CWorkAtTheManagersQuit*>(parameter);
        WNDCLASSW kind = {};
        kind.lpfnWndProc = &CWorkAtTheManagersQuit::WindowProc;
        kind.hInstance = GetModuleHandleW(nullptr);
        kind.lpszClassName = L"PalmoraProductTestManagersQuit";
        RegisterClassW(&kind);
        // Top-level (a broadcast reaches no message-only window), hidden.
        self->m_window = CreateWindowExW(0, kind.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                         kind.hInstance, self);
        SetEvent(self->m_ready);
        if (!self->m_window) return 1;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        return 0;
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<CWorkAtTheManagersQuit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == self->m_quitMessage && wParam == updprotocol::kCodeManagerMustClose && !self->m_done) {
            self->m_work();
            self->m_done = true;
            CloseHandle(self->m_mutex);
            self->m_mutex = nullptr;
            return 0;
        }
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            return 0;
        }
        if (message == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(window, message, wParam, lParam);
    }

    std::function<void()> m_work;
    const UINT m_quitMessage;
    HANDLE m_mutex = nullptr;
    HANDLE m_ready = nullptr;
    HANDLE m_thread = nullptr;
    HWND m_window = nullptr;
    std::atomic<bool> m_done{false};
};

// A file everyone may change, as an earlier, unprotected installation could hold one.
void WriteOpenToEveryone(const std::wstring& path) {
    CTempFolder::WriteBytes(path.c_str(), "earlier", 7);
    PSECURITY_DESCRIPTOR open = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &open,
                                                                     nullptr));
    EXPECT_TRUE(SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, open));
    LocalFree(open);
}

// Where the setup writes its note: "Tapdeck Setup.txt" in the temporary folder, or
// "Tapdeck Setup (2).txt" and so on when something it cannot remove holds that name.
std::wstring SetupNotePath(int number = 1) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    if (number == 1) return std::wstring(temp) + L"Tapdeck Setup.txt";
    return std::wstring(temp) + L"Tapdeck Setup (" + std::to_wstring(number) + L").txt";
}

// What the setup told of the earlier installation it moved aside, or of why it could
// not: its note (UTF-16 with a byte order mark).
std::wstring SetupNote(int number = 1) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(SetupNotePath(number).c_str());
    if (bytes.size() < 2) return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
}

std::string ReadText(const std::wstring& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

// Whether the note holds the text.
testing::AssertionResult NoteHolds(const std::wstring& note, const std::wstring& text) {
    if (note.find(text) != std::wstring::npos) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(text) << " is not in the setup's note "
                                       << testing::PrintToString(note);
}

// The outside components the product loads from its own folder, which no setup of
// ours installs, in the order the setup names them.
const wchar_t* const kOutsideComponents[] = {L"Wirelet.dll", L"Palmora_Varu_w7.dll", L"uQRVA.dll",
                                             L"PalmoUITextInput.exe", L"RazaveSvc.exe"};

// The processes that run a program file (compared without regard to case).
std::vector<DWORD> ProcessesOf(const std::wstring& program) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry = {sizeof entry};
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, path, &size) && _wcsicmp(path, program.c_str()) == 0)
            ids.push_back(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return ids;
}

// The files under root\folder and its subfolders, as paths from root ("Img\a\b.png").
std::vector<std::wstring> FilesUnder(const std::wstring& root, const std::wstring& folder) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(root) / folder;
    std::vector<std::wstring> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            files.push_back(folder + L"\\" + it->path().lexically_relative(top).make_preferred().wstring());
    }
    return files;
}

// The folders installed whole beside the programs: language files and skin pictures.
const wchar_t* const kProgramFolders[] = {L"Lang", L"Img", L"ImgHD"};

// The installation's machine values the programs read, with the values they start with.
struct MachineText {
    const wchar_t* value;
    const wchar_t* text;
};
const MachineText kMachineTexts[] = {
    {L"Ver", L"1.00"},
    {L"Bld", L"0001"},
    {L"AU_UrlVerInfo", L"http://update.ostrel.com/Tapdeck/verinfo.xml"},
    {L"AU_Tempfile", L"verinfo_tf.xml"},
    {L"AU_PatchInfofile", L"LocalUpdateInfo.xml"},
    {L"AU_BannerInfo", L"http://update.ostrel.com/Tapdeck/banner/bannerinfo.xml"},
    {L"FU_UrlVerInfo", L"http://update.ostrel.com/Tapdeck/verinfo_hw.xml"},
    {L"FU_Tempfile", L"verinfo_hw_tf.xml"},
    // Every language file lies in the Lang folder, and the updaters look there.
    {L"AU_LangFolder", L"Lang"},
    {L"FU_LangFolder", L"Lang"},
};

// The product's programs, libraries and language files, and what must not be
// installed: the outside components' stand-ins and the build's test programs.
const wchar_t* const kInstalledFiles[] = {
    L"Tapdeck.exe",       L"Tapdeck Manager.exe", L"QvAUDnldMng.exe",     L"QvAUCpyMng.exe",
    L"QvVerMng.exe",      L"QV_RC.dll",           L"PalmoraTouchApi.dll", L"Palmora_Varu.dll",
    L"JW_COM.dll",        L"Uninstall.exe",       L"Lang\\TD_ENG.dat",    L"Lang\\PalmoUI_ENG.dat",
};
// The works of others the installed notices name, each with a passage of its licence.
struct ThirdPartyWork {
    const char* name;
    const char* licencePassage;
};
const ThirdPartyWork kThirdPartyWorks[] = {
    {"zlib", "This software is provided 'as-is', without any express or implied"},
    {"minizip", "contrib/minizip"},
    {"MinGW-w64 runtime, with its winpthreads thread library", "mingw-w64-libraries/winpthreads"},
    {"GCC runtime libraries", "GCC RUNTIME LIBRARY EXCEPTION"},
    {"Material Design icons", "TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION"},
    {"DejaVu fonts", "Bitstream Vera"},
    {"ISO country flags", "public-domain"},
    {"NSIS", "Nullsoft"},
};

const wchar_t* const kNotInstalledFiles[] = {
    L"Wirelet.dll", L"Palmora_Varu_w7.dll", L"AddOnApi.dll", L"PalmoUITextInput.exe", L"simdevices.exe",
    L"mainjob.exe",
};

class ProductInstallTest : public InstalledProductTest {
protected:
    void TearDown() override {
        // A manager an update started again is none of this test's children: end every
        // manager of the installation before the common clean-up.
        if (m_manager.IsRunning()) product::ChooseManagerExit(m_manager.Id());
        m_manager.WaitForEnd(15000);
        for (DWORD manager : ProcessesOf(Folder() + L"\\Tapdeck Manager.exe")) product::ChooseManagerExit(manager);
        PumpUntil([&] { return ProcessesOf(Folder() + L"\\Tapdeck Manager.exe").empty(); }, 15000);
        InstalledProductTest::TearDown();
    }

    // The installation's files and registry values.
    void ExpectInstalled() {
        for (const wchar_t* file : kInstalledFiles) EXPECT_TRUE(IsFile(Folder() + L"\\" + file)) << file;
        for (const wchar_t* file : kNotInstalledFiles) EXPECT_FALSE(Exists(Folder() + L"\\" + file)) << file;

        EXPECT_EQ(Folder(), ReadMachineText(kAppPaths + L"Tapdeck.exe", L"Path"));
        EXPECT_EQ(Folder() + L"\\Tapdeck.exe", ReadMachineText(kAppPaths + L"Tapdeck.exe", nullptr));
        EXPECT_EQ(Folder(), ReadMachineText(kAppPaths + L"Tapdeck Manager.exe", L"Path"));
        EXPECT_EQ(L"\"" + Folder() + L"\\Tapdeck Manager.exe\"", product::StartupCommand());

        // The skin and language folders arrive whole, with every subfolder.
        const std::wstring bin = product::BuildBinFolder();
        for (const wchar_t* folder : kProgramFolders) {
            const std::vector<std::wstring> built = FilesUnder(bin, folder);
            EXPECT_FALSE(built.empty()) << folder;
            size_t missing = 0;
            for (const std::wstring& file : built) {
                if (IsFile(Folder() + L"\\" + file)) continue;
                if (++missing == 1) ADD_FAILURE() << "not installed: " << testing::PrintToString(file);
            }
            EXPECT_EQ(0u, missing) << folder << " files not installed, of " << built.size();
        }

        const std::wstring key = product::kProductKey;
        for (const MachineText& expected : kMachineTexts)
            EXPECT_EQ(expected.text, ReadMachineText(key, expected.value)) << testing::PrintToString(expected.value);
        // The publisher's key as the setting gives it is the one the updaters have built in.
        const CStringA builtInKey = HexText(BuiltInPublisherKey().point, sizeof(PublisherKey::point));
        EXPECT_EQ(std::wstring(CString(builtInKey).GetString()), ReadMachineText(key, L"AU_PublicKey"));
        EXPECT_EQ(101u, ReadMachineNumber(key, L"LANG", 0));  // the installer spoke English
        EXPECT_EQ(0u, ReadMachineNumber(key, L"SE", 99));
        EXPECT_EQ(0u, ReadMachineNumber(key, L"CMPNID", 99));
        // Every user's first start after this installation runs the first-run actions.
        EXPECT_NE(0u, ReadMachineNumber(key, L"FirstRun", 0));

        EXPECT_EQ(L"Tapdeck", ReadMachineText(product::kUninstallKey, L"DisplayName"));
        EXPECT_EQ(L"\"" + Folder() + L"\\Uninstall.exe\" /S",
                  ReadMachineText(product::kUninstallKey, L"QuietUninstallString"));
        EXPECT_TRUE(IsFile(StartMenuFolder() + L"\\Tapdeck.lnk"));
        ExpectThirdPartyNotices();
    }

    // The notices beside the programs name every work of others with its licence.
    void ExpectThirdPartyNotices() {
        std::string notices;
        const HANDLE file = CreateFileW((Folder() + L"\\ThirdPartyNotices.txt").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << "no ThirdPartyNotices.txt";
        char buffer[65536];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) notices.append(buffer, read);
        CloseHandle(file);
        EXPECT_EQ(0u, notices.find("\xEF\xBB\xBF")) << "Notepad reads it as UTF-8 by its byte-order mark";
        for (const ThirdPartyWork& work : kThirdPartyWorks) {
            const size_t named = notices.find(std::string(". ") + work.name);
            EXPECT_NE(std::string::npos, named) << work.name << " is not named";
            EXPECT_NE(std::string::npos, notices.find(work.licencePassage, named == std::string::npos ? 0 : named))
                << work.name << ": no " << work.licencePassage;
        }
    }

    void ExpectUninstalled() {
        for (const wchar_t* file : kInstalledFiles) EXPECT_FALSE(Exists(Folder() + L"\\" + file)) << file;
        EXPECT_FALSE(Exists(Folder()));
        EXPECT_EQ(L"", ReadMachineText(kAppPaths + L"Tapdeck.exe", L"Path"));
        EXPECT_EQ(L"", ReadMachineText(kAppPaths + L"Tapdeck Manager.exe", L"Path"));
        EXPECT_EQ(L"", product::StartupCommand());
        EXPECT_EQ(L"", ReadMachineText(product::kProductKey, L"Ver"));
        EXPECT_EQ(L"", ReadMachineText(product::kUninstallKey, L"DisplayName"));
        EXPECT_FALSE(Exists(StartMenuFolder()));
    }

    // Nothing registered names a program folder: no start-up entry, no App Paths (the
    // updater starts the copy manager elevated from the "Path" there), no uninstall entry
    // (an administrator runs its command elevated), no Start-menu folder.
    void ExpectNothingNamesAProgramFolder() {
        EXPECT_EQ(L"", product::StartupCommand());
        EXPECT_EQ(L"", ReadMachineText(kAppPaths + L"Tapdeck.exe", L"Path"));
        EXPECT_EQ(L"", ReadMachineText(kAppPaths + L"Tapdeck.exe", nullptr));
        EXPECT_EQ(L"", ReadMachineText(kAppPaths + L"Tapdeck Manager.exe", L"Path"));
        EXPECT_EQ(L"", ReadMachineText(product::kUninstallKey, L"UninstallString"));
        EXPECT_FALSE(Exists(StartMenuFolder()));
    }

    // The outside components, a touch monitor of model 102 on \\.\DISPLAY2 and the
    // manager started as its start-up entry starts it, which runs a main program there.
    void RunOnATouchMonitor(RECT* monitor, std::vector<product::MainProgram>* placed) {
        ASSERT_NO_FATAL_FAILURE(PrepareMachine());
        ASSERT_NO_FATAL_FAILURE(PlugTouchMonitor());
        ASSERT_TRUE(product::MonitorRect(L"\\\\.\\DISPLAY2", monitor));
        ASSERT_NO_FATAL_FAILURE(StartManagerUntilAMainProgramRuns(placed));
    }
};

TEST_F(ProductInstallTest, TheInstalledProductRunsOnATouchMonitorAndItsUninstallKeepsTheProfiles) {
    ASSERT_TRUE(IsFile(product::InstallerPath()));
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    ExpectInstalled();

    RECT monitor = {};
    std::vector<product::MainProgram> placed;
    ASSERT_NO_FATAL_FAILURE(RunOnATouchMonitor(&monitor, &placed));
    EXPECT_EQ(202, placed[0].answer);  // model 102's target, on its monitor

    // Windows 7 tells the programs 6.1, and their touch library loads the display
    // control variant of Windows 7 to 8.1 found beside the programs.
    for (const DWORD program : {m_manager.Id(), placed[0].processId}) {
        EXPECT_EQ(601u, WindowsVersionSeenBy(program));
        const std::vector<std::wstring> loaded = product::LoadedDisplayControls(program);
        ASSERT_EQ(1u, loaded.size()) << "display controls loaded by process " << program;
        EXPECT_TRUE(product::SamePath(Folder() + L"\\Palmora_Varu_w7.dll", loaded[0])) << loaded[0];
    }

    // The float button stands on the monitor (a tap where nothing is keeps it there)
    // and is drawn: not the desktop's black where it lies.
    ASSERT_TRUE(tour::TapAt(m_monitor->Controller(), tour::kEmptyPoint));
    RECT button = {};
    ASSERT_TRUE(PumpUntil(
        [&] {
            return tour::FindLayer(placed[0].processId, placed[0].window, monitor, tour::kFloatButtonWidth,
                                   tour::kFloatButtonHeight, &button);
        },
        15000))
        << "no float button";
    // Its disc fades in over the first frames.
    PumpUntil([&] { return CScreenCapture(monitor).ShareNotOf(button, 0x000000) > 0.2; }, 15000);
    const CScreenCapture shot(monitor);
    shot.Save(L"product_test_float_button");
    EXPECT_GT(shot.ShareNotOf(button, 0x000000), 0.2) << "the float button is not drawn";

    // Exit ends the manager and its main program; both wrote the user's profiles.
    ASSERT_TRUE(product::ChooseManagerExit(m_manager.Id()));
    EXPECT_TRUE(m_manager.WaitForEnd(30000));
    EXPECT_TRUE(PumpUntil([] { return product::RunningMainPrograms().empty(); }, 15000));
    const std::wstring managerProfile = UserProfileFolder() + L"\\Tapdeck.xml";
    const std::wstring deviceProfile = UserProfileFolder() + L"\\CommonSetting.xml";
    EXPECT_TRUE(IsFile(managerProfile));
    EXPECT_TRUE(IsFile(deviceProfile));

    // The stand-ins are the test's own: it takes them away before the uninstaller runs.
    product::RemoveStandins(Folder());
    ASSERT_TRUE(product::UninstallSilently(Folder()));
    ExpectUninstalled();
    EXPECT_TRUE(IsFile(managerProfile));
    EXPECT_TRUE(IsFile(deviceProfile));
}

// Files of a running product cannot be replaced or removed: installing again (an
// update by hand) and uninstalling first ask the running manager to quit and wait.
TEST_F(ProductInstallTest, InstallingAgainAndUninstallingCloseARunningManagerFirst) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    ASSERT_NO_FATAL_FAILURE(PrepareMachine());
    ASSERT_TRUE(m_manager.Start(product::StartupCommand()));
    ASSERT_TRUE(PumpUntil([&] { return ManagerDialogOfProcess(m_manager.Id()) != nullptr; }, 30000))
        << "the manager did not start";

    ASSERT_EQ(0, product::InstallSilently(Folder()));
    EXPECT_TRUE(m_manager.WaitForEnd(1000)) << "the installer did not close the manager";
    product::RemoveStandins(Folder());
    ExpectInstalled();

    ASSERT_TRUE(m_manager.Start(product::StartupCommand()));
    ASSERT_TRUE(PumpUntil([&] { return ManagerDialogOfProcess(m_manager.Id()) != nullptr; }, 30000))
        << "the manager did not start again";
    ASSERT_TRUE(product::UninstallSilently(Folder()));
    EXPECT_TRUE(m_manager.WaitForEnd(1000)) << "the uninstaller did not close the manager";
    ExpectUninstalled();
}

// The product as the installer installs it is updated by its own updaters while it
// runs: the manager and a main program on a touch monitor are closed, the copy
// manager installs the new release, and the manager and its main program come back.
// The release is signed with the tests' key, which takes the publisher's place in the
// installation's settings (the publisher's own private key is no test's).
TEST_F(ProductInstallTest, AnUpdateReplacesTheRunningProductAndStartsItAgain) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    RECT monitor = {};
    std::vector<product::MainProgram> placed;
    ASSERT_NO_FATAL_FAILURE(RunOnATouchMonitor(&monitor, &placed));
    const std::wstring managerProfile = UserProfileFolder() + L"\\Tapdeck.xml";

    // The release 1.01 0001 on an update server.
    CTempFolder served;
    updserver::UpdateServer server{std::wstring(served.Path())};
    ASSERT_TRUE(server.Start());
    const std::string servedFolder(CStringA(served.Path()));
    e2e::VersionStep release{"1.010001", server.HttpUrl("/Tapdeck/Update101.zip"),
                             e2e::PublishArchive(servedFolder + "\\Tapdeck\\Update101.zip", "e2e_step_product.dll",
                                                 "1.010001")};
    release.section = "COMMON";
    e2e::PublishSigned(servedFolder + "\\Tapdeck\\verinfo.xml", e2e::VersionInfoXml(release));
    SetMachineText(L"AU_UrlVerInfo", std::wstring(CString(server.HttpUrl("/Tapdeck/verinfo.xml").c_str())));
    SetMachineText(L"AU_PublicKey", std::wstring(CString(kTestPublicKey)));

    // As the manager starts it for a user who lets updates install themselves.
    CChildProcess downloadManager;
    ASSERT_TRUE(downloadManager.StartProgram((Folder() + L"\\QvAUDnldMng.exe").c_str(),
                                             L"/se:COMMON /lang:ENG /automode:1 /quorra:0"));
    EXPECT_TRUE(m_manager.WaitForEnd(60000)) << "the update did not close the manager";
    EXPECT_TRUE(PumpUntil([&] { return product::RunningMainPrograms().empty(); }, 15000))
        << "the update did not close the main program";
    ASSERT_TRUE(downloadManager.WaitForEnd(120000)) << "the update did not end";

    // The new release is in place, with the installation's settings and the user's own.
    EXPECT_EQ(L"1.01", ReadMachineText(product::kProductKey, L"Ver"));
    EXPECT_EQ(L"0001", ReadMachineText(product::kProductKey, L"Bld"));
    EXPECT_TRUE(IsFile(Folder() + L"\\Added-1.01.txt"));
    EXPECT_TRUE(IsFile(Folder() + L"\\Tapdeck Manager.exe"));
    EXPECT_FALSE(Exists(Folder() + L"\\UpdateStaging"));
    EXPECT_TRUE(IsFile(managerProfile));
    EXPECT_EQ(L"LocalUpdateInfo.xml", ReadMachineText(product::kProductKey, L"AU_PatchInfofile"));

    // The manager is back, and so is its main program on the monitor.
    std::vector<DWORD> managers;
    ASSERT_TRUE(PumpUntil([&] { return !(managers = ProcessesOf(Folder() + L"\\Tapdeck Manager.exe")).empty(); },
                          30000))
        << "the manager was not started again";
    ASSERT_TRUE(PumpUntil([&] { return !(placed = product::MainProgramsOnTheirMonitors()).empty(); }, 60000))
        << "the manager ran no main program on the monitor again";
    EXPECT_EQ(202, placed[0].answer);
    ASSERT_TRUE(product::ChooseManagerExit(managers[0]));
    EXPECT_TRUE(PumpUntil([&] { return ProcessesOf(Folder() + L"\\Tapdeck Manager.exe").empty(); }, 30000));
    // The files the test's release added are not the installer's to remove.
    for (const wchar_t* added : {L"\\Added-1.01.txt", L"\\Version.txt"}) DeleteFileW((Folder() + added).c_str());
}

// The program folder the installer makes holds its access list from its first moment:
// administrators and the system may change it, users may only read and run it (see
// OpenToUsers.h for what Wine can show of that). What is installed into it takes the
// list over on Windows; Wine gives new files and folders the host's default modes
// instead, so only the folder itself is read back here.
TEST_F(ProductInstallTest, TheFolderTheInstallerMakesIsProtectedFromOtherUsers) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    EXPECT_EQ(std::vector<std::wstring>(), installtrust::OpenToUsers(Folder()));
}

// A folder that is no folder of the product's own is refused before anything is
// changed (exit code 6): one that exists and holds no earlier installation (here with
// a library someone put there, which the programs would load), a link to another
// folder, a folder below a link, and a folder in the user's own folders, which the
// user may move away and replace. Nothing is installed, nothing is registered, and
// what was there stays as it was.
TEST_F(ProductInstallTest, AFolderThatIsNoneOfTheProductsOwnIsRefusedAndNothingIsInstalled) {
    // Beside the test's program folder, in the maker's folder of the program files.
    const std::wstring maker = Folder().substr(0, Folder().rfind(L'\\'));
    std::unique_ptr<CFolderRemoval> makerGoes;
    if (CreateDirectoryW(maker.c_str(), nullptr)) makerGoes = std::make_unique<CFolderRemoval>(maker);
    CTempFolder elsewhere, usersOwn;
    const std::wstring existing = Folder() + L"-existing";
    CTempFolder::RemoveTree(existing.c_str());
    const CFolderRemoval existingGoes(existing);
    ASSERT_TRUE(CreateDirectoryW(existing.c_str(), nullptr));
    const std::wstring planted = existing + L"\\wininet.dll";
    ASSERT_TRUE(CopyFileW((product::BuildBinFolder() + L"JW_COM.dll").c_str(), planted.c_str(), FALSE));
    const CFolderLink link(Folder() + L"-link", std::wstring(elsewhere.Path()));
    const CFolderLink linkAbove(Folder() + L"-above", std::wstring(elsewhere.Path()));
    ASSERT_TRUE(link.Made() && linkAbove.Made());

    const struct {
        const char* what;
        std::wstring folder;
    } folders[] = {
        {"a folder that exists and holds no installation", existing},
        {"a link to another folder", link.Path()},
        {"a folder below a link", linkAbove.Path() + L"\\Tapdeck"},
        {"a folder in the user's own folders", std::wstring(usersOwn.Path()) + L"\\Tapdeck"},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(6, product::InstallSilently(f.folder));
        EXPECT_FALSE(Exists(f.folder + L"\\QvAUCpyMng.exe"));
        EXPECT_EQ(L"", ReadMachineText(kAppPaths + L"Tapdeck.exe", L"Path"));
        EXPECT_EQ(L"", ReadMachineText(product::kProductKey, L"Ver"));
        EXPECT_EQ(L"", product::StartupCommand());
    }
    EXPECT_TRUE(elsewhere.List().empty()) << "something was written where the links lead";
    EXPECT_FALSE(Exists(std::wstring(usersOwn.Path()) + L"\\Tapdeck"));
    EXPECT_EQ(CTempFolder::ReadBytes((product::BuildBinFolder() + L"JW_COM.dll").c_str()),
              CTempFolder::ReadBytes(planted.c_str()));
}

// Installing again into an earlier installation that users could change (under Wine,
// where every file belongs to the running user, every earlier installation) moves it
// aside whole and makes the folder afresh: a handle a user kept to the earlier folder
// with the right to change its access list changes nothing of the new installation,
// and nothing in the earlier one is followed, opened or taken over (a link to another
// folder, a hard link to a file elsewhere, an entry whose list cannot be set, a file
// open to everyone, the outside components stay in the moved folder as they were). The
// setup names the outside components it left there, and where to put them back.
// Everything the setup registers names the new folder; the uninstaller leaves the
// moved one.
TEST_F(ProductInstallTest, AnEarlierInstallationUsersCouldChangeIsMovedAsideAndTheNewOneRegistered) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    const std::wstring aside = Folder() + L" (earlier installation 1)";
    const std::string folder = CStringA(Folder().c_str()).GetString();
    CTempFolder elsewhere;
    const std::wstring victim(elsewhere / L"Victim.txt");
    ASSERT_NO_FATAL_FAILURE(WriteOpenToEveryone(victim));
    const std::wstring victimSecurity = installtrust::SecurityText(victim);
    ASSERT_NO_FATAL_FAILURE(WriteOpenToEveryone(Folder() + L"\\Lang\\Added-by-an-update.dat"));
    ASSERT_TRUE(CreateHardLinkW((Folder() + L"\\Lang\\Linked.dat").c_str(), victim.c_str(), nullptr));
    ASSERT_TRUE(installtrust::MakeHostSocket(folder, "Unreachable"));
    {
        const CFolderLink linked(Folder() + L"\\Linked", std::wstring(elsewhere.Path()));
        ASSERT_TRUE(linked.Made());
        // An older version whose files are not all there: the new installation has them.
        SetMachineText(L"Ver", L"0.99");
        ASSERT_TRUE(DeleteFileW((Folder() + L"\\JW_COM.dll").c_str()));
        // All but the display-helper tool, which no test has.
        for (const wchar_t* outside : kOutsideComponents)
            if (wcscmp(outside, L"RazaveSvc.exe") != 0) CTempFolder::WriteBytes((Folder() + L"\\" + outside).c_str(), "outside", 7);
        const HANDLE kept = CreateFileW(Folder().c_str(), WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, kept);

        EXPECT_EQ(0, product::InstallSilently(Folder()));
        PSECURITY_DESCRIPTOR open = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open,
                                                                         nullptr));
        EXPECT_TRUE(SetKernelObjectSecurity(kept, DACL_SECURITY_INFORMATION, open));
        LocalFree(open);
        CloseHandle(kept);
        EXPECT_EQ(std::vector<std::wstring>(), installtrust::OpenToUsers(Folder())) << "the kept handle changed it";
        ExpectInstalled();
        EXPECT_EQ(Folder(), ReadMachineText(product::kUninstallKey, L"InstallLocation"));
        EXPECT_EQ(L"\"" + Folder() + L"\\Uninstall.exe\"", ReadMachineText(product::kUninstallKey, L"UninstallString"));
        for (const wchar_t* taken : {L"\\Lang\\Added-by-an-update.dat", L"\\Lang\\Linked.dat", L"\\Unreachable",
                                     L"\\Linked"})
            EXPECT_FALSE(Exists(Folder() + taken)) << testing::PrintToString(taken);
        EXPECT_TRUE(IsFile(aside + L"\\Lang\\Added-by-an-update.dat"));
        EXPECT_FALSE(IsFile(aside + L"\\JW_COM.dll"));
        const std::wstring note = SetupNote();
        EXPECT_TRUE(NoteHolds(note, aside));
        EXPECT_TRUE(NoteHolds(note, L"Wirelet.dll, Palmora_Varu_w7.dll, uQRVA.dll, PalmoUITextInput.exe\r\n"));
        EXPECT_TRUE(NoteHolds(note, L"copy it into:\r\n  " + Folder()));
        for (const wchar_t* outside : kOutsideComponents) {
            if (wcscmp(outside, L"RazaveSvc.exe") == 0) continue;
            EXPECT_FALSE(Exists(Folder() + L"\\" + outside)) << testing::PrintToString(outside);
            EXPECT_TRUE(IsFile(aside + L"\\" + outside)) << testing::PrintToString(outside);
        }
        EXPECT_EQ(victimSecurity, installtrust::SecurityText(victim)) << "the link was followed";
        EXPECT_TRUE(installtrust::RemoveHostEntry(CStringA((aside + L"\\Linked").c_str()).GetString()));
    }
    EXPECT_TRUE(installtrust::RemoveHostEntry(CStringA((aside + L"\\Unreachable").c_str()).GetString()));
    ASSERT_TRUE(product::UninstallSilently(Folder()));
    EXPECT_TRUE(IsFile(aside + L"\\Tapdeck.exe")) << "the uninstaller removed the earlier installation";
    // What the main job does with what its setups moved aside.
    EXPECT_EQ(std::vector<std::wstring>{aside}, product::RemoveMovedAside(Folder()));
    EXPECT_FALSE(Exists(aside));
}

// Between the earlier installation's move and the new folder's making, another program
// may put something at the folder's path (a user may make folders in a drive's root).
// Here a folder whose name differs in case only takes the path the moment the earlier
// installation is moved (HostEntries.h). The setup moves it aside as well, tells that
// it is not Tapdeck's, and installs. When a program holds it open, so that it cannot be
// moved, the setup ends with 6, having removed every registration that names the path
// (the start-up entry, App Paths, the uninstall entry, the Start menu), and says why:
// none may name a folder the setup did not make.
TEST_F(ProductInstallTest, WhatTakesTheFoldersPathDuringTheMoveIsMovedAsideOrNothingNamesThePathAfter) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    const size_t nameAt = Folder().rfind(L'\\') + 1;
    std::wstring other = Folder();
    CharUpperBuffW(&other[nameAt], static_cast<DWORD>(other.size() - nameAt));
    const std::string otherOnHost = CStringA(other.c_str()).GetString();

    ASSERT_TRUE(installtrust::MakeHostFolderOfOtherCase(otherOnHost));
    EXPECT_EQ(0, product::InstallSilently(Folder()));
    ExpectInstalled();
    EXPECT_EQ(std::vector<std::wstring>(), installtrust::OpenToUsers(Folder()));
    const std::wstring firstAside = Folder() + L" (earlier installation 1)";
    const std::wstring taken = Folder() + L" (found in its place 1)";
    EXPECT_TRUE(IsFile(firstAside + L"\\Tapdeck.exe"));
    EXPECT_TRUE(IsFile(taken + L"\\Planted.txt"));
    EXPECT_FALSE(Exists(Folder() + L"\\Planted.txt"));
    EXPECT_TRUE(NoteHolds(SetupNote(), L"another program put something at the folder's path"));
    EXPECT_TRUE(NoteHolds(SetupNote(), taken));

    ASSERT_TRUE(installtrust::MakeHostFolderOfOtherCase(otherOnHost));
    const HANDLE held = CreateFileW(other.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(6, product::InstallSilently(Folder()));
    CloseHandle(held);
    const std::wstring secondAside = Folder() + L" (earlier installation 2)";
    EXPECT_TRUE(IsFile(secondAside + L"\\Tapdeck.exe"));
    EXPECT_TRUE(IsFile(other + L"\\Planted.txt"));
    EXPECT_FALSE(Exists(other + L"\\Tapdeck.exe"));
    ExpectNothingNamesAProgramFolder();
    const std::wstring note = SetupNote();
    EXPECT_TRUE(NoteHolds(note, secondAside));
    EXPECT_TRUE(NoteHolds(note, L"which Setup could not move aside, so Tapdeck is not installed"));
    EXPECT_TRUE(NoteHolds(note, L"and run Setup again:\r\n  " + Folder()));
    EXPECT_TRUE(installtrust::RemoveHostTree(otherOnHost));
}

// An earlier installation users could change that the setup cannot move aside stays
// where it is: a program holds it open (a user who can change it may hold a handle in
// it), every name beside it up to "(earlier installation 999)" is taken, or a folder
// above it went missing after the setup checked the folder. The setup ends with 6 and
// leaves nothing registered that names the folder, which it has just found users could
// change, and its message and note say so. Once the cause is gone, a setup run again
// takes the folder for the installed product's once more (its registrations are gone)
// and moves it aside. (The other such refusal, a new folder that cannot be given its
// access list, cannot come about under Wine, which gives every folder one; the script
// treats it as these.)
TEST_F(ProductInstallTest, AnEarlierInstallationTheSetupCannotMoveAsideIsLeftWithNothingNamingIt) {
    // Another program folder, below a folder of the test's own that goes missing.
    const CTestProgramFolder above;
    const std::wstring below = above.Path() + L"\\Tapdeck", gone = above.Path() + L"-gone";
    HANDLE held = INVALID_HANDLE_VALUE;
    std::unique_ptr<CWorkAtTheManagersQuit> whileTheSetupWaits;
    const struct {
        const char* what;
        std::wstring folder;
        std::function<void()> cause;
        std::function<void()> undo;
        const wchar_t* told;
    } refusals[] = {
        {"a program holds it open", Folder(),
         [&] {
             held = CreateFileW(Folder().c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
             ASSERT_NE(INVALID_HANDLE_VALUE, held);
         },
         [&] { CloseHandle(held); },
         L"but a program still uses it"},
        {"every name beside it is taken", Folder(),
         [&] {
             for (int number = 1; number <= 999; ++number) {
                 const std::wstring name = Folder() + L" (earlier installation " + std::to_wstring(number) + L")";
                 ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
             }
         },
         [&] { product::RemoveMovedAside(Folder()); },
         L"up to '(earlier installation 999)', is used"},
        {"a folder above it goes missing once the setup checked it", below,
         [&] {
             whileTheSetupWaits = std::make_unique<CWorkAtTheManagersQuit>(
                 [&] { EXPECT_TRUE(MoveFileW(above.Path().c_str(), gone.c_str())); });
             ASSERT_TRUE(whileTheSetupWaits->Standing());
         },
         [&] {
             EXPECT_TRUE(whileTheSetupWaits->Done()) << "the setup never asked the manager to quit";
             whileTheSetupWaits.reset();
             EXPECT_TRUE(MoveFileW(gone.c_str(), above.Path().c_str()));
         },
         L"but a folder above it is now missing or a link"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // The row before may have left the folder installed and registered.
        if (ReadMachineText(kAppPaths + L"Tapdeck.exe", L"Path") != refusal.folder) {
            ASSERT_EQ(0, product::InstallSilently(refusal.folder));
        }
        ASSERT_NO_FATAL_FAILURE(refusal.cause());
        EXPECT_EQ(6, product::InstallSilently(refusal.folder));
        refusal.undo();
        ExpectNothingNamesAProgramFolder();
        EXPECT_TRUE(IsFile(refusal.folder + L"\\Tapdeck.exe")) << "the earlier installation did not stay";
        const std::wstring note = SetupNote();
        EXPECT_TRUE(NoteHolds(note, refusal.told));
        EXPECT_TRUE(NoteHolds(note, L"Tapdeck is not registered: Setup removed what named the folder"));

        EXPECT_EQ(0, product::InstallSilently(refusal.folder)) << "the folder left unregistered was refused";
        EXPECT_EQ(refusal.folder, ReadMachineText(kAppPaths + L"Tapdeck.exe", L"Path"));
        EXPECT_TRUE(IsFile(refusal.folder + L" (earlier installation 1)\\Tapdeck.exe"));
        EXPECT_TRUE(NoteHolds(SetupNote(), refusal.folder + L" (earlier installation 1)"));
        product::RemoveMovedAside(refusal.folder);
    }
    ASSERT_TRUE(product::UninstallSilently(below));
}

// A silent deployment runs the setup as the system, which writes its note into the
// Windows temporary folder, where every user may make files. What a user put at the
// note's name, a second name of a file the setup may write above all, is never
// written through, also when the user holds it open so that the setup cannot remove
// it: the setup writes its note into a file it made, and tells its caller there what it
// moved aside.
TEST_F(ProductInstallTest, TheSetupsNoteIsNeverWrittenIntoWhatAUserPutAtItsName) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    CTempFolder elsewhere;
    const std::wstring victim(elsewhere / L"Victim.txt");
    const std::string victimText = "someone else's";
    CTempFolder::WriteBytes(victim.c_str(), victimText.data(), victimText.size());
    const struct {
        const char* what;
        bool held;
        int noteAt;  // the number of the note's name
    } plants[] = {
        {"a second name of another's file", false, 1},
        {"the same, held open without delete sharing", true, 2},
    };
    int moved = 0;
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.what);
        ASSERT_TRUE(CreateHardLinkW(SetupNotePath().c_str(), victim.c_str(), nullptr));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (plant.held) {
            held = CreateFileW(SetupNotePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held);
        }
        EXPECT_EQ(0, product::InstallSilently(Folder()));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(victimText, ReadText(victim)) << "the setup wrote its note into another's file";
        const std::wstring aside = Folder() + L" (earlier installation " + std::to_wstring(++moved) + L")";
        EXPECT_TRUE(NoteHolds(SetupNote(plant.noteAt), L"Setup moved it aside, to:\r\n  " + aside));
        for (int number : {1, 2}) DeleteFileW(SetupNotePath(number).c_str());
    }
}

// An update that did not finish (its copy manager ended before it cleared its staging
// folder) leaves its staged libraries in "UpdateStaging", as it may leave the copy
// manager's next or former program: the uninstaller removes them with the product, so
// the folder goes and a new installation into it is accepted. What else is in the
// folder is none of the updates': it stays, and so does the folder.
TEST_F(ProductInstallTest, AnUninstallRemovesWhatUpdatesLeftSoTheFolderCanBeInstalledAgain) {
    const std::wstring staging = Folder() + L"\\UpdateStaging";
    const std::wstring updatesLeft[] = {staging + L"\\e2e_step_product.dll", staging + L"\\Patch102.dll",
                                        Folder() + L"\\_QvAUCpyMng.exe", Folder() + L"\\QvAUCpyMng.old"};
    const auto leaveWhatUpdatesLeave = [&] {
        ASSERT_TRUE(CreateDirectoryW(staging.c_str(), nullptr));
        for (const std::wstring& file : updatesLeft) CTempFolder::WriteBytes(file.c_str(), "update", 6);
    };
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    ASSERT_NO_FATAL_FAILURE(leaveWhatUpdatesLeave());
    ASSERT_TRUE(product::UninstallSilently(Folder()));
    ExpectUninstalled();
    ASSERT_EQ(0, product::InstallSilently(Folder())) << "what an update left kept the folder from a new installation";
    ExpectInstalled();

    ASSERT_NO_FATAL_FAILURE(leaveWhatUpdatesLeave());
    const std::wstring othersFolder = staging + L"\\Kept";
    const std::wstring others[] = {Folder() + L"\\Notes.txt", othersFolder + L"\\Notes.txt"};
    ASSERT_TRUE(CreateDirectoryW(othersFolder.c_str(), nullptr));
    for (const std::wstring& file : others) CTempFolder::WriteBytes(file.c_str(), "others", 6);
    ASSERT_TRUE(product::UninstallSilently(Folder(), true));
    for (const std::wstring& file : updatesLeft) EXPECT_FALSE(Exists(file)) << testing::PrintToString(file);
    for (const std::wstring& file : others) EXPECT_TRUE(IsFile(file)) << testing::PrintToString(file);
    EXPECT_FALSE(Exists(Folder() + L"\\Tapdeck.exe"));
}

// An older version is never installed over a newer one: a silent setup ends with its
// exit code and changes nothing. Versions compare as the updaters compare them ("Ver"
// followed by "Bld", a decimal fraction). The same version again is a repair.
TEST_F(ProductInstallTest, AnOlderVersionIsNeverInstalledOverANewerOne) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    const std::wstring library = Folder() + L"\\JW_COM.dll";
    const struct {
        const wchar_t* ver;
        const wchar_t* bld;
        int exitCode;
    } versions[] = {
        {L"1.05", L"0001", 3},  // 1.050001: newer than this setup's 1.000001
        {L"1.1", L"", 3},       // 1.1: newer still, as a decimal fraction
        {L"0.99", L"9999", 0},  // 0.999999: older
        {L"1.00", L"0001", 0},  // the same: a repair
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(v.ver) + L" " + v.bld));
        SetMachineText(L"Ver", v.ver);
        SetMachineText(L"Bld", v.bld);
        ASSERT_TRUE(DeleteFileW(library.c_str()));
        EXPECT_EQ(v.exitCode, product::InstallSilently(Folder()));
        if (v.exitCode == 0) {
            EXPECT_TRUE(IsFile(library));
            EXPECT_EQ(L"1.00", ReadMachineText(product::kProductKey, L"Ver"));
        } else {
            EXPECT_FALSE(IsFile(library));  // nothing was installed
            EXPECT_EQ(v.ver, ReadMachineText(product::kProductKey, L"Ver"));
            CopyFileW((product::BuildBinFolder() + L"JW_COM.dll").c_str(), library.c_str(), FALSE);
        }
    }
}

// Running updaters hold their program files: the installer asks them to close first,
// as their close button would (this copy manager shows an error and waits for the
// user), and replaces the files once they have ended.
TEST_F(ProductInstallTest, RunningUpdatersAreClosedBeforeTheirFilesAreReplaced) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    CChildProcess copyManager;
    ASSERT_TRUE(copyManager.StartProgram((Folder() + L"\\QvAUCpyMng.exe").c_str()));
    ASSERT_TRUE(PumpUntil([&] { return !TopLevelWindowsOfProcess(copyManager.Id()).empty(); }, 30000));
    EXPECT_EQ(0, product::InstallSilently(Folder()));
    EXPECT_TRUE(copyManager.WaitForEnd(1000)) << "the installer did not close the copy manager";
    EXPECT_TRUE(IsFile(Folder() + L"\\QvAUCpyMng.exe"));
}

// An updater runs while a process runs one of the program folder's updater program
// files: the names other processes take count for nothing. A process of the user that
// holds the updaters' single-instance mutexes and runs a program of an updater's name
// from its own folder does not keep the installer from installing. A program in an
// updater's place that never closes (the lingering test program, which the test puts
// there as an administrator could) ends the setup after about 30 seconds with exit
// code 4, having changed nothing.
TEST_F(ProductInstallTest, OnlyAProgramOfTheProgramFolderCountsAsARunningUpdater) {
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    std::vector<HANDLE> names;
    for (const char* name : {aunames::kDownloadManagerMutex, aunames::kCopyManagerMutex, fwnames::kInstanceMutexA})
        names.push_back(CreateMutexA(nullptr, TRUE, name));
    CTempFolder usersOwn;
    CChildProcess namesake;
    ASSERT_TRUE(installtrust::StartLingeringProgramAt(std::wstring(usersOwn / L"QvAUDnldMng.exe"), &namesake));
    EXPECT_EQ(0, product::InstallSilently(Folder())) << "names other processes took stopped the installer";
    for (HANDLE name : names) CloseHandle(name);

    CChildProcess neverCloses;
    ASSERT_TRUE(installtrust::StartLingeringProgramAt(Folder() + L"\\QvVerMng.exe", &neverCloses));
    const std::wstring library = Folder() + L"\\JW_COM.dll";
    SetMachineText(L"Ver", L"0.99");
    ASSERT_TRUE(DeleteFileW(library.c_str()));
    EXPECT_EQ(4, product::InstallSilently(Folder()));
    EXPECT_FALSE(IsFile(library));
    EXPECT_EQ(L"0.99", ReadMachineText(product::kProductKey, L"Ver"));
    EXPECT_TRUE(neverCloses.IsRunning());
}

}  // namespace
