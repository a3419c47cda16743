// Window messages in sequences the main program meets from another process: not one
// message at a time but the orders that did harm before, each on a fresh run of the
// program on the fake touch library:
// - the quit roads (the library's code 5, timer messages, selection results) while
//   the library's Init lets messages through;
// - the companion's announce, then a write of the device profile, from a window that
//   is not the companion's;
// - a flood of instance codes while a second instance asks the first where it runs;
// - posts and touches while the text-input page waits on a keyboard program that hangs.
// After each: no crash, every program answers (or ended when asked), nothing written.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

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
    const std::string output = program->Output();
    const HWND keyboard = reinterpret_cast<HWND>(
        static_cast<INT_PTR>(std::stoull(output.substr(output.find(started) + started.size()), nullptr, 16)));
    DWORD keyboardProcess = 0;
    GetWindowThreadProcessId(keyboard, &keyboardProcess);
    PostMessageW(keyboard, WM_TI_STANDIN_HANG, 8000, 0);
    DWORD_PTR answer = 0;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000 &&
                                             SendMessageTimeoutW(keyboard, WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer);) {
    }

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
    // The stand-in wakes, finds its page gone and ends; the next run must not meet it.
    if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, keyboardProcess)) {
        WaitForSingleObject(process, 15000);
        CloseHandle(process);
    }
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
    };
    for (const auto& step : steps) {
        if (result.OutOfTime(options.deadline, result.cases)) break;
        step();
        run.CloseAll();
    }
    DestroyWindow(stranger);
}
