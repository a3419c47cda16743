// The display binding: which library each Windows gets, how the binding initialises
// the library and relays its notifications, finding displays and the flip.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeVaruApi.h"
#include "PMRVaruApiDyn.h"
#include "PMRVaruHelper.h"

namespace {

constexpr UINT kOwnerMessage = 0x80E4;

struct OwnerMessage {
    WPARAM code;
    LPARAM lParam;
};

// The owner's window: keeps what the binding posts to it.
class COwner final : public CWnd {
public:
    std::vector<OwnerMessage> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Other window messages, such as those sent while the window is created, go to the base
        // class and stay out of received.
        if (message != kOwnerMessage) return CWnd::WindowProc(message, wParam, lParam);
        received.push_back({wParam, lParam});
        return 0;
    }
};

// Runs until the queue is empty, which also covers messages posted during dispatch. A notification
// takes two hops, from the fake to the binding's window and from there to the owner, and one call
// completes both.
void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Gives each test an owner window and a fake library with two displays. The bindings are locals of
// the test bodies, so they are destroyed before owner and state, which they refer to.
class VaruBinding : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateMessageOnly());
        // Only id, device string and Windows name are given; the rest keep their defaults, such as
        // rotation 1. The mixed case of the serial texts serves the search test.
        state.displays = {{7, L"Palmora 4050-SERIAL7", L"\\\\.\\DISPLAY2"},
                          {9, L"Palmora 401e-Serial9", L"\\\\.\\DISPLAY3"}};
    }
    // Create reads the state at once, so a test must set canInit and available before calling
    // this. It expects true even without a library, since only a failed window makes Create return
    // false.
    std::unique_ptr<CPMRVaruHelper> MakeBinding(std::vector<USHORT> productIds = {0x4050, 0x401E}) {
        auto binding = std::make_unique<CPMRVaruHelper>(CFakeVaruApi::Make(state), owner.GetSafeHwnd(), kOwnerMessage);
        EXPECT_TRUE(binding->Create(productIds));
        return binding;
    }

    COwner owner;
    FakeVaruState state;
};

}  // namespace

// Version 6.1 appears twice with different answers: the NT platform gets the Windows 7 variant and
// the other platform the plain library, so the choice must look at the platform id as well as the
// numbers.
TEST(VaruLibraryChoice, TheNtSixReleasesFromSevenOnGetTheirOwnVariant) {
    struct Case {
        DWORD platform, major, minor;
        const wchar_t* library;
    } const cases[] = {
        {VER_PLATFORM_WIN32_NT, 5, 1, L"Palmora_Varu.dll"},      // XP
        {VER_PLATFORM_WIN32_NT, 5, 2, L"Palmora_Varu.dll"},      // XP x64, Server 2003
        {VER_PLATFORM_WIN32_NT, 6, 0, L"Palmora_Varu.dll"},      // Vista
        {VER_PLATFORM_WIN32_NT, 6, 1, L"Palmora_Varu_w7.dll"},   // 7
        {VER_PLATFORM_WIN32_NT, 6, 2, L"Palmora_Varu_w7.dll"},   // 8
        {VER_PLATFORM_WIN32_NT, 6, 3, L"Palmora_Varu_w7.dll"},   // 8.1
        {VER_PLATFORM_WIN32_NT, 10, 0, L"Palmora_Varu.dll"},     // 10 and 11
        {VER_PLATFORM_WIN32_NT, 10, 1, L"Palmora_Varu_w7.dll"},
        {VER_PLATFORM_WIN32_WINDOWS, 6, 1, L"Palmora_Varu.dll"},
    };
    for (const Case& c : cases) {
        OSVERSIONINFOW version = {sizeof(version)};
        version.dwPlatformId = c.platform;
        version.dwMajorVersion = c.major;
        version.dwMinorVersion = c.minor;
        EXPECT_STREQ(VaruLibraryFor(version), c.library) << c.major << "." << c.minor;
    }
}

