/*
 * Decides how progress is counted, whether a partly copied file may be continued, and how folders
 * are made. The resume helpers form a chain: a source time becomes a text stamp, the stamp is kept
 * in a file beside the destination, and a later attempt reads it back and compares it with the
 * source's stamp at that time. Nothing is remembered between calls except on disk.
 */
#include "framework/transfer/TransferSupport.h"

#include <cstring>
#include <vector>

#include "framework/names/UpdaterNames.h"
#include "profile/AtomicFileWriter.h"
#include "profile/WholeFile.h"

CStringA LeftOfLast(const CStringA& text, const char* separator) {
    const std::string& s = text.Str();
    const size_t found = s.rfind(separator);
    // A separator at position 0 has nothing before it, so "/root.zip" comes back whole, while
    // "/pub/a.zip" gives "/pub".
    if (found == std::string::npos || found == 0) return text;
    return text.Left(static_cast<int>(found));
}

CStringA FileNameOf(const CStringA& url) {
    CStringA name = url;
    const int backslash = name.ReverseFind('\\');
    if (backslash >= 0) name = name.Mid(backslash + 1);
    const int slash = name.ReverseFind('/');
    if (slash >= 0) name = name.Mid(slash + 1);
    return name;
}

bool PathExists(const CStringA& path) { return GetFileAttributesW(CString(path)) != INVALID_FILE_ATTRIBUTES; }

bool EnsureFolder(const CStringA& path) {
    if (path.IsEmpty() || PathExists(path)) return true;
    const int last = path.ReverseFind('\\');
    if (last < 0) return true;
    // CreateDirectoryW makes one level only, so the recursion creates the parents first.
    if (!EnsureFolder(path.Left(last))) return false;
    if (last == path.GetLength() - 1) return true;
    // Another process may create the folder after the check above; that counts as success.
    return CreateDirectoryW(CString(path), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

int GetProgressSteps(LONG size) {
    if (size <= 0) return 0;
    if (size <= 1048576) return 10;
    if (size <= 2621440) return 20;
    if (size <= 5242880) return 30;
    if (size <= 10485760) return 40;
    return 50;
}

int ProgressStepValue(LONG position, LONG total, int stepCount) {
    if (total <= 0 || stepCount <= 0 || position <= 0) return 0;
    LONG percent;
    // Below this bound position * 100 still fits a LONG: 21474836 * 100 = 2147483600.
    if (position < 21474837) {
        percent = position * 100 / total;
    } else {
        const LONG millions = total / 1000000;
        // Both sides are scaled down instead: 30000000 of 60000000 is 3000 / 60 = 50 percent.
        percent = millions == 0 ? 100 : (position / 10000) / millions;
    }
    // Cutting total to whole millions can overshoot: 21999999 of 21999999 gives 2199 / 21 = 104.
    if (percent > 100) percent = 100;
    return static_cast<int>(percent * stepCount / 100);
}

CStringA FormatResumeStamp(const FILETIME& modified) {
    if (modified.dwLowDateTime == 0 && modified.dwHighDateTime == 0) return aunames::kMissingResumeStamp;
    FILETIME local;
    SYSTEMTIME t;
    if (!FileTimeToLocalFileTime(&modified, &local) || !FileTimeToSystemTime(&local, &t)) return CStringA();
    CStringA stamp;
    stamp.Format("%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return stamp;
}

bool StampAllowsResume(const CStringA& stored, const CStringA& source) {
    // An empty stamp tells as little as the missing-time one.
    if (stored.IsEmpty() || stored == aunames::kMissingResumeStamp) return false;
    // Equality, not order: a source with an older time starts over too.
    return stored == source;
}

CStringA ResumeStampPath(const CStringA& destination) { return destination + ".rsm"; }

bool ReadResumeStamp(const CStringA& destination, CStringA& stamp) {
    std::vector<BYTE> bytes;
    // On failure stamp keeps the caller's value.
    if (ReadWholeFile(CString(ResumeStampPath(destination)), 64, bytes) != WholeFileStatus::ok) return false;
    stamp = CStringA(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    return true;
}

void WriteResumeStampFile(const CStringA& destination, const CStringA& stamp) {
    ReplaceFileContent(CString(ResumeStampPath(destination)), stamp.GetString(),
                       static_cast<UINT>(stamp.GetLength()));
}
