// Window messages in sequences the main program meets from another process: not one
// message at a time but the orders that did harm before, each on a fresh run of the
// program on the fake touch library:
// - the quit roads (the library's code 5, timer messages, selection results) while
//   the library's Init lets messages through;
// - the companion's announce, then a write of the device profile, from a window that
//   is not the companion's;
// - a flood of instance codes while a second instance asks the first where it runs;
// - posts and touches while the text-input page waits on a keyboard program that hangs;
// - messages sent (not posted) while the program waits inside a handler: for the start
//   mutex (at start and after a display change), on the keyboard program, and while a
//   drop moves a task whose program hangs; closes sent to every layer meanwhile.
// After each: no crash, every program answers (or ended when asked), nothing written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CaseRandom.h"
#include "CorpusFamilies.h"
#include "ProgramSession.h"
#include "../../shell/core/app/main/tests/faketouch/FakeTouchBlock.h"
#include "../../standins/textinput/TextInputStandin.h"
#include "ipc/LumbraIpc.h"
#include "ipc/SharedBlock.h"
#include "ipc/TapdeckIpc.h"
#include "profile/ProfileFileName.h"
#include "profile/XmlProfile.h"
#include "sysutil/Folders.h"

namespace {

constexpr DWORD kStartMs = 30000;
// A thread of the program must answer within this time, once (no second, longer ask:
// a program that waits on a hung peer answers late, and that is the fault).
constexpr DWORD kAnswerMs = 5000;
constexpr UINT kTouchNotify = WM_APP + 1001;
constexpr UINT kSelectionResult = WM_APP + 1000;
constexpr UINT kLaunchMenu = WM_APP + 1002;
// The profile key a foreign write would leave behind.
constexpr wchar_t kWrittenSection[] = L"CorpusSequence";
constexpr wchar_t kWrittenKey[] = L"Written";

const ProgramRow* TapdeckRow() {
    for (const ProgramRow& row : ProgramRows())
        if (wcsstr(row.exe, L"faketouch\\")) return &row;
    return nullptr;
}

class CSequenceRun {
public:
    CSequenceRun(const ProgramRow& row, HWND manager, RowResult* result)
        : m_row(row), m_manager(manager), m_result(result) {}

    // Starts one more run of the program; initWaitMs: how long the library's Init lets
    // messages through. mayEndAtOnce: the run may end by itself before it shows a
    // window (it is then judged by its exit code like any other).
    CProgramSession* Start(const std::string& step, int initWaitMs = 0, bool mayEndAtOnce = false) {
        m_step = step;
        auto session = std::make_unique<CProgramSession>(m_row, m_manager);
        session->SetFakeTouchInitWaitMs(initWaitMs);
        if (!session->Start(ExpandArguments(m_row.runArguments, m_manager)) ||
            (!session->WaitForWindows(kStartMs) && !(mayEndAtOnce && session->HasEnded()))) {
            Unreached("did not start", session.get());
            return nullptr;
        }
        m_sessions.push_back(std::move(session));
        return m_sessions.back().get();
    }
    // Waits until the program wrote a line with text; false (a step that could not
    // run, a failure too) when it did not in time.
    bool WaitForOutput(CProgramSession* session, const std::string& text, DWORD timeoutMs = kStartMs) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs;) {
            if (session->Output().find(text) != std::string::npos) return true;
            if (session->HasEnded()) break;
            CCorpusManagerWindow::Pump(50);
        }
        if (session->Output().find(text) != std::string::npos) return true;
        Unreached("never wrote \"" + text + "\"", session);
        return false;
    }
    // Every window of the program answers at once, or the program ended (judged).
    void Probe(CProgramSession* session) {
        ++m_result->cases;
        if (session->HasEnded()) {
            Judge(session);
            return;
        }
        for (HWND window : session->Windows()) {
            DWORD_PTR answer = 0;
            if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, kAnswerMs, &answer) && IsWindow(window)) {
                Fail(&m_result->hangs, "stopped answering", session);
                return;
            }
        }
    }
    // Asks the program to end; it must, and not by a crash.
    void Close(CProgramSession* session) {
        if (!session->HasEnded()) {
            for (HWND window : session->Windows()) {
                if (!GetParent(window)) {
                    PostMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(m_manager));
                }
            }
            if (!session->HasEnded(15000)) Fail(&m_result->hangs, "did not end when asked", session);
        }
        session->Close();
        Judge(session);
    }
    void Post(CProgramSession* session, UINT message, WPARAM wParam, LPARAM lParam) {
        ++m_result->cases;
        for (HWND window : session->Windows()) PostMessageW(window, message, wParam, lParam);
    }
    void Send(CProgramSession* session, UINT message, WPARAM wParam, LPARAM lParam) {
        ++m_result->cases;
        for (HWND window : session->Windows()) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &answer);
        }
    }
    // Ends what a step left running (one that stopped early): the next step's program
    // would find the only monitor taken.
    void CloseAll() {
        for (const auto& session : m_sessions) Close(session.get());
    }
    RowResult* Result() { return m_result; }
    void Unreached(const std::string& what, CProgramSession* session) {
        m_result->setupFailed = true;
        m_result->Note(m_step + ": " + what + "\n" + (session ? session->Transcript() : std::string()));
    }
    void Fail(long* counter, const std::string& what, CProgramSession* session) {
        ++*counter;
        m_result->Note(m_step + ": " + what + "\n" + (session ? session->Transcript() : std::string()));
    }

