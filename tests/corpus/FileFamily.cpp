// Files: every reader of the system is given mutated and hostile versions of valid
// files, each in a folder of its own, in worker processes. Besides crashes and hangs,
// a case fails when the reader changed or lost its file, left files it should not
// have (half-written ones included), or wrote outside its folder.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "CorpusFamilies.h"
#include "CorpusFiles.h"
#include "FileReaders.h"
#include "TempFolder.h"
#include "WorkerHarness.h"

namespace {

constexpr long kCasesPerReader = 150;
// Names a hostile archive tries to write outside its folder.
constexpr wchar_t kEscapeName[] = L"corpus_escape.txt";

bool IsAllowed(const std::wstring& name, const FileReaderRow& row, const ReadOutcome& outcome) {
    if (_wcsicmp(name.c_str(), row.fileName) == 0) return true;
    for (const std::wstring& allowed : outcome.mayLeave)
        if (_wcsicmp(name.c_str(), allowed.c_str()) == 0) return true;
    return false;
}

// The places an entry that escaped its folder would land.
std::vector<std::wstring> EscapeTargets(const std::wstring& root) {
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return {root + L"\\" + kEscapeName, std::wstring(temp) + kEscapeName, std::wstring(L"C:\\") + kEscapeName,
            root + L"\\case\\" + kEscapeName};
}

// Runs one case; the verdict's reason, empty when it went well.
std::string RunFileCase(const FileReaderRow& row, const std::vector<Bytes>& seeds, const std::wstring& root,
                        unsigned long long seed, long n) {
    CCaseRandom random(seed, row.name, static_cast<uint64_t>(n));
    std::string applied;
    Bytes bytes;
    if (row.hostile && random.OneIn(3)) {
        bytes = row.hostile(random);
        applied = "hostile";
    } else {
        const Bytes& base = seeds[random.Below(seeds.size())];
        // Every tenth case is a valid file: readers must take their own files too.
        bytes = n % 10 == 0 ? base : Mutate(base, row.hints, random, &applied);
        if (applied.empty()) applied = "valid";
    }
    const std::wstring folder = root + L"\\case";
    CTempFolder::RemoveTree(folder.c_str());
    CreateDirectoryW(folder.c_str(), nullptr);
    const ReadContext context = {folder, folder + L"\\" + row.fileName};
    if (!WriteFileBytes(context.file, bytes)) return "could not write the case's file (" + applied + ")";

    ReadOutcome outcome;
    row.read(context, &outcome);
    std::string why = outcome.changedOrLost;
    if (why.empty() && !row.rewritesItsFile) {
        bool exists = false;
        const Bytes after = ReadFileBytes(context.file, &exists);
        if (!exists) why = "the file was lost";
        else if (after != bytes) why = "the file was changed";
    }
    if (why.empty()) {
        std::vector<std::wstring> names;
        ListFilesBelow(folder, L"", &names);
        for (const std::wstring& name : names)
            if (!IsAllowed(name, row, outcome)) {
                why = "left " + Printable(name) + " behind";
                break;
            }
    }
    for (const std::wstring& target : EscapeTargets(root)) {
        if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        DeleteFileW(target.c_str());
        if (why.empty()) why = "wrote outside its folder: " + Printable(target);
    }
    CTempFolder::RemoveTree(folder.c_str());
    return why.empty() ? std::string() : why + " [" + applied + "]";
}

}  // namespace

void RunFileFamily(const CorpusOptions& options, CCorpusReport* report) {
    for (const FileReaderRow& row : FileReaderRows()) {
        if (!options.onlyRow.empty() && options.onlyRow != row.name) continue;
        WorkerRun run;
        run.family = "files";
        run.row = row.name;
        run.seed = options.seed;
        run.deadline = options.deadline;
        run.cases = options.casesPerRow ? options.casesPerRow : kCasesPerReader;
        RowResult& result = report->Row("files", row.name);
        std::printf("corpus: files / %s: %ld cases\n", row.name, run.cases);
        std::fflush(stdout);
        RunRowInWorkers(run, &result);
    }
}

int RunFileWorker(const std::string& rowName, unsigned long long seed, long first, long total) {
    const FileReaderRow* row = FindFileReaderRow(rowName);
    if (!row) return 2;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"palmora-corpus-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root.c_str(), nullptr);
    const std::vector<Bytes> seeds = row->seeds();
    for (long n = first; n < total; ++n) {
        WorkerBegin(n);
        const std::string why = seeds.empty() ? std::string("no seed file") : RunFileCase(*row, seeds, root, seed, n);
        if (!why.empty()) WorkerEnd(n, "changed", why);
        else WorkerEnd(n, "ok");
    }
    CTempFolder::RemoveTree(root.c_str());
    WorkerDone();
    return 0;
}
