// Files: every reader of the system is given mutated and hostile versions of valid
// files, each in a folder of its own, in worker processes. Besides crashes and hangs,
// a case fails when the reader changed or lost its file, left files it should not
// have (half-written ones included), or wrote outside its folder.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "CorpusFamilies.h"
#include "FileReaders.h"
#include "WorkerHarness.h"

namespace {

constexpr long kCasesPerReader = 150;
// Names a hostile archive tries to write outside its folder.
constexpr wchar_t kEscapeName[] = L"corpus_escape.txt";

void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(path);
            else DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// Every file below the folder (folders themselves hold nothing to lose or half-write).
void ListFilesBelow(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>* names) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFilesBelow(folder + L"\\" + name, prefix + name + L"\\", names);
        else names->push_back(prefix + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

Bytes ReadAll(const std::wstring& path, bool* exists) {
    Bytes bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    *exists = file != INVALID_HANDLE_VALUE;
    if (!*exists) return bytes;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

bool WriteAll(const std::wstring& path, const Bytes& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return written == bytes.size();
}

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
                        unsigned long long seed, long n, std::string* expected) {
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
    DeleteTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    const ReadContext context = {folder, folder + L"\\" + row.fileName};
    if (!WriteAll(context.file, bytes)) return "could not write the case's file (" + applied + ")";

    ReadOutcome outcome;
    row.read(context, &outcome);
    std::string why = outcome.changedOrLost;
    if (why.empty() && !row.rewritesItsFile) {
        bool exists = false;
        const Bytes after = ReadAll(context.file, &exists);
        if (!exists) why = "the file was lost";
        else if (after != bytes) why = "the file was changed";
    }
    if (why.empty()) {
        std::vector<std::wstring> names;
        ListFilesBelow(folder, L"", &names);
        for (const std::wstring& name : names)
            if (!IsAllowed(name, row, outcome)) {
                why = "left " + Narrow(name) + " behind";
                break;
            }
    }
    for (const std::wstring& target : EscapeTargets(root)) {
        if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        DeleteFileW(target.c_str());
        if (why.empty()) why = "wrote outside its folder: " + Narrow(target);
    }
    DeleteTree(folder);
    *expected = outcome.expected;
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
        std::string expected;
        const std::string why = seeds.empty() ? std::string("no seed file") : RunFileCase(*row, seeds, root, seed, n, &expected);
        if (!why.empty()) WorkerEnd(n, "changed", why);
        else if (!expected.empty()) WorkerEnd(n, "expected", expected);
        else WorkerEnd(n, "ok");
    }
    DeleteTree(root);
    WorkerDone();
    return 0;
}