private:
    void Judge(CProgramSession* session) {
        if (std::find(m_judged.begin(), m_judged.end(), session) != m_judged.end()) return;
        m_judged.push_back(session);
        const DWORD code = session->ExitCode();
        if (!IsCrashExitCode(code)) return;
        char text[64];
        std::snprintf(text, sizeof(text), "ended with 0x%08lX", static_cast<unsigned long>(code));
        Fail(&m_result->crashes, text, session);
    }

    const ProgramRow& m_row;
    HWND m_manager;
    RowResult* m_result;
    std::string m_step;
    std::vector<std::unique_ptr<CProgramSession>> m_sessions;
    std::vector<CProgramSession*> m_judged;
};

// The fake touch library's own window in the program's process: touches come from it.
HWND FakeTouchWindow(CProgramSession* session) {
    for (HWND window : WindowsOfProcess(session->ProcessId())) {
        WCHAR title[64] = {};
        InternalGetWindowText(window, title, 64);
        if (wcscmp(title, kFakeTouchWindowTitle) == 0) return window;
    }
    return nullptr;
}

// The keyboard program the text-input page started (its window is in the trace) stops
// answering for 8 s, once it answers no more; its process id.
DWORD HangTheKeyboardProgram(CProgramSession* program) {
    const std::string started = "keyboard program started (window ";
    const std::string output = program->Output();
    const size_t at = output.find(started);
    if (at == std::string::npos) return 0;
    const HWND keyboard =
        reinterpret_cast<HWND>(static_cast<INT_PTR>(std::stoull(output.substr(at + started.size()), nullptr, 16)));
    DWORD keyboardProcess = 0;
    GetWindowThreadProcessId(keyboard, &keyboardProcess);
    PostMessageW(keyboard, WM_TI_STANDIN_HANG, 8000, 0);
    DWORD_PTR answer = 0;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000 &&
                                             SendMessageTimeoutW(keyboard, WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer);) {
    }
    return keyboardProcess;
}

// The stand-in wakes, finds its page gone and ends; the next run must not meet it.
void WaitForTheKeyboardProgramToEnd(DWORD keyboardProcess) {
    if (HANDLE process = keyboardProcess ? OpenProcess(SYNCHRONIZE, FALSE, keyboardProcess) : nullptr) {
        WaitForSingleObject(process, 15000);
        CloseHandle(process);
    }
}

void QuitRoadsDuringInit(CSequenceRun& run) {
    CProgramSession* program = run.Start("quit codes during the library's Init", 2000);
    if (!program) return;
    for (int round = 0; round < 2; ++round) {
        run.Post(program, kTouchNotify, 5, 0);  // "safe to unload"
        for (WPARAM timer = 1000; timer <= 1010; ++timer) run.Post(program, WM_TIMER, timer, 0);
        for (WPARAM code = 100; code <= 102; ++code) run.Post(program, kSelectionResult, code, 0);
        CCorpusManagerWindow::Pump(300);
    }
    if (run.WaitForOutput(program, "touch device 5 selected")) run.Probe(program);
    run.Close(program);
}

