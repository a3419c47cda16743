/*
 * Gathers counts and findings per family and row, and prints them as a table with a sum per
 * family, the findings and a verdict. A family fetches its row through Row, raises the counters
 * itself and calls Note and OutOfTime between cases; Print comes last, and its result decides the
 * program's exit code.
 */
#include "CorpusReport.h"

#include <windows.h>

#include <cstdio>
#include <map>

namespace {

constexpr size_t kFindingsShown = 20;  // per row: the first ones tell the story

void PrintLine(const char* family, const char* row, const RowResult& r) {
    std::printf("| %-14s | %-30s | %7ld | %7ld | %5ld | %14ld |\n", family, row, r.cases, r.crashes, r.hangs,
                r.changedOrLost);
}

}  // namespace

// Findings past the limit are dropped without a word; the counters still tell the full number.
void RowResult::Note(const std::string& finding) {
    if (findings.size() < kFindingsShown) findings.push_back(finding);
}

bool RowResult::OutOfTime(unsigned long deadline, long nextCase) {
    // The signed difference survives the tick count's wrap: with deadline 0x10 and a count of
    // 0xFFFFFFF0 it is -32, so time is left.
    if (!deadline || static_cast<long>(GetTickCount() - deadline) < 0) return false;
    setupFailed = true;
    Note("stopped before case " + std::to_string(nextCase) + ": the run is out of time");
    return true;
}

// Asking again for the same pair returns the same row, so its counts add up; a new pair goes last.
RowResult& CCorpusReport::Row(const std::string& family, const std::string& row) {
    for (RowResult& r : m_rows)
        if (r.family == family && r.row == row) return r;
    m_rows.push_back({family, row});
    return m_rows.back();
}

bool CCorpusReport::Print(unsigned long long seed) const {
    std::printf("\ncorpus: seed %llu\n", seed);
    std::printf("| %-14s | %-30s | %7s | %7s | %5s | %14s |\n", "family", "row", "cases", "crashes", "hangs",
                "changed/lost");
    std::printf("|----------------|--------------------------------|---------|---------|-------|----------------|\n");
    std::map<std::string, RowResult> sums;
    std::vector<std::string> order;
    bool ok = true;
    for (const RowResult& r : m_rows) {
        PrintLine(r.family.c_str(), r.row.c_str(), r);
        // Must come before sums[r.family], which creates the entry; order keeps the families as
        // first met, where the map would sort them.
        if (!sums.count(r.family)) order.push_back(r.family);
        RowResult& sum = sums[r.family];
        sum.cases += r.cases;
        sum.crashes += r.crashes;
        sum.hangs += r.hangs;
        sum.changedOrLost += r.changedOrLost;
        ok = ok && !r.Failed();
    }
    for (const std::string& family : order) PrintLine(family.c_str(), "(all)", sums[family]);
    for (const RowResult& r : m_rows)
        for (const std::string& finding : r.findings)
            std::printf("corpus: %s / %s: %s\n", r.family.c_str(), r.row.c_str(), finding.c_str());
    std::printf("corpus: %s\n", ok ? "no crash, hang or loss" : "FAILED");
    std::fflush(stdout);
    return ok;
}
