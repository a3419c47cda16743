// CUpdateItem: one downloadable package of an update run (an update archive, or a
// full installation package's download page), with what the run learns of it.
#pragma once

#include "classlib/String.h"

// How far the run has come with an item.
enum UpdateItemState : int {
    kItemNew = 0,
    kItemParsed = 1,
    kItemSizeKnown = 2,
    kItemDownloaded = 3,
    kItemExamined = 4,
    kItemUnpacked = 5,
};

class CUpdateItem {
public:
    // From the version information.
    CStringA m_strVersion;
    CStringA m_strUrl;
    CStringA m_strMinVersion;   // the lowest installed version it applies to
    CStringA m_strChainedFile;  // the version information of the step before
    int m_nIsBeta = 0;
    int m_nUpdateDownloadManager = 0;
    int m_nUpdateCopyManager = 0;
    int m_nIsInstall = 0;       // a full installation package
    // What the signed version information vouches for: the archive's SHA-256 digest
    // (hexadecimal, "SHA256") and size in bytes ("SIZE", -1 when not given), checked
    // before the archive is unpacked, and the publisher's signature of the patch
    // library inside it ("PATCHSIG"), checked before the library is loaded.
    CStringA m_strSha256;
    LONGLONG m_nArchiveSize = -1;
    CStringA m_strPatchSignature;

    // What the run adds.
    int m_nSize = 0;            // remote size, -1 when the server does not tell
    int m_nState = kItemNew;
    CStringA m_strArchivePath;
    int m_nEntryCount = 0;
    int m_nUnpackedSize = 0;
    CStringA m_strPatchLibraryName;  // the library's entry name in the archive
    CStringA m_strPatchLibraryPath;
    int m_nPatchSize = 0;
};