void AnnounceThenWrite(CSequenceRun& run, HWND stranger) {
    CProgramSession* program = run.Start("the companion's announce, then a profile write");
    if (!program || !run.WaitForOutput(program, "touch device 5 selected")) return;
    CNamedSharedBlock settingBlock, claimBlock;
    if (!settingBlock.Open(kLumbraSharedSettingBlockName, sizeof(LUMBRA_SETTING_BLOCK)) ||
        !claimBlock.Open(kLumbraIpcBlockName, sizeof(LUMBRA_IPC_BLOCK))) {
        run.Unreached("the companion's blocks cannot be opened", program);
        run.Close(program);
        return;
    }
    LUMBRA_SETTING_BLOCK* setting = settingBlock.As<LUMBRA_SETTING_BLOCK>();
    WriteFixedText(setting->section, kWrittenSection);
    WriteFixedText(setting->key, kWrittenKey);
    setting->kind = 0;
    setting->intValue = 1;
    setting->save = 1;
    WriteFixedText(claimBlock.As<LUMBRA_IPC_BLOCK>()->displayName, L"\\\\.\\DISPLAY2");
    const LPARAM senders[] = {reinterpret_cast<LPARAM>(stranger), 0};
    for (LPARAM sender : senders) {
        for (UINT first : {LUMBRA_ANNOUNCE, LUMBRA_CLAIM_DISPLAY}) {
            run.Send(program, LumbraIpcMessage(), first, sender);
            run.Send(program, LumbraIpcMessage(), LUMBRA_WRITE_SETTING, sender);
            run.Post(program, LumbraIpcMessage(), first, sender);
            run.Post(program, LumbraIpcMessage(), LUMBRA_WRITE_SETTING, sender);
        }
    }
    CCorpusManagerWindow::Pump(300);
    run.Probe(program);
    run.Close(program);
    // Whatever stayed in memory is saved at the end: the profile holds no such key.
    CXmlProfile profile;
    const CString path = GetAppDataFolder() + L"OSTREL\\Tapdeck\\" + MakeProfileFileName(L"fakeadapter");
    if (profile.Load(path) && profile.GetInt(kWrittenSection, kWrittenKey, 0) != 0) {
        ++run.Result()->changedOrLost;
        run.Result()->Note("the companion's announce, then a profile write: a window of another program wrote the profile");
        profile.WriteInt(kWrittenSection, kWrittenKey, 0);  // the next run starts clean
        profile.Save();
    }
}

void InstanceFloodWhileAsking(CSequenceRun& run, const CorpusOptions& options, HWND manager, HWND stranger) {
    CProgramSession* first = run.Start("a flood of instance codes while another instance asks");
    if (!first || !run.WaitForOutput(first, "touch device 5 selected")) return;
    // The second finds the only monitor taken and ends by itself: on a busy machine
    // the first may answer before the second has shown a window.
    CProgramSession* second = run.Start("a flood of instance codes while another instance asks", 0, true);
    if (!second) return;
    static const WPARAM kCodes[] = {TD_IPC_REQ_RU_PALMOUI, TD_IPC_REQ_ISINIT, TD_IPC_REQ_RUNNING_WHERE,
                                    TD_IPC_ANS_ISINIT, TD_IPC_ANS_RUNNING_WHERE, AGENT_TD_RU_TD,
                                    AGENT_TD_REQ_GO_INTO_IDLE};
    for (int n = 0; n < 300; ++n) {
        CCaseRandom random(options.seed, "Tapdeck instance flood", static_cast<uint64_t>(n));
        std::vector<HWND> senders = {stranger, manager, nullptr};
        for (CProgramSession* program : {first, second})
            for (HWND window : program->Windows()) senders.push_back(window);
        const LPARAM sender = reinterpret_cast<LPARAM>(senders[random.Below(senders.size())]);
        CProgramSession* target = random.OneIn(2) ? first : second;
        const WPARAM code = kCodes[random.Below(sizeof(kCodes) / sizeof(kCodes[0]))];
        if (random.OneIn(2)) run.Post(target, TapdeckIpcMessage(), code, sender);
        else run.Send(target, TapdeckIpcMessage(), code, sender);
        if (n % 50 == 0) CCorpusManagerWindow::Pump(10);
    }
    // The second finds the only monitor taken and ends by itself.
    run.Probe(first);
    if (!second->HasEnded(15000)) run.Probe(second);
    run.Close(second);
    run.Close(first);
}

