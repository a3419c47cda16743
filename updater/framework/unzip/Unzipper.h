// CUnzipper: unpacks a zip archive (minizip's unzip interface over zlib) into a
// folder, either as a thread of its own that reports progress and completion to its
// owner thread, or called directly as a plain object.
//
// Archives come from the network, so an entry is written only when its name stays
// inside the destination folder (no drive, no leading "\", no ".." part), into a
// temporary file beside its target that replaces the target only once the whole
// entry was read and its CRC matched: a corrupt or cut archive leaves no half-written
// file behind.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "classlib/Thread.h"
#include "framework/workers/WorkerMessages.h"

#include "unzip.h"

// What ReadEntryInfo fills for the current entry.
struct UnzipEntryInfo {
    char name[MAX_PATH];   // "/" turned into "\"
    char comment[255];
    unz_file_info info;
    BOOL isFolder;         // FILE_ATTRIBUTE_DIRECTORY in the external attributes
};

class CUnzipper : public CWinThread {
public:
    CUnzipper();
    ~CUnzipper() override;

    BOOL InitInstance() override { return TRUE; }
    BOOL PreTranslateMessage(MSG* msg) override;

    BOOL Open(const char* path);
    void Close();
    bool IsOpen() const { return m_archive != nullptr; }
    int GetEntryCount() const;
    BOOL ReadEntryInfo(UnzipEntryInfo& entry) const;
    // extension (without the dot, any case) skips to the next entry that has it.
    BOOL GotoFirstEntry(const char* extension = nullptr);
    BOOL GotoNextEntry(const char* extension = nullptr);
    // Writes the current entry below destination (created as needed); TRUE only when
    // the entry was read whole, its CRC matched and it replaced its target.
    BOOL UnzipCurrent(const char* destination, BOOL ignorePaths = FALSE);

    // The thread: opens the archive and unpacks every entry into destination, then
    // posts WM_AU_ARCHIVE_DONE to the owner, wParam 1 when every entry was written
    // whole and 0 otherwise. FALSE when the archive cannot be opened.
    BOOL Start(const char* archivePath, const char* destination);
    void SetOwner(CWinThread* owner) { m_ownerThreadId = owner ? owner->m_nThreadID : 0; }
    // The current entry stops after its chunk, and no further entry is begun.
    void StopAll();
    // Stops the thread and waits for it.
    void EndThread();

    const CStringA& GetDefaultFolder() const { return m_defaultFolder; }

    // Whether an entry name may be written below a folder: relative, no drive or
    // stream colon, no ".." part.
    static bool IsSafeEntryName(const char* name);

private:
    void UnzipAll();
    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool StopRequested(HANDLE event) const { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    unzFile m_archive = nullptr;
    CStringA m_defaultFolder;
    CStringA m_destination;
    DWORD m_ownerThreadId = 0;
    HANDLE m_entryStop = nullptr;
    HANDLE m_archiveStop = nullptr;
};

// Creates a folder and every missing parent.
BOOL CreateFolderPath(const char* path);
