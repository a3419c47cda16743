// The check of every downloaded archive before anything is unpacked.
#include <climits>

#include "framework/model/UpdateInfo.h"
#include "framework/unzip/Unzipper.h"

namespace {

// The last dot decides, so "a.dll.txt" is refused and "A.DLL" accepted.
bool IsDllName(const char* name) {
    const char* dot = strrchr(name, '.');
    return dot && _stricmp(dot + 1, "dll") == 0;
}

// Examines one archive: exactly one entry, a library whose name stays inside the
// folder.
bool ScanArchive(CUnzipper& unzipper, CUpdateItem& item) {
    if (!unzipper.Open(item.m_strArchivePath)) return false;
    item.m_nEntryCount = unzipper.GetEntryCount();
    if (item.m_nEntryCount != 1 || !unzipper.GotoFirstEntry()) return false;
    item.m_nUnpackedSize = 0;
    bool hasLibrary = false;
    do {
        UnzipEntryInfo entry;
        if (!unzipper.ReadEntryInfo(entry) || !CUnzipper::IsSafeEntryName(entry.name)) return false;
        // Compared before adding, so the int sum cannot overflow: from 0, 2147483647 bytes pass
        // and 2147483648 are refused.
        if (entry.info.uncompressed_size > static_cast<uLong>(INT_MAX - item.m_nUnpackedSize)) return false;
        item.m_nUnpackedSize += static_cast<int>(entry.info.uncompressed_size);
        if (!entry.isFolder && IsDllName(entry.name)) {
            item.m_strPatchLibraryName = entry.name;
            hasLibrary = true;
        }
    } while (unzipper.GotoNextEntry());
    return hasLibrary;
}

}  // namespace

BOOL CUpdateInfo::ScanArchives() {
    if (m_items.empty()) return FALSE;
    m_totalUnpackedSize = 0;
    CUnzipper unzipper;
    for (const auto& item : m_items) {
        const bool usable = ScanArchive(unzipper, *item);
        // One unzipper serves all items; closing before the verdict is tested frees the file on
        // both paths.
        unzipper.Close();
        // Subtracting avoids an overflowing sum: with 2000000000 counted, an item of 147483647
        // bytes still fits, one byte more does not. Items before a refused one stay marked as
        // examined.
        if (!usable || item->m_nUnpackedSize > INT_MAX - m_totalUnpackedSize) return FALSE;
        item->m_nState = kItemExamined;
        m_totalUnpackedSize += item->m_nUnpackedSize;
    }
    return TRUE;
}
