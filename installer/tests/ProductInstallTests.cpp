// The product as a user installs it, in the product tests' own Wine prefix: this
// build's installer installs it silently into a test folder with everything the
// programs look for in the registry; the manager, started as its start-up entry
// starts it, runs the real main program on a simulated touch monitor until that
// one runs on its monitor and shows the float button; the manager's Exit ends both;
// the uninstaller removes what the installer wrote and keeps the user's profiles.
// The prefix is a Windows 7 one: the programs are told 6.1 and use the display control
// variant the display adapter's software brings there.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "InstalledProductTest.h"
#include "MessagePump.h"
#include "ProcessWindows.h"
#include "framework/signature/PublisherKey.h"
#include "ProcessInspection.h"
#include "ProductSession.h"
#include "ScreenCapture.h"
#include "SimTouchMonitor.h"
#include "TempFolder.h"
#include "TouchScript.h"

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

DWORD ReadUserNumber(const wchar_t* value) {
    DWORD number = 0, bytes = sizeof(number);
    if (RegGetValueW(HKEY_CURRENT_USER, product::kProductKey, value, RRF_RT_REG_DWORD, nullptr, &number, &bytes) !=
        ERROR_SUCCESS)
        return 0xFFFFFFFF;
    return number;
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
        EXPECT_EQ(1u, ReadUserNumber(L"FirstRun"));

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
};

TEST_F(ProductInstallTest, TheInstalledProductRunsOnATouchMonitorAndItsUninstallKeepsTheProfiles) {
    ASSERT_TRUE(IsFile(product::InstallerPath()));
    ASSERT_EQ(0, product::InstallSilently(Folder()));
    ExpectInstalled();

    ASSERT_NO_FATAL_FAILURE(PrepareMachine());
    ASSERT_NO_FATAL_FAILURE(PlugTouchMonitor());
    RECT monitor = {};
    ASSERT_TRUE(product::MonitorRect(L"\\\\.\\DISPLAY2", &monitor));

    std::vector<product::MainProgram> placed;
    ASSERT_NO_FATAL_FAILURE(StartManagerUntilAMainProgramRuns(&placed));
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
        5000))
        << "no float button";
    Sleep(500);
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

}  // namespace