void PostsWhileTheKeyboardHangs(CSequenceRun& run, const CorpusOptions& options) {
    CProgramSession* program = run.Start("posts while the text-input page waits on a hung keyboard program");
    if (!program || !run.WaitForOutput(program, "menu state 1001")) return;
    run.Post(program, kLaunchMenu, 1007, 0);
    const std::string started = "keyboard program started (window ";
    if (!run.WaitForOutput(program, started, 15000)) {
        run.Close(program);
        return;
    }
    const DWORD keyboardProcess = HangTheKeyboardProgram(program);

    const HWND fake = FakeTouchWindow(program);
    const auto& offsets = AppMessageOffsets();
    for (int n = 0; n < 40; ++n) {
        CCaseRandom random(options.seed, "Tapdeck hung keyboard", static_cast<uint64_t>(n));
        if (fake && n % 8 == 0) {
            const WPARAM at = static_cast<WPARAM>(random.Below(4096) | (random.Below(4096) << 16));
            PostMessageW(fake, WM_FAKE_SEND_TOUCH, at, 2);  // a touch start asks the keyboard program
            PostMessageW(fake, WM_FAKE_SEND_TOUCH, at, 3);
        }
        const UINT message = WM_APP + (offsets.empty() ? 0 : offsets[random.Below(offsets.size())]);
        if (message == WM_APP + 1005) continue;  // the program's own quit: it would just end
        run.Post(program, message, static_cast<WPARAM>(random.Below(3000)), static_cast<LPARAM>(random.Word64()));
    }
    // A thread that waits in a send still answers sends: only a touch, which comes
    // through the program's queue, shows that it is not waiting on the keyboard.
    if (fake) {
        const size_t before = program->Output().size();
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, 1234 | (2345 << 16), 2);
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, 1234 | (2345 << 16), 3);
        ++run.Result()->cases;
        bool arrived = false;
        for (const DWORD start = GetTickCount(); !arrived && GetTickCount() - start < kAnswerMs;) {
            CCorpusManagerWindow::Pump(50);
            arrived = program->Output().find("touch start at raw 1234,1751", before) != std::string::npos;
        }
        if (!arrived) run.Fail(&run.Result()->hangs, "took no touch while the keyboard program hung", program);
    }
    run.Probe(program);
    run.Close(program);
    WaitForTheKeyboardProgramToEnd(keyboardProcess);
}

// --- Sent messages while the program waits inside a handler of its own (for the start
// mutex, on the keyboard program, for a drop that moves a task), and closes sent to its
// layers. A message sent to a thread that waits and answers sends runs inside that
// wait; these are the orders that freed what the waiting frame still used. ---

constexpr UINT kQuitRequest = WM_APP + 1005;
constexpr UINT kCloseSubMenu = WM_APP + 1003;

// The program's main dialog: its top-level window titled "Tapdeck".
HWND MainDialog(CProgramSession* session) {
    for (HWND window : session->Windows()) {
        WCHAR title[32] = {};
        InternalGetWindowText(window, title, 32);
        if (!GetParent(window) && wcscmp(title, L"Tapdeck") == 0) return window;
    }
    return nullptr;
}

// The program's layers: its other dialog windows (the float button, the bars and their
// rows, the pages), the windows inside the main dialog (the calibration page) and the
// selection's window.
std::vector<HWND> LayerWindows(CProgramSession* session) {
    const HWND dialog = MainDialog(session);
    std::vector<HWND> layers;
    for (HWND window : session->Windows()) {
        WCHAR cls[32] = {}, title[32] = {};
        GetClassNameW(window, cls, 32);
        InternalGetWindowText(window, title, 32);
        const bool layer = window != dialog && wcscmp(cls, L"#32770") == 0;
        if (layer || (dialog && GetParent(window) == dialog) || wcscmp(title, L"CPmrSelection") == 0)
            layers.push_back(window);
    }
    return layers;
}

// The monitor the fake touch library's device sits on, in virtual-screen pixels.
RECT TouchMonitorRect() {
    RECT found = {};
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM out) WINAPI -> BOOL {
            MONITORINFOEXW info = {};
            info.cbSize = sizeof(info);
            if (GetMonitorInfoW(monitor, &info) && _wcsicmp(info.szDevice, L"\\\\.\\DISPLAY2") == 0)
                *reinterpret_cast<RECT*>(out) = info.rcMonitor;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Sends (never posts) count messages another process could send that ask for no quit:
// instance and manager codes, the library's reports, timers, selection results, menu
// requests, a display change and closes to every layer. Each is answered or given up
// at its limit; the program must neither crash nor stop answering.
void SendWithoutQuit(CSequenceRun& run, CProgramSession* program, const CorpusOptions& options, const char* name,
                     int count, HWND manager, HWND stranger, bool menus = true) {
    const HWND dialog = MainDialog(program);
    if (!dialog) return;
    const auto send = [&](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        ++run.Result()->cases;
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, &answer);
    };
    static const WPARAM kIpc[] = {TD_IPC_REQ_RU_PALMOUI, TD_IPC_REQ_ISINIT, TD_IPC_REQ_RUNNING_WHERE, TD_IPC_ANS_ISINIT,
                                  TD_IPC_ANS_RUNNING_WHERE, AGENT_TD_RU_TD, AGENT_TD_REQ_GO_INTO_IDLE};
    static const WPARAM kReports[] = {1, 2, 3, 4, 5, 6, 7, 10000, 10001, 10009, 10010, 10011};
    static const WPARAM kMenus[] = {1000, 1001, 1002, 1008, 1101};
    for (int n = 0; n < count; ++n) {
        CCaseRandom random(options.seed, name, static_cast<uint64_t>(n));
        const HWND senders[] = {stranger, manager, nullptr, dialog};
        const LPARAM sender = reinterpret_cast<LPARAM>(senders[random.Below(4)]);
        const size_t kind = random.Below(7);
        if (!menus && (kind == 4 || kind == 5)) continue;  // they would close the page under way
        switch (kind) {
        case 0: send(dialog, TapdeckIpcMessage(), kIpc[random.Below(std::size(kIpc))], sender); break;
        case 1: {
            const WPARAM code = kReports[random.Below(std::size(kReports))];
            send(dialog, kTouchNotify, code, static_cast<LPARAM>((5u << 16) | random.Below(3)));
            break;
        }
        case 2: send(dialog, WM_TIMER, 1000 + random.Below(11), 0); break;
        case 3: send(dialog, kSelectionResult, 100 + random.Below(3), 0); break;
        case 4: send(dialog, kLaunchMenu, kMenus[random.Below(std::size(kMenus))], 0); break;
        case 5: send(dialog, random.OneIn(2) ? WM_DISPLAYCHANGE : static_cast<UINT>(kCloseSubMenu), 32, 0); break;
        default:
            for (HWND layer : LayerWindows(program)) {
                static const UINT kCloses[][2] = {{WM_CLOSE, 0}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_COMMAND, IDCANCEL},
                                                  {WM_COMMAND, IDOK}};
                const auto& close = kCloses[random.Below(4)];
                send(layer, close[0], close[1], 0);
            }
            break;
        }
    }
}

