// The library as its client sees it: loaded by name, bound by export name, with
// the add-on library stand-in installed where the adapter software would put it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AddOnApiStandinClient.h"
#include "ChildProcess.h"
#include "VaruTestSupport.h"
#include "displayctl/AddOnApi.h"
#include "displayctl/PalmoraVaru.h"

using addonapi_standin::AddOnApiStandin;
using addonapi_standin::AdapterConfig;
using varu_test::Post;
using varu_test::PostBox;

namespace {

const DWORD kMonitorPid = 0x1000377;
const Post kListChanged{100, 0};

struct VaruLibrary {
    HMODULE module = LoadLibraryW(L"Palmora_Varu.dll");
    template <typename Fn>
    Fn Bind(const char* name) {
        return reinterpret_cast<Fn>(GetProcAddress(module, name));
    }
    PFN_PMR_Init Init = Bind<PFN_PMR_Init>("PMR_Init");
    PFN_PMR_Uninit Uninit = Bind<PFN_PMR_Uninit>("PMR_Uninit");
    PFN_PMR_GetDeviceList GetDeviceList = Bind<PFN_PMR_GetDeviceList>("PMR_GetDeviceList");
    PFN_PMR_DeleteDeviceList DeleteDeviceList = Bind<PFN_PMR_DeleteDeviceList>("PMR_DeleteDeviceList");
    PFN_PMR_GetRotation GetRotation = Bind<PFN_PMR_GetRotation>("PMR_GetRotation");
    PFN_PMR_SetRotation SetRotation = Bind<PFN_PMR_SetRotation>("PMR_SetRotation");
    PFN_PMR_GetTurnOn GetTurnOn = Bind<PFN_PMR_GetTurnOn>("PMR_GetTurnOn");
    PFN_PMR_SetTurnOn SetTurnOn = Bind<PFN_PMR_SetTurnOn>("PMR_SetTurnOn");
    PFN_PMR_GetMode GetMode = Bind<PFN_PMR_GetMode>("PMR_GetMode");
    PFN_PMR_SetMode SetMode = Bind<PFN_PMR_SetMode>("PMR_SetMode");
    PFN_PMR_SetAsPrimary SetAsPrimary = Bind<PFN_PMR_SetAsPrimary>("PMR_SetAsPrimary");
    PFN_PMR_GetBrightnessRange GetBrightnessRange = Bind<PFN_PMR_GetBrightnessRange>("PMR_GetBrightnessRange");
    PFN_PMR_GetBrightness GetBrightness = Bind<PFN_PMR_GetBrightness>("PMR_GetBrightness");
    PFN_PMR_SetBrightness SetBrightness = Bind<PFN_PMR_SetBrightness>("PMR_SetBrightness");
    PFN_PMR_AdjustBrightness AdjustBrightness = Bind<PFN_PMR_AdjustBrightness>("PMR_AdjustBrightness");

    ~VaruLibrary() {
        if (module) FreeLibrary(module);
    }
};

AdapterConfig Display(int nivoId, const char* adapterText) {
    AdapterConfig config;
    config.nivoId = nivoId;
    config.productId = kMonitorPid;
    config.name = "Palmora " + std::to_string(nivoId);
    config.adapterText = adapterText;
    config.deviceString = "USB\\VID_17E9&PID_0377&MI_00\\" + std::to_string(nivoId);
    return config;
}

std::vector<int> ListedIds(VaruLibrary& varu) {
    CPtrList list;
    varu.GetDeviceList(&list);
    std::vector<int> ids;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        ids.push_back(static_cast<PMR_VARU_DEVICE*>(list.GetNext(pos))->nivoId);
    varu.DeleteDeviceList(&list);
    return ids;
}

// CPU time the thread has used so far, in milliseconds.
ULONGLONG CpuMs(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return ~0ull;
    auto ms = [](const FILETIME& t) { return ((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000; };
    return ms(kernel) + ms(user);
}

class PalmoraVaruDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AddOnApiStandin::Install());
        ASSERT_NE(varu.module, nullptr);
        ASSERT_NE(varu.AdjustBrightness, nullptr);
    }

