/*
 * Reads two small binary files, a launcher list and a quick-launch path, that share the leading
 * bytes FF FE. The free functions take the path and program folders as arguments; CLauncherReader
 * supplies them from the registry and application data and keeps the results. Registry values are
 * looked up again on every call, so a changed set or install folder takes effect at the next read.
 */
#include "launcher/LauncherFiles.h"

#include "sysutil/Folders.h"
#include "sysutil/RegistryRead.h"

namespace {

constexpr WCHAR kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Reads exactly size bytes; false on a short read.
bool ReadExactly(HANDLE file, void* buffer, DWORD size) {
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

class ScopedFile {
public:
    // Sharing for both read and write lets the open succeed while another program has the file
    // open for writing.
    explicit ScopedFile(LPCWSTR path)
        : m_file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~ScopedFile() {
        if (IsOpen()) CloseHandle(m_file);
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_file; }
    // Moves the file position past the two mark bytes, so it must run once, before the first
    // record or path is read.
    bool ReadMark() const {
        BYTE mark[2] = {};
        return ReadExactly(m_file, mark, 2) && mark[0] == 0xFF && mark[1] == 0xFE;
    }

private:
    HANDLE m_file;
};

// A field of 260 characters that the file may leave unterminated.
CString FieldText(const WCHAR (&field)[260]) {
    return CString(field, static_cast<int>(wcsnlen(field, 260)));
}

// Clearing the whole field first and copying at most 259 characters leaves field[259] zero, so
// longer text is cut but still terminated.
void SetField(WCHAR (&field)[260], const CString& text) {
    memset(field, 0, sizeof(field));
    wcsncpy(field, text, 259);
}

CString FileNameOf(const CString& path) {
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString ProgramIn(const CString& folder, LPCWSTR file) {
    CString path;
    path.Format(L"%s\\%s", folder.GetString(), file);
    return path;
}

}  // namespace

int ReadLauncherFile(LPCWSTR path, const CString& quorraFolder, std::vector<std::unique_ptr<LauncherRecord>>* records) {
    records->clear();
    ScopedFile file(path);
    if (!file.IsOpen() || !file.ReadMark()) return 0;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 2) return 0;
    // Integer division drops a partial record at the end: 2190 bytes give (2190 - 2) / 1044 = 2
    // records, and the last 100 bytes are ignored.
    const LONGLONG count = (size.QuadPart - 2) / static_cast<LONGLONG>(sizeof(LauncherRecord));
    if (count == 0) return 0;
    // A list longer than any bar shows is not the user's: read what a bar can hold.
    const LONGLONG taken = count < kMaxLauncherRecords ? count : kMaxLauncherRecords;
    for (LONGLONG i = 0; i < taken; ++i) {
        auto record = std::make_unique<LauncherRecord>();
        if (!ReadExactly(file.Get(), record.get(), sizeof(LauncherRecord))) return 0;
        // Whatever the file holds, each field ends within its 260 characters.
        record->name[259] = 0;
        record->path[259] = 0;
        // The whole name must match, ignoring case. The path stored in the file is then discarded
        // for one built from the installed folder.
        if (FieldText(record->name).CompareNoCase(L"Quorra") == 0) {
            SetField(record->name, L"Quorra HD");
            SetField(record->path, ProgramIn(quorraFolder, L"Quorra HD.exe"));
        }
        records->push_back(std::move(record));
    }
    return taken == count ? 1 : 0;
}

int ReadQuickLaunchFile(LPCWSTR path, const CString& quorraFolder, const CString& lumbraFolder, CString* target) {
    ScopedFile file(path);
    if (!file.IsOpen() || !file.ReadMark()) return 0;
    // Zeroed beforehand, so a file shorter than 520 bytes after its mark still yields terminated
    // text, and one with nothing there yields an empty path.
    WCHAR program[260] = {};
    DWORD read = 0;
    ReadFile(file.Get(), program, sizeof(program), &read, nullptr);
    const CString text = FieldText(program);
    // Only the last path component counts: E:\x\QUORRA.EXE matches whatever its folder.
    if (FileNameOf(text).CompareNoCase(L"Quorra.exe") == 0) {
        *target = ProgramIn(quorraFolder, L"Quorra HD.exe");
    } else {
        *target = text;
    }
    if (target->IsEmpty()) *target = ProgramIn(lumbraFolder, L"Lumbra.exe");
    return 1;
}

CString GetQuorraFolder() { return ReadRegistryString(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Quorra HD.exe", L"Path"); }
CString GetLumbraFolder() { return ReadRegistryString(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Lumbra.exe", L"Path"); }
CString GetQuorraProgram() { return ProgramIn(GetQuorraFolder(), L"Quorra HD.exe"); }
CString GetLumbraProgram() { return ProgramIn(GetLumbraFolder(), L"Lumbra.exe"); }

CString GetKelvoSetupFolder() {
    return GetAppDataFolder() + L"OSTREL\\Kelvo\\Setup\\" +
           ReadRegistryString(HKEY_CURRENT_USER, L"SOFTWARE\\OSTREL\\Kelvo", L"CurRemote");
}

int CLauncherReader::ReadLauncherList() {
    return ReadLauncherFile(GetKelvoSetupFolder() + L"\\default.lau", GetQuorraFolder(), &m_records);
}

int CLauncherReader::ReadQuickLaunchPath() {
    return ReadQuickLaunchFile(GetKelvoSetupFolder() + L"\\ql.dat", GetQuorraFolder(), GetLumbraFolder(),
                               &m_strQuickLaunchTarget);
}

CString CLauncherReader::GetQuickLaunchTarget() {
    // A failed read leaves the target untouched, so without this the previous answer would be
    // returned once the file is gone.
    m_strQuickLaunchTarget.Empty();
    ReadQuickLaunchPath();
    return m_strQuickLaunchTarget;
}