// Waits until the program's output holds text more often than it did at mark (a count
// of earlier occurrences); false when it did not in time.
bool WaitForAnotherLine(CProgramSession* program, const std::string& text, size_t mark, DWORD timeoutMs) {
    const auto occurrences = [&] {
        const std::string output = program->Output();
        size_t n = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    };
    for (const DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; CCorpusManagerWindow::Pump(50)) {
        if (occurrences() > mark || program->HasEnded()) break;
    }
    return occurrences() > mark;
}
size_t CountLines(CProgramSession* program, const std::string& text) {
    const std::string output = program->Output();
    size_t n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
}

// The start mutex as another instance holds it while it chooses its monitor.
class CAnotherInstanceChooses {
public:
    CAnotherInstanceChooses() { Take(); }
    ~CAnotherInstanceChooses() { Release(); }
    void Take() {
        if (!m_mutex) m_mutex = CreateMutexW(nullptr, FALSE, kTapdeckStartMutexName);
    }
    void Release() {
        if (m_mutex) CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
    // Whether anyone holds it (after Release: the program).
    static bool Exists() {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kTapdeckStartMutexName);
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        if (mutex) CloseHandle(mutex);
        return existed;
    }

private:
    HANDLE m_mutex = nullptr;
};

void SentWhileTheStartMutexIsAnothers(CSequenceRun& run, const CorpusOptions& options, HWND manager, HWND stranger) {
    const char* step = "sent messages while another instance holds the start mutex";
    CAnotherInstanceChooses other;
    CProgramSession* program = run.Start(step);
    if (!program || !run.WaitForOutput(program, "touch device(s)")) return;
    SendWithoutQuit(run, program, options, "Tapdeck start-mutex wait", 60, manager, stranger);
    other.Release();
    if (!run.WaitForOutput(program, "touch device 5 selected")) {
        run.Close(program);
        return;
    }
    run.Probe(program);

    // A display change: the program waits for the mutex again, and its library reports
    // the change meanwhile. Once the other instance is done, the mutex goes again and
    // the manager hears "running" (200), not "still choosing" (100).
    const HWND fake = FakeTouchWindow(program);
    const HWND dialog = MainDialog(program);
    const std::string waiting = "waiting for the start mutex", holds = "display change holds the start mutex";
    size_t mark = CountLines(program, waiting);
    const size_t held = CountLines(program, holds);
    other.Take();
    if (dialog) PostMessageW(dialog, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 480));
    if (fake && dialog && WaitForAnotherLine(program, waiting, mark, kStartMs)) {
        for (WPARAM code : {7, 6, 1}) PostMessageW(fake, WM_FAKE_POST_CODE, code, 5);
        SendWithoutQuit(run, program, options, "Tapdeck display-change wait", 40, manager, stranger);
        other.Release();
        ++run.Result()->cases;
        bool settled = false;
        for (const DWORD start = GetTickCount(); !settled && !program->HasEnded() && GetTickCount() - start < 20000;) {
            // Taken (while it waits, nobody holds it and the program answers 200 too), then let go.
            DWORD_PTR answer = 0;
            settled = CountLines(program, holds) > held && !CAnotherInstanceChooses::Exists() &&
                      SendMessageTimeoutW(dialog, TapdeckIpcMessage(), AGENT_TD_RU_TD, reinterpret_cast<LPARAM>(manager),
                                          SMTO_ABORTIFHUNG, kAnswerMs, &answer) &&
                      answer == 200;
            if (!settled) CCorpusManagerWindow::Pump(100);
        }
        if (!settled && !program->HasEnded())
            run.Fail(&run.Result()->hangs, "kept the start mutex after a display change", program);
    } else {
        run.Unreached("the display change did not wait for the start mutex", program);
    }
    run.Probe(program);

    // A close sent while it waits ends it.
    mark = CountLines(program, waiting);
    other.Take();
    if (dialog) PostMessageW(dialog, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 480));
    if (dialog && WaitForAnotherLine(program, waiting, mark, kStartMs)) {
        ++run.Result()->cases;
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(dialog, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager),
                            SMTO_ABORTIFHUNG, kAnswerMs, &answer);
        SendMessageTimeoutW(dialog, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &answer);
        if (!program->HasEnded(15000)) run.Fail(&run.Result()->hangs, "did not end when asked in the wait", program);
    } else {
        run.Unreached("the second display change did not wait for the start mutex", program);
    }
    other.Release();
    run.Close(program);
}

