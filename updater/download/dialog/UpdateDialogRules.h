// The arithmetic and choices of the update dialog, apart from any window.
#pragma once

#include <windows.h>

#include "classlib/String.h"

namespace wizet {

// Display states of the update dialog.
enum UpdateDialogState {
    kStateOffer = 0,
    kStateDownloading = 1,
    kStateDownloaded = 2,
    kStateUnpacking = 3,
    kStateUnpacked = 4,
    kStateInstalling = 5,
    kStateDone = 6,
    kStateFinishing = 7,
    kStateClosing = 8,
    kStateError = 9,
    kStateInstallPackage = 10,
};

// Language text numbers of the update dialog.
enum UpdateDialogText {
    kTextFileProgress = 150,
    kTextTotalProgress = 151,
    kTextStart = 152,
    kTextCancel = 153,
    kTextFinish = 154,
    kTextPressStart = 155,
    kTextPressFinishToRestart = 156,
    kTextRestartNeeded = 157,
    kTextCompleted = 158,
    kTextRestartCountdown = 159,
    kTextCloseCountdown = 160,
    kTextFailed = 161,
    kTextError = 162,
    kTextBalloonTitle = 163,
    kTextBalloonOffer = 164,
    kTextBalloonAutomatic = 165,
    kTextNeedsInstallation = 166,
    kTextPressDownload = 167,
};

// A version as shown: its last four characters become the build after a dot
// ("1.001234" shows as "1.00.1234"); a text of four characters or fewer stays.
CStringA VersionDisplayForm(const CStringA& version);

// The total bar for a worker's overall percent: the download fills the first half,
// the unpacking the second; at most 100.
int TotalBarValue(int state, int overallPercent);

// The progress of a patch library: bytes done of the current item's size, with the
// patch sizes of the items before it, against the patch total. False when the total
// or the item's size is not above 0.
bool PatchProgress(long long bytesDone, long long itemSize, long long sizesBefore, long long total, int& filePercent,
                   int& overallPercent);

// Seconds of the done state's countdown: 15 before a restart, 5 otherwise.
inline int CountdownLimit(bool reboot) { return reboot ? 15 : 5; }

// Whether a run may delete the folder as its temporary folder: a full path that ends
// in "\Temp" inside a folder of a drive ("C:\Temp", "\Temp" and relative paths
// never).
bool IsDeletableTempFolder(const CStringA& folder);

// Whether a refused update ends the run without its error page: only "this system
// cannot check updates" (33, Windows XP without CNG, or a setting that holds no key),
// and only in automatic mode, where it would come back at every log-on. A check the
// user asked for always says why nothing is installed.
bool EndsQuietly(int refusal, bool automaticMode);

enum class CancelAction { ignore, stopDownload, stopUnpack, finish, close };
// What Cancel and the close button do in a state.
CancelAction CancelActionFor(int state);

}  // namespace wizet
