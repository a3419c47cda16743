// Window messages: every program of the table runs as its starter would start it,
// and another process (this one) throws at every window it has the messages the
// programs register and the WM_APP messages their sources use (and others of that
// range), with random wParam and lParam, posted or sent with a time-out. After every
// batch a time-out-bounded probe asks each of its threads to answer. A program that
// ends by itself (some messages ask it to) is started again; one that ends in an
// exception is a crash. Then the main program meets the sequences that harmed it
// before (MessageSequences.cpp), and the manager its own (ManagerSequences.cpp).
#include <cstdio>

#include "CaseRandom.h"
#include "CorpusFamilies.h"
#include "FileWatch.h"
#include "ProgramSession.h"
#include "ShutdownGuard.h"

namespace {

constexpr long kMessagesPerProgram = 1500;
constexpr long kBatch = 50;
constexpr DWORD kSendTimeoutMs = 200;
constexpr DWORD kProbeMs = 5000;
constexpr DWORD kStartMs = 30000;
constexpr int kMostStarts = 12;

struct Target {
    UINT message;
    std::string name;
};

Target PickMessage(CCaseRandom& random, const std::vector<UINT>& registered,
                   const std::vector<const wchar_t*>& names) {
    const auto& offsets = AppMessageOffsets();
    const size_t kind = random.Below(3);
    if (kind == 0 && !registered.empty()) {
        const size_t i = random.Below(registered.size());
        std::string name;
        for (const wchar_t* c = names[i]; *c; ++c) name += static_cast<char>(*c);
        return {registered[i], name};
    }
    const unsigned offset = kind == 1 && !offsets.empty() ? offsets[random.Below(offsets.size())]
                                                          : static_cast<unsigned>(random.Below(0x3FFF));
    return {WM_APP + offset, "WM_APP+" + std::to_string(offset)};
}

// Values that mean something somewhere: protocol codes, handles, edges, pointers.
LPARAM PickValue(CCaseRandom& random, const std::vector<HWND>& windows, HWND manager) {
    switch (random.Below(7)) {
    case 0: return static_cast<LPARAM>(random.Below(3000));  // the protocols' codes
    case 1: return reinterpret_cast<LPARAM>(manager);
    case 2: return windows.empty() ? 0 : reinterpret_cast<LPARAM>(windows[random.Below(windows.size())]);
    case 3: {
        static const LPARAM kEdges[] = {0, 1, -1, 0x7FFFFFFF, static_cast<LPARAM>(0x80000000u), 0xFFFF, 0x10000};
        return kEdges[random.Below(sizeof(kEdges) / sizeof(kEdges[0]))];
    }
    case 4: return static_cast<LPARAM>(0x10000 + random.Below(0x7FFF0000));  // where a pointer could be
    default: return static_cast<LPARAM>(random.Word64());
    }
}

class CProgramUnderFire {
public:
    CProgramUnderFire(const ProgramRow& row, HWND manager, RowResult* result)
        : m_row(row), m_manager(manager), m_result(result) {}

