// CUnzipProcess: the worker that checks every downloaded archive, makes sure the disk
// can take their contents, and unpacks them one after the other with its unpacking
// thread. Each archive's library is renamed to the archive's name with ".dll", which
// becomes the item's patch library path. Exit codes: 0 all unpacked, 3 cancelled,
// -1 failed (GetErrorCode tells why).
//
// Before anything is unpacked, every archive must have the SHA-256 digest and size
// that the signed version information gives it (stop code 31 otherwise, 33 when the
// system cannot check). Each archive is checked through a handle that stays open,
// letting others read but not change, rename or delete it, until it is unpacked: the
// archive that is unpacked is the one that was checked. An archive that is not unpacked whole fails (18): a library
// of the same name left from before is removed first, never taken for the new one.
#pragma once

#include <memory>
#include <vector>

#include "classlib/String.h"
#include "framework/workers/UpdateWorker.h"

class CAutoUpdateSettings;
class CUnzipper;
class CUpdateInfo;
class CUpdateItem;

class CUnzipProcess : public CUpdateWorker {
public:
    // Null parts are the program's singletons, fetched when the thread starts.
    explicit CUnzipProcess(CAutoUpdateSettings* settings = nullptr, CUpdateInfo* model = nullptr);
    ~CUnzipProcess() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // From the dialog's thread: the entry being written stops after its chunk.
    void Cancel();

    // What the archives hold, before the thread starts: the one file's extension
    // (without the dot; null for any file) and the extension of the name it gets (the
    // firmware updater unpacks images: any file, named ".bin"). A patch library by default.
    void SetUnpackedKind(const char* entryExtension, const char* unpackedExtension) {
        m_entryExtension = entryExtension;
        m_unpackedExtension = unpackedExtension;
    }

protected:
    BOOL OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StartUnzip();
    // 0 when every archive is the one the version information names (and is held
    // now), else the stop code.
    int CheckArchives();
    // Lets go of the held archives (all, or the item's).
    void ReleaseArchives();
    void ReleaseArchive(int index);
    void UnzipItem();
    void OnArchiveDone(bool allWritten);
    void OnStop(WPARAM code);
    void OnProgress(LONGLONG written, LONGLONG size);
    void Finish(int exitCode);

    CAutoUpdateSettings* m_settings;
    CUpdateInfo* m_model;
    std::unique_ptr<CUnzipper> m_unzipper;
    int m_nIndex = 0;
    CUpdateItem* m_pItem = nullptr;
    CStringA m_destination;
    const char* m_entryExtension = "dll";
    const char* m_unpackedExtension = ".dll";
    volatile LONG m_bCancel = FALSE;
    std::vector<HANDLE> m_heldArchives;  // by item index
};
