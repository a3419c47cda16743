/*
 * Holds the update dialog's decisions as functions of their arguments alone, with no window or
 * shared state. The dialog uses them to scale progress, to choose what Cancel does and to test a
 * folder before deleting it.
 */
#include "dialog/UpdateDialogRules.h"

#include <cctype>

#include "framework/workers/WorkerMessages.h"

namespace wizet {

CStringA VersionDisplayForm(const CStringA& version) {
    if (version.GetLength() <= 4) return version;
    return version.Left(version.GetLength() - 4) + "." + version.Right(4);
}

int TotalBarValue(int state, int overallPercent) {
    int value = overallPercent;
    if (state == kStateDownloading) value = overallPercent / 2;
    else if (state == kStateUnpacking) value = overallPercent / 2 + 50;
    return value > 100 ? 100 : value;
}

bool PatchProgress(long long bytesDone, long long itemSize, long long sizesBefore, long long total, int& filePercent,
                   int& overallPercent) {
    if (total <= 0 || itemSize <= 0) return false;
    // Adding 0.5 before the cut rounds to the nearest percent: 50 of 200 bytes after 100 earlier
    // ones, out of 400, gives 37.5 and so 38 overall, and 25 for the file.
    const long long overall = static_cast<long long>((bytesDone + sizesBefore) * 100.0 / total + 0.5);
    const long long file = static_cast<long long>(bytesDone * 100.0 / itemSize + 0.5);
    overallPercent = static_cast<int>(overall > 100 ? 100 : overall);
    filePercent = static_cast<int>(file > 100 ? 100 : file);
    return true;
}

CancelAction CancelActionFor(int state) {
    switch (state) {
    case kStateDownloading: return CancelAction::stopDownload;
    case kStateUnpacking: return CancelAction::stopUnpack;
    case kStateInstalling: return CancelAction::ignore;
    case kStateDone:
    case kStateError: return CancelAction::finish;
    default: return CancelAction::close;
    }
}

bool EndsQuietly(int refusal, bool automaticMode) { return automaticMode && refusal == kStopCannotCheckSignature; }

bool IsDeletableTempFolder(const CStringA& folder) {
    CStringA path = folder;
    path.TrimRight('\\');
    const bool driveRooted = path.GetLength() > 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                             path[2] == '\\';
    // Doubled backslashes would inflate the folder count below, and a parent step could lead
    // elsewhere.
    if (!driveRooted || path.Find("\\\\", 2) >= 0 || path.Find("\\..") >= 0) return false;
    int folders = 0;
    // Counts backslashes: "C:\Temp" has one and is refused, "C:\Data\Temp" has two and passes.
    for (int i = 2; i < path.GetLength(); ++i) folders += path[i] == '\\';
    return folders >= 2 && path.Mid(path.ReverseFind('\\') + 1).CompareNoCase("Temp") == 0;
}

}  // namespace wizet