// Opens the text-input page and makes the keyboard program hang; its process id, 0
// when the page did not come (the step then counts as not reached).
DWORD OpenTheTextInputPageOnAHungKeyboard(CSequenceRun& run, CProgramSession* program) {
    if (!run.WaitForOutput(program, "menu state 1001")) return 0;
    run.Post(program, kLaunchMenu, 1007, 0);
    if (!run.WaitForOutput(program, "keyboard program started (window ", 15000)) return 0;
    return HangTheKeyboardProgram(program);
}

void SentDuringAKeyboardCall(CSequenceRun& run, const CorpusOptions& options, HWND manager, HWND stranger) {
    // Every touch start asks the keyboard program about its area, and waits for it.
    for (const bool quit : {false, true}) {
        CProgramSession* program =
            run.Start(quit ? "a quit sent during a call to the keyboard program" : "sent messages during a keyboard call");
        if (!program) return;
        const DWORD keyboardProcess = OpenTheTextInputPageOnAHungKeyboard(run, program);
        const HWND fake = FakeTouchWindow(program);
        const HWND dialog = MainDialog(program);
        if (!keyboardProcess || !fake || !dialog) {
            run.Unreached("no text-input page on a hung keyboard program", program);
            run.Close(program);
            return;
        }
        for (int round = 0; round < 4 && !program->HasEnded(); ++round) {
            // After an unanswered call the proxy keeps quiet for 2 s: the next touch waits again.
            CCorpusManagerWindow::Pump(round == 0 ? 0 : 2100);
            PostMessageW(fake, WM_FAKE_SEND_TOUCH, 2048 | (3000 << 16), 2);
            PostMessageW(fake, WM_FAKE_SEND_TOUCH, 2048 | (3000 << 16), 3);
            if (quit && round == 3) {
                ++run.Result()->cases;
                DWORD_PTR answer = 0;
                SendMessageTimeoutW(dialog, kQuitRequest, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &answer);
                if (!program->HasEnded(15000)) run.Fail(&run.Result()->hangs, "did not end when asked", program);
            } else if (round == 3) {
                // The page's own close and the return to the float button, inside the call.
                for (const auto& close : {std::make_pair(kCloseSubMenu, WPARAM{0}), std::make_pair(kLaunchMenu, WPARAM{1001})}) {
                    ++run.Result()->cases;
                    DWORD_PTR answer = 0;
                    SendMessageTimeoutW(dialog, close.first, close.second, 0, SMTO_ABORTIFHUNG, kAnswerMs, &answer);
                }
            } else {
                SendWithoutQuit(run, program, options, "Tapdeck keyboard call", 10, manager, stranger, false);
            }
        }
        run.Probe(program);
        run.Close(program);
        WaitForTheKeyboardProgramToEnd(keyboardProcess);
    }
}

// Task windows of the corpus, one on every monitor but the touch monitor (so one lies
// on the program's TV screen), on a thread of their own that can be made to hang.
class CTaskWindowsThatHang {
public:
    CTaskWindowsThatHang() {
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] { Run(); });
        WaitForSingleObject(m_ready, 10000);
    }
    ~CTaskWindowsThatHang() {
        SetEvent(m_wake);
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_ready);
        CloseHandle(m_wake);
    }
    // From now on the windows answer nothing until the object goes.
    void Hang() {
        PostThreadMessageW(m_threadId, WM_APP, 0, 0);
    }

