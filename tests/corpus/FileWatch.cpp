/*
 * Detects damage that program runs do to the installation and to the user's data. The constructor
 * takes a snapshot of both, so the object must exist before the first program starts; Compare
 * takes a second one and lists the differences. Installation files must stay identical, while user
 * data may change as long as its profiles remain and still load. ReportProgramAftermath turns the
 * differences, and attempts to end the Windows session, into failed rows of the report.
 */
#include "FileWatch.h"

#include <windows.h>

#include "ChildProcess.h"
#include "CorpusReport.h"
#include "CorpusFiles.h"
#include "profile/WholeFile.h"
#include "profile/XmlProfile.h"

namespace {

// The multiplication after each xor makes the order of the bytes count, and overflow simply wraps.
// The values are only compared with others from this function in the same run.
unsigned long long HashOf(const std::vector<BYTE>& bytes) {
    unsigned long long h = 1469598103934665603ull;
    for (BYTE b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

bool IsProfile(const std::wstring& path) {
    // The length test keeps the pointer arithmetic inside the string. The case of the extension
    // does not matter.
    return path.size() > 4 && _wcsicmp(path.c_str() + path.size() - 4, L".xml") == 0;
}

std::wstring UserDataFolder() {
    WCHAR path[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", path, MAX_PATH);
    return std::wstring(path) + L"\\OSTREL";
}

// A user's first manager start deletes the device profiles of the old naming once and
// marks that done ("NLApplied" 2). That is no loss bad input caused: the corpus runs as
// a user whose clean-up is already done, so the profiles other tests left must stay.
void MarkOldProfileCleanUpDone() {
    HKEY key = nullptr;
    // Opens the key if it exists and creates it otherwise, so this also works for a user who has
    // never started the manager.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\OSTREL\\Tapdeck", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    const DWORD done = 2;
    RegSetValueExW(key, L"NLApplied", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&done), sizeof(done));
    RegCloseKey(key);
}

}  // namespace

CFileWatch::CFileWatch() : m_installation(CorpusFolder()), m_userData(UserDataFolder()) {
    MarkOldProfileCleanUpDone();
    // Take's patterns begin with a backslash of their own.
    m_installation.pop_back();  // the trailing backslash
    m_installationFiles = Take(m_installation, true);
    m_userFiles = Take(m_userData, false);
}

std::map<std::wstring, CFileWatch::Seen> CFileWatch::Take(const std::wstring& folder, bool installation) {
    std::map<std::wstring, Seen> seen;
    std::vector<std::wstring> files;
    if (installation) {
        // The product's programs and libraries and their language files, not the tests.
        for (const wchar_t* pattern : {L"\\Tapdeck*.exe", L"\\Qv*.exe", L"\\QV_RC.dll", L"\\Palmora*.dll",
                                       L"\\JW_COM.dll", L"\\faketouch\\*", L"\\Lang\\*.dat"}) {
            const std::wstring spec = folder + pattern;
            // The search returns bare names, so the folder part is rebuilt from the pattern:
            // "\Lang\*.dat" gives the base "...\Lang\".
            const std::wstring base = spec.substr(0, spec.rfind(L'\\') + 1);
            WIN32_FIND_DATAW data;
            HANDLE find = FindFirstFileW(spec.c_str(), &data);
            if (find == INVALID_HANDLE_VALUE) continue;
            do {
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(base + data.cFileName);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    } else {
        std::vector<std::wstring> below;
        ListFilesBelow(folder, L"", &below);
        for (const std::wstring& name : below) files.push_back(folder + L"\\" + name);
    }
    for (const std::wstring& file : files) {
        std::vector<BYTE> bytes;
        // A file that cannot be read, or is over 256 MB, stays out of the snapshot. If that
        // happens only the second time, Compare treats it as lost.
        if (ReadWholeFile(file.c_str(), 256u * 1024 * 1024, bytes) != WholeFileStatus::ok) continue;
        Seen s;
        s.size = bytes.size();
        // User files get no hash, because programs may rewrite them; for profiles, whether they
        // load is recorded instead.
        s.hash = installation ? HashOf(bytes) : 0;
        if (!installation && IsProfile(file)) {
            CXmlProfile profile;
            s.profileLoads = profile.Load(file.c_str()) != FALSE;
        }
        seen[file] = s;
    }
    return seen;
}

std::vector<std::string> CFileWatch::Compare() const {
    std::vector<std::string> problems;
    const auto now = Take(m_installation, true);
    // Walks the first snapshot only, so files added since then are not reported.
    for (const auto& [path, before] : m_installationFiles) {
        auto it = now.find(path);
        if (it == now.end()) problems.push_back("program file lost: " + Printable(path));
        else if (it->second.hash != before.hash) problems.push_back("program file changed: " + Printable(path));
    }
    const auto user = Take(m_userData, false);
    for (const auto& [path, before] : m_userFiles) {
        auto it = user.find(path);
        // Programs may remove their own scratch; a profile must stay.
        if (it == user.end()) {
            if (IsProfile(path)) problems.push_back("profile lost: " + Printable(path));
        } else if (before.profileLoads && !it->second.profileLoads) {
            // Reached only for a profile that loaded before; one that was already damaged is not
            // blamed on the run.
            problems.push_back("profile damaged: " + Printable(path));
        }
    }
    return problems;
}

void ReportProgramAftermath(const std::string& family, const CFileWatch& files, long sessionEndAttempts,
                            CCorpusReport* report) {
    for (const std::string& problem : files.Compare()) {
        // Asked for inside the loop, so a run without problems adds no such row. The reference
        // points into the report's vector and is used at once, before another Row call could move
        // the rows.
        RowResult& result = report->Row(family, "installation and profiles");
        ++result.changedOrLost;
        result.Note(problem);
    }
    if (sessionEndAttempts) {
        RowResult& result = report->Row(family, "session end");
        // Each attempt counts as a loss, so a single one fails the row even if no file was harmed.
        result.changedOrLost += sessionEndAttempts;
        result.Note("a program tried to end the Windows session");
    }
}