TEST(VaruLibraryLoader, BindsEveryExportOfTheDisplayControlLibrary) {
    CPMRVaruApiDyn library(CPMRVaruApiDyn::kPlainLibrary);
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_TRUE(library.CanInit());
    // Before it is initialised the library knows no display.
    EXPECT_EQ(library.GetRotation(7), 0);
    // The answer must come back false without a write through the null pointer.
    EXPECT_FALSE(library.GetBrightness(7, nullptr));
}

TEST(VaruLibraryLoader, AMissingLibraryAnswersAsNothingThere) {
    CPMRVaruApiDyn missing(L"Palmora_Varu_missing.dll");
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_FALSE(missing.CanInit());
    CPtrList list;
    missing.Init(nullptr, 0, nullptr, 0);
    missing.GetDeviceList(list);
    EXPECT_TRUE(list.IsEmpty());
    // A marker value: the failing brightness calls below must leave it alone, which the last check
    // confirms.
    int value = 7;
    EXPECT_EQ(missing.GetRotation(1), 0);
    EXPECT_EQ(missing.GetTurnOn(1), 0);
    EXPECT_EQ(missing.GetMode(1), 0);
    EXPECT_FALSE(missing.GetBrightness(1, &value));
    EXPECT_FALSE(missing.GetBrightnessRange(1, &value, &value, &value));
    EXPECT_FALSE(missing.SetBrightness(1, 5));
    EXPECT_EQ(value, 7);
}

TEST_F(VaruBinding, InitialisesTheLibraryForTheAdaptersAndRelaysItsNotifications) {
    auto binding = MakeBinding();
    ASSERT_EQ(state.inits.size(), 1u);
    // The flag is joined to each id and the order is kept: 0x1000000 | 0x401E gives 0x100401E.
    EXPECT_EQ(state.inits[0], (std::vector<DWORD>{0x1004050, 0x100401E}));
    EXPECT_EQ(state.window, binding->GetSafeHwnd());
    EXPECT_EQ(state.message, CPMRVaruHelper::WM_PMR_VARU_MSG);
    CString title;
    binding->GetWindowText(title);
    EXPECT_EQ(title, L"CPMRVaruHelper");
    EXPECT_TRUE(binding->AnnouncesDisplays());

    PumpPending();  // the two displays the library announced on its start
    // Drops the two list messages that Init caused, so that the indexes below count only the
    // notifications sent from here on.
    owner.received.clear();
    state.Notify(_Noti_Need_Refresh_List);
    state.Notify(_Noti_PropChanged, 9);
    state.Notify(55, 1);  // not a notification of the library
    PumpPending();
    // Three notifications went in and two came out, because code 55 is not relayed.
    ASSERT_EQ(owner.received.size(), 2u);
    EXPECT_EQ(owner.received[0].code, CPMRVaruHelper::enVaruHelperListChanged);
    // For a list change the binding puts its own window handle in lParam; for a property change it
    // passes the display id through, here 9.
    EXPECT_EQ(owner.received[0].lParam, reinterpret_cast<LPARAM>(binding->GetSafeHwnd()));
    EXPECT_EQ(owner.received[1].code, CPMRVaruHelper::enVaruHelperRawPropChanged);
    EXPECT_EQ(owner.received[1].lParam, 9);
}

TEST_F(VaruBinding, DestructionGivesTheRecordsBackAndUninitialisesTheLibrary) {
    auto binding = MakeBinding();
    EXPECT_EQ(binding->ReadList(), 2);
    EXPECT_EQ(binding->ReadList(), 2);  // a new read gives the old records back first
    // Two reads of two displays leave 2 records out, not 4, because the second read returned the
    // first set.
    EXPECT_EQ(state.recordsOut, 2);
    binding.reset();
    EXPECT_EQ(state.recordsOut, 0);
    EXPECT_EQ(state.uninits, 1);
    EXPECT_EQ(state.liveApis, 0);
}

TEST_F(VaruBinding, NothingIsInitialisedWithoutAdaptersOrWithoutTheLibrary) {
    // Destroying each binding at once runs its destructor too, so the final check on uninits
    // covers the whole life of a binding that was never initialised.
    MakeBinding({}).reset();
    state.canInit = false;
    MakeBinding().reset();
    state.canInit = true;
    state.available = false;
    auto missing = MakeBinding();
    EXPECT_FALSE(missing->AnnouncesDisplays());
    EXPECT_EQ(missing->Api(), nullptr);
    missing.reset();
    EXPECT_TRUE(state.inits.empty());
    EXPECT_EQ(state.uninits, 0);
}