    AddOnApiStandin standin;
    PostBox posts;
    VaruLibrary varu;
};

}  // namespace

TEST_F(PalmoraVaruDll, ListsTheDisplaysAndReportsTheirChangesToTheClientWindow) {
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"), false);
    standin.AddAdapter(Display(3, "\\\\.\\DISPLAY9"), false);
    const DWORD pids[] = {kMonitorPid};
    const HANDLE pump = varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
    ASSERT_NE(pump, nullptr);
    HANDLE pumpThread = nullptr;
    DuplicateHandle(GetCurrentProcess(), pump, GetCurrentProcess(), &pumpThread, 0, FALSE, DUPLICATE_SAME_ACCESS);

    ASSERT_TRUE(posts.WaitFor(kListChanged));
    ASSERT_TRUE(posts.WaitFor(kListChanged));
    CPtrList list;
    varu.GetDeviceList(&list);
    ASSERT_EQ(list.GetCount(), 2);
    const auto* first = static_cast<const PMR_VARU_DEVICE*>(list.GetHead());
    const auto* second = static_cast<const PMR_VARU_DEVICE*>(list.GetTail());
    EXPECT_EQ(first->nivoId, 3);
    EXPECT_STREQ(first->name, L"Palmora 3");
    EXPECT_EQ(second->nivoId, 7);
    EXPECT_STREQ(second->adapterText, L"\\\\.\\DISPLAY2");
    EXPECT_EQ(second->flags, 0x80000007u);
    EXPECT_STREQ(second->hidPath, L"");
    varu.DeleteDeviceList(&list);
    EXPECT_TRUE(list.IsEmpty());

    standin.ChangeState(7, 3, 0x10);
    EXPECT_TRUE(posts.WaitFor({101, 7}));
    standin.RemoveAdapter(3);
    EXPECT_TRUE(posts.WaitFor(kListChanged));
    EXPECT_EQ(ListedIds(varu), std::vector<int>{7});

    EXPECT_EQ(varu.GetRotation(7), 1);
    varu.SetRotation(7, 3);
    EXPECT_EQ(varu.GetRotation(7), 3);
    varu.SetTurnOn(7, FALSE);
    EXPECT_EQ(varu.GetTurnOn(7), 0);
    varu.SetMode(7, 2);
    EXPECT_EQ(varu.GetMode(7), 2);
    EXPECT_EQ(varu.SetAsPrimary(7), 0);
    EXPECT_EQ(standin.ActivityTypeOf(7), 6);
    int value = -1;
    EXPECT_EQ(varu.GetBrightness(7, &value), FALSE);

    varu.Uninit();
    EXPECT_EQ(WaitForSingleObject(pumpThread, 0), WAIT_OBJECT_0) << "the pump thread has ended";
    CloseHandle(pumpThread);
    EXPECT_EQ(standin.Registrations(), 0u);
    EXPECT_TRUE(ListedIds(varu).empty());
}

TEST_F(PalmoraVaruDll, WithoutTheAddOnLibraryThePumpRestsAndNothingIsListed) {
    standin.SetRefuseLoad(true);
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"));
    const DWORD pids[] = {kMonitorPid};
    const HANDLE pump = varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
    ASSERT_NE(pump, nullptr);
    // A pump spinning through empty cycles would take as much processor time as a
    // thread that spins beside it, whatever share the machine's load leaves either:
    // the two are compared once the spinning one has had a second of it.
    volatile LONG stop = 0;
    const HANDLE spinner = CreateThread(
        nullptr, 0, [](LPVOID flag) WINAPI -> DWORD {
            while (!*static_cast<volatile LONG*>(flag)) {
            }
            return 0;
        },
        const_cast<LONG*>(&stop), 0, nullptr);
    ASSERT_NE(spinner, nullptr);
    for (const DWORD start = GetTickCount(); CpuMs(spinner) < 1000 && GetTickCount() - start < 60000;) Sleep(50);
    const ULONGLONG spun = CpuMs(spinner), pumped = CpuMs(pump);
    InterlockedExchange(const_cast<LONG*>(&stop), 1);
    WaitForSingleObject(spinner, INFINITE);
    CloseHandle(spinner);
    EXPECT_GE(spun, 1000u);
    EXPECT_LT(pumped, spun / 4) << "the pump's processor time against a spinning thread's";
    EXPECT_TRUE(posts.Take().empty());
    EXPECT_TRUE(ListedIds(varu).empty());
    EXPECT_EQ(standin.LoadCount(), 0u);
    varu.Uninit();
}