private:
    void Run() {
        m_threadId = GetCurrentThreadId();
        const RECT touch = TouchMonitorRect();
        std::vector<RECT> monitors;
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR, HDC, LPRECT r, LPARAM out) WINAPI -> BOOL {
                reinterpret_cast<std::vector<RECT>*>(out)->push_back(*r);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&monitors));
        std::vector<HWND> windows;
        for (const RECT& r : monitors) {
            if (EqualRect(&r, &touch)) continue;
            windows.push_back(CreateWindowExW(0, L"STATIC", L"corpus task", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                              r.left + 40, r.top + 40, 300, 200, nullptr, nullptr, nullptr, nullptr));
        }
        SetEvent(m_ready);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_APP && !msg.hwnd) WaitForSingleObject(m_wake, 60000);  // never pumps meanwhile
            DispatchMessageW(&msg);
        }
        for (HWND window : windows) DestroyWindow(window);
    }

    HANDLE m_ready = nullptr;
    HANDLE m_wake = nullptr;
    DWORD m_threadId = 0;
    std::thread m_thread;
};

// The touch monitor's pixels from the fake library's event coordinates, learnt from the
// program's own trace ("touch start at raw X,Y -> x,y on the monitor"); inverted to aim.
class CTouchAim {
public:
    // One sample: the event's coordinates and the trace line of its touch start.
    bool Learn(CProgramSession* program, HWND fake, POINT event) {
        const size_t before = program->Output().size();
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, static_cast<WPARAM>(event.x | (event.y << 16)), 2);
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, static_cast<WPARAM>(event.x | (event.y << 16)), 3);
        const std::string mark = " -> ";
        for (const DWORD start = GetTickCount(); GetTickCount() - start < kAnswerMs; CCorpusManagerWindow::Pump(50)) {
            const std::string output = program->Output();
            const size_t line = output.find("touch start at raw ", before);
            const size_t at = line == std::string::npos ? line : output.find(mark, line);
            if (at == std::string::npos || output.find('\n', at) == std::string::npos) continue;
            long x = 0, y = 0;
            if (std::sscanf(output.c_str() + at + mark.size(), "%ld,%ld", &x, &y) != 2) return false;
            m_samples.push_back({event, {x, y}});
            return true;
        }
        return false;
    }
    // The event coordinates that land on pixel p of the monitor (from three samples).
    bool Aim(POINT p, POINT* event) const {
        if (m_samples.size() < 3) return false;
        // pixel = A * event + c, solved from the three samples.
        const auto& s = m_samples;
        const double x1 = s[1].event.x - s[0].event.x, y1 = s[1].event.y - s[0].event.y;
        const double x2 = s[2].event.x - s[0].event.x, y2 = s[2].event.y - s[0].event.y;
        const double det = x1 * y2 - x2 * y1;
        if (det == 0) return false;
        const auto row = [&](double v1, double v2) {  // coefficients of one pixel axis
            return std::make_pair((v1 * y2 - v2 * y1) / det, (x1 * v2 - x2 * v1) / det);
        };
        const auto ax = row(s[1].pixel.x - s[0].pixel.x, s[2].pixel.x - s[0].pixel.x);
        const auto ay = row(s[1].pixel.y - s[0].pixel.y, s[2].pixel.y - s[0].pixel.y);
        const double px = p.x - s[0].pixel.x, py = p.y - s[0].pixel.y;
        const double d = ax.first * ay.second - ax.second * ay.first;
        if (d == 0) return false;
        const double ex = (px * ay.second - ax.second * py) / d, ey = (ax.first * py - px * ay.first) / d;
        event->x = std::lround(s[0].event.x + ex);
        event->y = std::lround(s[0].event.y + ey);
        return event->x >= 0 && event->x < 4096 && event->y >= 0 && event->y < 4096;
    }

private:
    struct Sample {
        POINT event;
        POINT pixel;
    };
    std::vector<Sample> m_samples;
};

// The program's visible layer of about this size (design units of a 1920 x 1080 screen
// at the monitor's scale), in monitor pixels; empty when none.
RECT FindLayer(CProgramSession* program, const RECT& monitor, double scale, double w, double h) {
    for (HWND window : LayerWindows(program)) {
        RECT r = {};
        if (!IsWindowVisible(window) || !GetWindowRect(window, &r)) continue;
        if (std::abs((r.right - r.left) - std::lround(w * scale)) <= 3 &&
            std::abs((r.bottom - r.top) - std::lround(h * scale)) <= 3) {
            OffsetRect(&r, -monitor.left, -monitor.top);
            return r;
        }
    }
    return {};
}

