// CFwUpdateService: the firmware updater's use of the update framework. It keeps the
// program's settings (the "FU_" values), the update model and the download engine,
// checks one device's firmware against the server's signed version information, and
// runs the download and unpack workers, whose archives must be the ones that file
// names (digest and size) and whose unpacked image must be one the device can take.
//
// Everything is called on the dialog's thread; the workers run on threads of their
// own and post their progress (WM_APP+10) to the dialog.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"
#include "flow/FwUpdateHost.h"
#include "fwinfo/FwRegistry.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/signature/UpdateSignature.h"
#include "framework/transfer/Internet.h"
#include "framework/workers/UpdateWorker.h"

// The settings of this program: where its version information is ("FU_UrlVerInfo",
// "FU_Tempfile", with their defaults), the publisher's key ("AU_PublicKey", the
// built-in key by default), all under HKEY_LOCAL_MACHINE "Software\OSTREL\Tapdeck"
// (tests give a key of their own), and the issue time of the newest firmware version
// information accepted, under HKEY_CURRENT_USER ("FU_LastIssued").
std::unique_ptr<CAutoUpdateSettings> MakeFwUpdateSettings(LPCWSTR subKey = kFwSettingsKey);

class CFwUpdateService {
public:
    // The version check may not keep the dialog's thread longer than this.
    static constexpr DWORD kCheckTimeLimitMs = 60000;

    // dialog receives the workers' progress.
    explicit CFwUpdateService(HWND dialog, std::unique_ptr<CAutoUpdateSettings> settings = MakeFwUpdateSettings());
    ~CFwUpdateService();
    CFwUpdateService(const CFwUpdateService&) = delete;
    CFwUpdateService& operator=(const CFwUpdateService&) = delete;

    // Where the version information, the archives and the images go.
    void SetTempFolder(const CString& folder);
    void ClearItems();

    // Checks one device and waits for the answer: 1 newer firmware, 2 nothing newer,
    // -1 failed (no connection, no signed version information, time limit, or an
    // earlier worker of this run that would not end).
    int CheckVersion(const CString& productKey, const CString& language, const CString& currentVersion,
                     DWORD timeLimitMs = kCheckTimeLimitMs);
    // Asks each item's size; the total, negative when one cannot be had.
    LONGLONG MeasureItems();

    int ItemCount() const { return m_model->GetItemCount(); }
    CString ItemVersion(int index) const;
    // The unpacked image of an item (empty before unpacking).
    CString ItemImageFile(int index) const;
    LONGLONG ItemSize(int index) const;
    // The version information's name for the product of the last item.
    CString ProductDisplayText() const;

    bool StartDownload();
    bool StartUnpack();
    // Cancels the running worker; it ends soon after, cancelled.
    void CancelWorker();
    // Before an image is flashed: opens it so that nothing can change it until it is
    // released, and checks that it is still what unpacking left. False when it is not
    // (or is no image of this run).
    bool HoldImage(const CString& imageFile);
    // Lets go of the held image (before it is deleted).
    void ReleaseImage();

    // What the running worker has come to. The unpack step counts as done only when
    // every image is one the device can take (else -1 with kFwErrorImageUnusable); an
    // archive or image refused for what it is is marked as such.
    FwWorkerEnd PollWorker();

private:
    // Waits for the worker's thread and frees it; a thread that will not end is kept
    // rather than freed under its feet. It still uses the model, so the run's further
    // checks and workers fail rather than share it.
    void EndWorker(DWORD waitMs);
    // Checks every unpacked image and notes its digest; 0 or the refusal's error.
    int CheckImages();

    HWND m_dialog;
    std::unique_ptr<CAutoUpdateSettings> m_settings;
    std::unique_ptr<CUpdateInfo> m_model;
    std::unique_ptr<CInternet> m_engine;
    std::unique_ptr<CUpdateWorker> m_worker;
    std::vector<std::unique_ptr<CUpdateWorker>> m_stuck;
    bool m_unpacking = false;
    std::vector<Sha256Digest> m_imageDigests;  // per item, noted right after unpacking
    HANDLE m_heldImage = INVALID_HANDLE_VALUE;
};