TEST_F(PalmoraVaruDll, BeforeInitAndAfterUninitTheExportsDoNothing) {
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"));
    int min = 0, max = 0, step = 0;
    EXPECT_EQ(varu.GetRotation(7), 0);
    EXPECT_EQ(varu.GetBrightnessRange(7, &min, &max, &step), FALSE);
    EXPECT_TRUE(ListedIds(varu).empty());

    const DWORD pids[] = {kMonitorPid};
    EXPECT_EQ(varu.Init(posts.Window(), PostBox::kMessage, pids, 0), nullptr);
    EXPECT_EQ(varu.GetTurnOn(7), 0);
    EXPECT_EQ(varu.SetAsPrimary(7), 0);

    varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
    ASSERT_TRUE(posts.WaitFor(kListChanged));
    CPtrList list;
    varu.GetDeviceList(&list);
    varu.Uninit();
    // The records stay the client's to look at; the library no longer frees them.
    varu.DeleteDeviceList(&list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(static_cast<PMR_VARU_DEVICE*>(list.GetHead())->nivoId, 7);
    delete static_cast<PMR_VARU_DEVICE*>(list.RemoveHead());
    EXPECT_EQ(varu.GetRotation(7), 0);
}

TEST_F(PalmoraVaruDll, ASecondInitReplacesTheFirst) {
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"));
    const DWORD pids[] = {kMonitorPid};
    varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
    ASSERT_TRUE(posts.WaitFor(kListChanged));
    PostBox second;
    varu.Init(second.Window(), PostBox::kMessage, pids, 1);
    EXPECT_TRUE(second.WaitFor(kListChanged));
    EXPECT_EQ(standin.Registrations(), 1u);
    EXPECT_EQ(ListedIds(varu), std::vector<int>{7});
    varu.Uninit();
}

namespace {

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

bool AddOnLibraryLoaded() { return GetModuleHandleA(AddOnApiStandin::DllPath().c_str()) != nullptr; }

}  // namespace

// The touch library makes and ends a display binding at every pairing.
TEST_F(PalmoraVaruDll, UninitLetsTheAddOnLibraryGo) {
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"));
    const DWORD pids[] = {kMonitorPid};
    for (int round = 0; round < 2; ++round) {
        varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
        ASSERT_TRUE(posts.WaitFor(kListChanged)) << round;
        EXPECT_TRUE(AddOnLibraryLoaded()) << round;
        varu.Uninit();
        EXPECT_FALSE(AddOnLibraryLoaded()) << round;
    }
    EXPECT_EQ(standin.LoadCount(), 2u);
}

// A pump call that outlasts the stop's grace time: the thread is not killed inside
// the add-on library but finishes, unregisters, and only then lets this library go,
// so the add-on library never calls a callback of an unloaded display library.
TEST_F(PalmoraVaruDll, APumpThatOutlastsUninitUnregistersBeforeTheLibraryGoes) {
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"));
    const DWORD pids[] = {kMonitorPid};
    varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
    ASSERT_TRUE(posts.WaitFor(kListChanged));
    standin.SetDelays(1500, 0);
    standin.ClearCalls();
    ASSERT_TRUE(WaitUntil([&] { return !standin.CallsOf(addonapi_standin::Call::PumpMessages).empty(); }));
    varu.Uninit();
    FreeLibrary(std::exchange(varu.module, nullptr));
    standin.SetDelays(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return standin.Registrations() == 0; }));
    EXPECT_TRUE(WaitUntil([] { return GetModuleHandleW(L"Palmora_Varu.dll") == nullptr; }));

    // Loaded again: a notification reaches the new binding alone.
    VaruLibrary again;
    PostBox second;
    again.Init(second.Window(), PostBox::kMessage, pids, 1);
    ASSERT_TRUE(second.WaitFor(kListChanged));
    EXPECT_EQ(standin.Registrations(), 1u);
    posts.Take();
    standin.ChangeState(7, 3, 0x10);
    EXPECT_TRUE(second.WaitFor({101, 7}));
    EXPECT_TRUE(posts.Take().empty());
    again.Uninit();
}

