// The launcher list and the quick-launch program of the touch interface, read from
// the setup files of the maker's remote-control product (Kelvo) under the
// remote-control set the user chose there, and the registry lookups that find the
// maker's media-center program (Quorra) and the companion frame program (Lumbra).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/String.h"

#pragma pack(push, 4)
struct LauncherRecord {
    int32_t reserved;
    WCHAR name[260];
    WCHAR path[260];
};
#pragma pack(pop)
static_assert(sizeof(LauncherRecord) == 1044, "launcher record");

// The most records a launcher list gives (about 1 MB of file).
constexpr int kMaxLauncherRecords = 1000;

// Reads a default.lau: the records in file order into *records (emptied first),
// the media-center entry renamed and pointed at "<quorraFolder>\Quorra HD.exe".
// 1 when every record was read; 0 without the file, the FF FE mark or any record,
// after a short record, or for a file of more than kMaxLauncherRecords records (the
// records before stay).
int ReadLauncherFile(LPCWSTR path, const CString& quorraFolder, std::vector<std::unique_ptr<LauncherRecord>>* records);
// Reads a ql.dat: the quick-launch program, "Quorra.exe" anywhere meaning the
// media-center program, an empty path the companion frame program. 1 when the file
// had its mark (*target set), else 0 (*target untouched).
int ReadQuickLaunchFile(LPCWSTR path, const CString& quorraFolder, const CString& lumbraFolder, CString* target);

// Folders of the App Paths entries "Quorra HD.exe" and "Lumbra.exe"; empty when missing.
CString GetQuorraFolder();
CString GetLumbraFolder();
// "<folder>\Quorra HD.exe" and "<folder>\Lumbra.exe" (a missing folder leaves the
// backslash first).
CString GetQuorraProgram();
CString GetLumbraProgram();
// The chosen remote-control set's setup folder: application data + "OSTREL\Kelvo\Setup\" + set.
CString GetKelvoSetupFolder();

class CLauncherReader {
public:
    CLauncherReader() = default;
    CLauncherReader(const CLauncherReader&) = delete;
    CLauncherReader& operator=(const CLauncherReader&) = delete;

    int ReadLauncherList();
    int ReadQuickLaunchPath();
    // Reads ql.dat afresh: the quick-launch program, empty when there is none.
    CString GetQuickLaunchTarget();

    const std::vector<std::unique_ptr<LauncherRecord>>& GetRecords() const { return m_records; }

private:
    std::vector<std::unique_ptr<LauncherRecord>> m_records;
    CString m_strQuickLaunchTarget;
};
