// The thread messages of the updaters' workers (version check, download, unpacking)
// and the stop codes they end with. The transfer objects' messages (WM_APP+2, +13,
// +15) are in framework/transfer/TransferMessages.h.
#pragma once

#include <windows.h>

// Worker -> itself: wParam the task step (kTask... below), lParam its value.
constexpr UINT WM_AU_TASK = WM_APP + 4;
// Worker -> dialog: wParam the current file's percent, lParam the overall percent.
constexpr UINT WM_AU_PERCENT = WM_APP + 10;
// Unpacking thread -> unpack worker: wParam bytes written of the entry, lParam its size.
constexpr UINT WM_AU_UNZIP_PROGRESS = WM_APP + 12;
// Unpacking thread -> unpack worker: the archive is done.
constexpr UINT WM_AU_ARCHIVE_DONE = WM_APP + 14;
// Unpack worker -> unpacking thread: unpack the open archive.
constexpr UINT WM_AU_UNZIP_START = WM_APP + 16;

// WM_AU_TASK steps.
enum WorkerTask : int {
    kTaskStart = 0,
    kTaskVersionChecked = 1,   // lParam 1 for a new installation package
    kTaskDownloadsDone = 2,
    kTaskUnpackDone = 3,
    kTaskItemInstalled = 3,    // to the dialog: lParam the patch library's answer
};

// The workers' thread exit codes.
enum WorkerResult : int {
    kResultDone = 0,
    kResultNewVersion = 1,
    kResultNothingNewer = 2,
    kResultCancelled = 3,
    kResultNewInstall = 4,
    kResultFailed = -1,
};

// Stop codes (WM_AU_ERROR's wParam; the dialog's error detail). The transfer objects
// add theirs (5..7, 21..25).
enum WorkerStop : int {
    kStopNoConnection = 1,
    kStopTransferNotStarted = 2,
    kStopNoItems = 3,
    kStopNoDiskSpace = 4,
    kStopRenameFailed = 11,
    kStopNothingNewer = 15,
    kStopArchiveUnusable = 17,
    kStopArchiveNotOpened = 18,
    kStopCancelled = 20,
    kStopBadSignature = 30,          // the version information's signature is missing or wrong
    kStopArchiveNotAuthentic = 31,   // an archive is not the one the signed information names
    kStopCannotCheckSignature = 33,  // no CNG on this system, or no valid key in the settings
    kStopSourceRefused = 34,         // a source that is not http, https or ftp
    kStopWrongKind = 35,             // a signed file that is not this program's version information
    kStopReplayed = 36,              // a version information older than one accepted before
    kStopChainBroken = 38,           // a chained version information is not the step the file before named
};