// The add-on library asks to be unloaded while an export is inside it: it is unloaded
// only once that call has returned.
TEST_F(PalmoraVaruDll, AnUnloadRequestWaitsForTheCallInProgress) {
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"));
    const DWORD pids[] = {kMonitorPid};
    varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
    ASSERT_TRUE(posts.WaitFor(kListChanged));
    standin.SetDelays(0, 800);
    standin.ClearCalls();
    int rotation = -1;
    std::thread caller([&] { rotation = varu.GetRotation(7); });
    ASSERT_TRUE(WaitUntil([&] { return !standin.CallsOf(addonapi_standin::Call::GetRotation).empty(); }));
    standin.Queue(dl::kNotifyUnloadRequested, 0, std::nullopt, true);
    caller.join();
    EXPECT_EQ(rotation, 1);
    // The library goes once the call has returned.
    EXPECT_TRUE(WaitUntil([] { return !AddOnLibraryLoaded(); }));
    standin.SetDelays(0, 0);
    varu.Uninit();
}

namespace {

// The adapter software's configuration shared with the programs this test starts, for
// as long as it lives.
class SharedWithStartedPrograms {
public:
    SharedWithStartedPrograms() {
        const std::wstring name = L"Local\\PalmoraVaruTestShared." + std::to_wstring(GetCurrentProcessId());
        SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN", name.c_str());
    }
    ~SharedWithStartedPrograms() { SetEnvironmentVariableW(L"PALMORA_ADDONAPI_STANDIN", nullptr); }
};

// Runs the peer probe beside this program for the product id; its exit code, or -1.
int RunPeerBinding(DWORD productId) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wcscpy(wcsrchr(path, L'\\') + 1, L"varu_peer_probe.exe");
    wchar_t productIdText[16];
    swprintf(productIdText, 16, L"%lx", static_cast<unsigned long>(productId));
    CChildProcess peer;
    if (!peer.StartProgram(path, productIdText) || !peer.WaitForEnd(30000)) return -1;
    return static_cast<int>(peer.ExitCode());
}

}  // namespace

// Every program of the product binds the display library anew at each device change
// (the manager and each main program at once, when a monitor is plugged): another
// program's binding that begins and ends meanwhile leaves this one's subscription to
// the adapter software alone, so a display plugged later still reaches it.
TEST(PalmoraVaruDllBesideAnotherProgram, AnotherProgramsBindingEndingLeavesThisOneHearingOfNewDisplays) {
    SharedWithStartedPrograms shared;
    ASSERT_TRUE(AddOnApiStandin::Install());
    AddOnApiStandin standin;
    PostBox posts;
    VaruLibrary varu;
    standin.AddAdapter(Display(7, "\\\\.\\DISPLAY2"));
    const DWORD pids[] = {kMonitorPid};
    varu.Init(posts.Window(), PostBox::kMessage, pids, 1);
    ASSERT_TRUE(posts.WaitFor(kListChanged));

    ASSERT_EQ(RunPeerBinding(kMonitorPid), 0);
    standin.AddAdapter(Display(8, "\\\\.\\DISPLAY3"));
    EXPECT_TRUE(posts.WaitFor(kListChanged));
    EXPECT_EQ(ListedIds(varu), (std::vector<int>{7, 8}));
    varu.Uninit();
}