TEST_F(VaruBinding, FindsADisplayByTheAdapterTextInItsDeviceString) {
    auto binding = MakeBinding();
    binding->ReadList();
    struct Case {
        const wchar_t* text;
        // "Palmora" is in both device strings and yields 7, the first in list order. "serial7" and
        // "SERIAL9" differ in case from the stored texts, and the empty text must not match
        // everything.
        int id;  // 0: none
    } const cases[] = {{L"serial7", 7}, {L"SERIAL9", 9}, {L"4050", 7}, {L"Palmora", 7}, {L"", 0}, {L"serial8", 0}};
    for (const Case& c : cases) {
        const PMR_VARU_DEVICE* display = binding->FindByAdapterText(c.text);
        EXPECT_EQ(display ? display->nivoId : 0, c.id) << c.text;
    }
    EXPECT_EQ(binding->FindById(9)->nivoId, 9);
    EXPECT_EQ(binding->FindById(8), nullptr);
}

TEST_F(VaruBinding, AFlipTurnsTheDisplayUpsideDownAndBack) {
    auto binding = MakeBinding();
    binding->ReadList();
    struct Case {
        int rotation, after;
    } const cases[] = {{1, 3}, {3, 1}, {2, 1}, {0, 1}};
    for (const Case& c : cases) {
        // Set directly in the fake, because ToggleFlip asks the api for the current rotation and
        // not the list record read earlier.
        state.displays[0].rotation = c.rotation;
        binding->ToggleFlip(L"serial7");
        EXPECT_EQ(state.displays[0].rotation, c.after) << c.rotation;
    }
    // The flips above left SetRotation lines in calls; after clearing, an empty list proves that
    // an unknown text reaches no setter.
    state.calls.clear();
    binding->ToggleFlip(L"serial8");
    EXPECT_TRUE(state.calls.empty());
}

namespace {

// Wine reports the Windows version set for a program's name under its AppDefaults
// key; the probe runs with each version in turn and the key is removed afterwards.
class ProbeWindowsVersion {
public:
    // Runs also when a failed assertion leaves the test early, so the version setting does not
    // remain in the registry.
    ~ProbeWindowsVersion() { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    bool Set(const wchar_t* version) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) return false;
        // The size is in bytes and includes the terminator: "win7" takes (4 + 1) * 2 = 10.
        const LONG result = RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                                           static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return result == ERROR_SUCCESS;
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Wine\\AppDefaults\\varu_choice_probe.exe";
};

// Runs the probe beside this program; its exit code, or -1.
int RunProbe() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Overwrites the file name after the last backslash, so the probe is looked for in this
    // program's own folder.
    wcscpy(wcsrchr(path, L'\\') + 1, L"varu_choice_probe.exe");
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return -1;
    // Stays -1 when the probe does not end within 30 seconds; that matches no expected code, so
    // the case fails.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

// Each version gets a fresh probe process, because the setting belongs to the probe's file name
// and the library is chosen when the probe binds it. Vista is 6.0 and 64-bit XP is 5.2, so both
// expect the plain library and exit code 6.
TEST(VaruLibraryChoice, TheLibraryLoadedFollowsTheWindowsVersion) {
    ProbeWindowsVersion windows;
    const struct {
        const wchar_t* version;
        int loaded;
    } cases[] = {{L"win7", 7}, {L"vista", 6}, {L"winxp64", 6}, {L"win8", 7},
                 // Windows 10 tells a program without a manifest that names it 6.2.
                 {L"win10", 7}};
    for (const auto& c : cases) {
        // Stops the test if the version cannot be set, since the probe would then report on
        // whatever version was in force before.
        ASSERT_TRUE(windows.Set(c.version));
        EXPECT_EQ(RunProbe(), c.loaded) << c.version;
    }
}
