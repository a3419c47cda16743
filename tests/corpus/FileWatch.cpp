#include "FileWatch.h"

#include <windows.h>

#include "ChildProcess.h"
#include "profile/WholeFile.h"
#include "profile/XmlProfile.h"

namespace {

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

unsigned long long HashOf(const std::vector<BYTE>& bytes) {
    unsigned long long h = 1469598103934665603ull;
    for (BYTE b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

bool IsProfile(const std::wstring& path) {
    return path.size() > 4 && _wcsicmp(path.c_str() + path.size() - 4, L".xml") == 0;
}

void Walk(const std::wstring& folder, std::vector<std::wstring>* files) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Walk(folder + L"\\" + name, files);
        else files->push_back(folder + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::wstring UserDataFolder() {
    WCHAR path[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", path, MAX_PATH);
    return std::wstring(path) + L"\\OSTREL";
}

}  // namespace

CFileWatch::CFileWatch() : m_installation(CorpusFolder()), m_userData(UserDataFolder()) {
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
        Walk(folder, &files);
    }
    for (const std::wstring& file : files) {
        std::vector<BYTE> bytes;
        if (ReadWholeFile(file.c_str(), 256u * 1024 * 1024, bytes) != WholeFileStatus::ok) continue;
        Seen s;
        s.size = bytes.size();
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
    for (const auto& [path, before] : m_installationFiles) {
        auto it = now.find(path);
        if (it == now.end()) problems.push_back("program file lost: " + Narrow(path));
        else if (it->second.hash != before.hash) problems.push_back("program file changed: " + Narrow(path));
    }
    const auto user = Take(m_userData, false);
    for (const auto& [path, before] : m_userFiles) {
        auto it = user.find(path);
        // Programs may remove their own scratch; a profile must stay.
        if (it == user.end()) {
            if (IsProfile(path)) problems.push_back("profile lost: " + Narrow(path));
        } else if (before.profileLoads && !it->second.profileLoads) {
            problems.push_back("profile damaged: " + Narrow(path));
        }
    }
    return problems;
}