void SentDuringADrop(CSequenceRun& run, const CorpusOptions& options, HWND manager, HWND stranger) {
    CTaskWindowsThatHang tasks;
    CProgramSession* program = run.Start("sent messages while a drop moves a task");
    if (!program || !run.WaitForOutput(program, "menu state 1001")) return;
    const HWND fake = FakeTouchWindow(program);
    const HWND dialog = MainDialog(program);
    const RECT monitor = TouchMonitorRect();
    const double scale = (monitor.bottom - monitor.top) / 1080.0;
    const auto design = [&](const RECT& layer, double x, double y) {
        return POINT{layer.left + std::lround(x * scale), layer.top + std::lround(y * scale)};
    };
    const auto openMainMenu = [&] {
        const size_t mark = CountLines(program, "menu state 1002");
        PostMessageW(dialog, kLaunchMenu, 1002, 0);
        return WaitForAnotherLine(program, "menu state 1002", mark, kStartMs);
    };
    // Touches outside the open main menu close it and tell where they landed.
    CTouchAim aim;
    bool aimed = fake && dialog;
    for (const POINT event : {POINT{300, 300}, POINT{3800, 300}, POINT{300, 3800}}) {
        aimed = aimed && openMainMenu() && aim.Learn(program, fake, event);
    }
    RECT bar = {};
    POINT event = {};
    const auto tap = [&](POINT pixel, const std::string& text) {
        const size_t mark = CountLines(program, text);
        if (!aim.Aim(pixel, &event)) return false;
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, static_cast<WPARAM>(event.x | (event.y << 16)), 2);
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, static_cast<WPARAM>(event.x | (event.y << 16)), 3);
        return WaitForAnotherLine(program, text, mark, kAnswerMs);
    };
    // The main menu's third entry opens the tasks on the TV and on the touch monitor.
    aimed = aimed && openMainMenu() && (bar = FindLayer(program, monitor, scale, 1456, 503)).right > 0 &&
            tap(design(bar, 185 + 272 * 2, 293), "menu state 1005") &&
            (bar = FindLayer(program, monitor, scale, 1456, 924)).right > 0;
    POINT from = {}, to = {};
    aimed = aimed && aim.Aim(design(bar, 185, 293), &from) && aim.Aim(design(bar, 185 + 272, 633), &to);
    if (!aimed) {
        run.Unreached("the two rows of tasks could not be reached", program);
        run.Close(program);
        return;
    }
    // The TV's first task goes to the monitor's row while its program does not answer:
    // the drop waits on the move, and the program's messages are dispatched meanwhile.
    tasks.Hang();
    const auto touch = [&](POINT at, WPARAM code) {
        PostMessageW(fake, WM_FAKE_SEND_TOUCH, static_cast<WPARAM>(at.x | (at.y << 16)), code);
    };
    touch(from, 2);
    for (int i = 1; i <= 12; ++i) touch({from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12}, 4);
    touch(to, 3);
    // A second finger on the bar while it drops.
    touch(to, 2);
    touch(to, 3);
    SendWithoutQuit(run, program, options, "Tapdeck drop", 30, manager, stranger);
    run.Probe(program);
    // A close sent while the drop may still wait ends the program.
    ++run.Result()->cases;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(dialog, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager),
                        SMTO_ABORTIFHUNG, kAnswerMs, &answer);
    if (!program->HasEnded(15000)) run.Fail(&run.Result()->hangs, "did not end when asked during a drop", program);
    run.Close(program);
}

}  // namespace

void RunMessageSequences(const CorpusOptions& options, HWND manager, CCorpusReport* report) {
    const ProgramRow* row = TapdeckRow();
    if (!row || (!options.onlyRow.empty() && options.onlyRow != row->name)) return;
    RowResult& result = report->Row("messages", std::string(row->name) + " sequences");
    std::printf("corpus: messages / %s sequences\n", row->name);
    std::fflush(stdout);
    // A window of another program, as the sender a foreign process names.
    const HWND stranger = CreateWindowW(L"STATIC", L"corpus stranger", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    CSequenceRun run(*row, manager, &result);
    const std::function<void()> steps[] = {
        [&] { QuitRoadsDuringInit(run); },
        [&] { AnnounceThenWrite(run, stranger); },
        [&] { InstanceFloodWhileAsking(run, options, manager, stranger); },
        [&] { PostsWhileTheKeyboardHangs(run, options); },
        [&] { SentWhileTheStartMutexIsAnothers(run, options, manager, stranger); },
        [&] { SentDuringAKeyboardCall(run, options, manager, stranger); },
        [&] { SentDuringADrop(run, options, manager, stranger); },
    };
    for (const auto& step : steps) {
        if (result.OutOfTime(options.deadline, result.cases)) break;
        step();
        run.CloseAll();
    }
    DestroyWindow(stranger);
}