    // Starts (again) when it is not running; false when it cannot be kept running.
    bool EnsureRunning() {
        if (m_session && !m_session->HasEnded()) return true;
        if (m_session) JudgeEnd();
        if (m_starts >= kMostStarts) return false;
        ++m_starts;
        m_session = std::make_unique<CProgramSession>(m_row, m_manager);
        if (!m_session->Start(ExpandArguments(m_row.runArguments, m_manager))) {
            m_result->Note("could not be started");
            m_starts = kMostStarts;
            return false;
        }
        m_session->WaitForWindows(kStartMs);
        m_judged = false;
        m_windows = m_session->Windows();
        return true;
    }
    void RefreshWindows() {
        if (m_session) m_windows = m_session->Windows();
    }
    const std::vector<HWND>& Windows() const { return m_windows; }
    // After a batch: the program answers, or it ended (judged), or it hangs.
    void Probe(long lastCase, const std::string& last) {
        if (!m_session) return;
        if (m_session->HasEnded()) {
            JudgeEnd(lastCase, last);
            return;
        }
        HWND silent = nullptr;
        if (!m_session->Answers(kProbeMs, &silent)) {
            ++m_result->hangs;
            m_result->Note("stopped answering after message " + std::to_string(lastCase) + " (" + last + ")");
            m_session->Close();
            m_judged = true;
        }
    }
    void Finish() {
        if (!m_session) return;
        if (m_session->HasEnded()) {
            JudgeEnd();
        } else {
            m_session->Close();
            m_judged = true;
        }
    }
    int Starts() const { return m_starts; }

private:
    void JudgeEnd(long lastCase = -1, const std::string& last = std::string()) {
        if (m_judged || !m_session) return;
        m_judged = true;
        const DWORD code = m_session->ExitCode();
        if (!IsCrashExitCode(code)) return;  // it was asked to end, and did
        ++m_result->crashes;
        char text[96];
        std::snprintf(text, sizeof(text), "ended with 0x%08lX after message %ld (", static_cast<unsigned long>(code),
                      lastCase);
        m_result->Note(text + last + ")\n" + m_session->Transcript());
    }

    const ProgramRow& m_row;
    HWND m_manager;
    RowResult* m_result;
    std::unique_ptr<CProgramSession> m_session;
    std::vector<HWND> m_windows;
    int m_starts = 0;
    bool m_judged = true;
};

}  // namespace

void RunMessageFamily(const CorpusOptions& options, CCorpusReport* report) {
    CShutdownGuard guard;
    CCorpusManagerWindow manager;
    const CFileWatch files;
    const std::vector<const wchar_t*> names = AllRegisteredMessageNames();
    std::vector<UINT> registered;
    for (const wchar_t* name : names) registered.push_back(RegisterWindowMessageW(name));

    for (const ProgramRow& row : ProgramRows()) {
        if (!options.onlyRow.empty() && options.onlyRow != row.name) continue;
        RowResult& result = report->Row("messages", row.name);
        const long cases = options.casesPerRow ? options.casesPerRow : kMessagesPerProgram;
        std::printf("corpus: messages / %s: %ld messages\n", row.name, cases);
        std::fflush(stdout);
        CProgramUnderFire program(row, manager.Handle(), &result);
        std::string last;
        for (long n = 0; n < cases; ++n) {
            if (n % kBatch == 0) {
                if (result.OutOfTime(options.deadline, n)) break;
                if (n > 0) program.Probe(n - 1, last);
                if (!program.EnsureRunning()) break;
                program.RefreshWindows();
            }
            const std::vector<HWND>& windows = program.Windows();
            if (windows.empty()) continue;
            CCaseRandom random(options.seed, row.name, static_cast<uint64_t>(n));
            const HWND window = windows[random.Below(windows.size())];
            const Target target = PickMessage(random, registered, names);
            const WPARAM wParam = static_cast<WPARAM>(PickValue(random, windows, manager.Handle()));
            const LPARAM lParam = PickValue(random, windows, manager.Handle());
            ++result.cases;
            if (random.OneIn(2)) {
                PostMessageW(window, target.message, wParam, lParam);
            } else {
                DWORD_PTR answer = 0;
                SendMessageTimeoutW(window, target.message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                    kSendTimeoutMs, &answer);
            }
            char text[160];
            std::snprintf(text, sizeof(text), "%s wParam %#llx lParam %#llx", target.name.c_str(),
                          static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
            last = text;
            // What the program sends back to the manager's window is taken and dropped.
            CCorpusManagerWindow::Pump(0);
        }
        program.Probe(cases - 1, last);
        program.Finish();
        if (program.Starts() > 1) result.Note("started " + std::to_string(program.Starts()) + " times: it ended by itself or when a message asked");
    }
    RunMessageSequences(options, manager.Handle(), report);
    RunManagerSequences(options, report);
    ReportProgramAftermath("messages", files, guard.Attempts(), report);
}
