/*
 * Runs the firmware version check, download and unpacking in worker threads that share one engine,
 * model and settings object. CheckVersion fills the model, StartDownload and StartUnpack then work
 * on its items, and the caller learns their outcome from PollWorker. After unpacking, each image's
 * digest is recorded, and HoldImage later opens an image only if it still matches. There is one
 * current worker at a time; one that outlasts its wait moves to m_stuck and blocks new work,
 * because its thread may still use the shared objects.
 */
#include "update/FwUpdateService.h"

#include <cstring>
#include <utility>

#include "flash/FwImage.h"
#include "flow/FwUpdateFlow.h"
#include "framework/model/UpdateItem.h"
#include "framework/unzip/UnzipProcess.h"
#include "framework/workers/CheckForUpdatesProcess.h"
#include "framework/workers/DownloadProcess.h"
#include "fwinfo/FwRegistry.h"
#include "sysutil/DispatchingWait.h"

namespace {

// A cancelled or stopped worker ends within moments; this is far beyond that.
const DWORD kWorkerEndMs = 15000;

}  // namespace

std::unique_ptr<CAutoUpdateSettings> MakeFwUpdateSettings(LPCWSTR subKey) {
    auto settings = std::make_unique<CAutoUpdateSettings>(subKey, L"FU_UrlVerInfo", L"FU_Tempfile",
                                                          CAutoUpdateSettings::kPublicKeyValue, L"FU_LastIssued");
    // The framework keeps what the registry holds; this program has defaults for both.
    const FwVersionInfoLocation location = ReadFwVersionInfoLocation(subKey);
    settings->SetVersionInfoLocation(CStringA(location.url), CStringA(location.fileName));
    return settings;
}

CFwUpdateService::CFwUpdateService(HWND dialog, std::unique_ptr<CAutoUpdateSettings> settings)
    : m_dialog(dialog),
      m_settings(std::move(settings)),
      m_model(std::make_unique<CUpdateInfo>(kFwSettingsKey)),
      m_engine(std::make_unique<CInternet>()) {
    // Only the firmware's version information: never the software's.
    m_model->SetKind(CUpdateInfo::kKindFirmware);
}

// The worker is told to stop before it is waited for; without that, a long transfer would use up
// the whole wait.
CFwUpdateService::~CFwUpdateService() {
    ReleaseImage();
    CancelWorker();  // an unpacking worker has no transfer that stopping the engine would end
    m_engine->StopAll();
    EndWorker(kWorkerEndMs);
    bool stillRunning = false;
    for (auto& stuck : m_stuck) {
        // Once one has outlasted the wait, the others are only looked at.
        if (WaitAnsweringSentMessages(stuck->m_hThread, stillRunning ? 0 : kWorkerEndMs) == WAIT_OBJECT_0) continue;
        // Given up on purpose: the thread still runs on this object, so deleting it would take
        // away memory in use.
        stuck.release();
        stillRunning = true;
    }
    if (stillRunning) {
        // A thread still running uses the engine, the model and the settings: keep
        // them all rather than pull them from under it.
        m_engine.release();
        m_model.release();
        m_settings.release();
    }
}

void CFwUpdateService::SetTempFolder(const CString& folder) { m_settings->SetTempFolder(CStringA(folder)); }

void CFwUpdateService::ClearItems() {
    // With a stuck worker the list stays as it is, since that thread may be reading it.
    if (m_stuck.empty()) m_model->ClearItems();
}

// Blocks until the check ends or its time limit passes, and returns only three results: new
// version, nothing newer or failed.
int CFwUpdateService::CheckVersion(const CString& productKey, const CString& language, const CString& currentVersion,
                                   DWORD timeLimitMs) {
    EndWorker(kWorkerEndMs);
    if (!m_stuck.empty()) return kResultFailed;
    m_model->ClearItems();
    m_model->SetEdition(CStringA(productKey));
    m_model->SetLanguage(CStringA(language));
    m_model->SetCurrentVersion(CStringA(currentVersion));
    m_worker = std::make_unique<CCheckForUpdatesProcess>(m_engine.get(), m_settings.get(), m_model.get());
    int result = CUpdateWorker::RunToEnd(*m_worker, timeLimitMs);
    // The thread itself is asked, not the result code, because only its end proves that the check
    // finished within the limit.
    if (WaitForSingleObject(m_worker->m_hThread, 0) != WAIT_OBJECT_0) {
        // Past the time limit: the transfer is stopped, and the check counts as failed.
        m_engine->StopAll();
        result = kResultFailed;
    }
    // The model may be read only after the worker's end, since until then its thread can still
    // change the items.
    EndWorker(kWorkerEndMs);
    if (!m_stuck.empty()) return kResultFailed;
    if (result != kResultNewVersion) {
        m_model->ClearItems();
        return result == kResultNothingNewer ? kResultNothingNewer : kResultFailed;
    }
    // A new version without a single item leaves nothing to download, so it counts as nothing
    // newer.
    return m_model->GetItemCount() > 0 ? kResultNewVersion : kResultNothingNewer;
}

// One unknown size makes the whole total unknown: sizes 500 and -1 give -1, not 499. The sum is
// 64-bit, so large int sizes can't overflow it.
LONGLONG CFwUpdateService::MeasureItems() {
    m_model->QueryItemSizes(m_engine.get());
    LONGLONG total = 0;
    for (int i = 0; i < m_model->GetItemCount(); ++i) {
        const int size = m_model->GetItemSize(i);
        if (size < 0) return -1;
        total += size;
    }
    return total;
}

CString CFwUpdateService::ItemVersion(int index) const {
    const CUpdateItem* item = m_model->GetItem(index);
    return item ? CString(item->m_strVersion) : CString();
}

CString CFwUpdateService::ItemImageFile(int index) const {
    const CUpdateItem* item = m_model->GetItem(index);
    return item ? CString(item->m_strPatchLibraryPath) : CString();
}

LONGLONG CFwUpdateService::ItemSize(int index) const { return m_model->GetItemSize(index); }

CString CFwUpdateService::ProductDisplayText() const {
    const CUpdateItem* item = m_model->GetItem(m_model->GetItemCount() - 1);
    return item ? CString(item->m_strSection) : CString();
}

// True only means that the thread started; success or failure of the download comes from
// PollWorker.
bool CFwUpdateService::StartDownload() {
    EndWorker(kWorkerEndMs);
    if (!m_stuck.empty()) return false;
    // Must always match the type of m_worker, because CancelWorker picks its cast by this flag.
    m_unpacking = false;
    m_worker = std::make_unique<CDownloadProcess>(m_engine.get(), m_settings.get(), m_model.get());
    m_worker->SetDialog(m_dialog);
    if (m_worker->CreateThread()) return true;
    // A worker without a thread would never end for PollWorker, so it is dropped at once.
    m_worker.reset();
    return false;
}

bool CFwUpdateService::StartUnpack() {
    EndWorker(kWorkerEndMs);
    if (!m_stuck.empty()) return false;
    // A held image can't be written or deleted, so keeping it would stop the new unpacking from
    // replacing that file.
    ReleaseImage();
    // With no digests the loop in HoldImage finds nothing, so no image can be held until
    // CheckImages has run again.
    m_imageDigests.clear();
    m_unpacking = true;
    auto unpack = std::make_unique<CUnzipProcess>(m_settings.get(), m_model.get());
    // A firmware archive holds one image, whatever its name; it becomes the
    // archive's name with ".bin".
    unpack->SetUnpackedKind(nullptr, ".bin");
    m_worker = std::move(unpack);
    m_worker->SetDialog(m_dialog);
    if (m_worker->CreateThread()) return true;
    m_worker.reset();
    return false;
}

void CFwUpdateService::CancelWorker() {
    if (!m_worker) return;
    if (m_unpacking) static_cast<CUnzipProcess*>(m_worker.get())->Cancel();
    else static_cast<CDownloadProcess*>(m_worker.get())->Cancel();
}

// Never blocks. The end of a worker is reported once: that call also frees it, and later calls
// return a default FwWorkerEnd until another worker starts.
FwWorkerEnd CFwUpdateService::PollWorker() {
    FwWorkerEnd end;
    if (!m_worker) return end;
    if (WaitForSingleObject(m_worker->m_hThread, 0) != WAIT_OBJECT_0) {
        end.running = true;
        return end;
    }
    // Stays in place if the exit code can't be read, so an unknown outcome counts as a failure.
    DWORD code = static_cast<DWORD>(kResultFailed);
    GetExitCodeThread(m_worker->m_hThread, &code);
    end.exitCode = static_cast<int>(code);
    // Has to be read before EndWorker deletes the worker.
    end.error = m_worker->GetErrorCode();
    EndWorker(0);
    if (!m_unpacking) return end;
    if (end.exitCode == kResultDone) {
        // A finished unpacking is not yet a success: one unusable image turns the whole result
        // into a failure.
        if (const int refused = CheckImages()) {
            end.exitCode = kResultFailed;
            end.error = refused;
            end.imageRefused = true;
        }
    } else if (end.error == kStopArchiveNotAuthentic || end.error == kStopCannotCheckSignature) {
        end.imageRefused = true;
    }
    return end;
}

int CFwUpdateService::CheckImages() {
    // One slot per item at the same index as in the model; HoldImage relies on this pairing.
    m_imageDigests.assign(static_cast<size_t>(m_model->GetItemCount()), Sha256Digest());
    for (int i = 0; i < m_model->GetItemCount(); ++i) {
        const CString image = ItemImageFile(i);
        ULONGLONG size = 0;
        if (!CFwImage::IsFlashableFile(image) ||
            !ComputeFileSha256(CStringA(image), m_imageDigests[static_cast<size_t>(i)], size))
            return kFwErrorImageUnusable;
    }
    return 0;
}

// False for a file that is not among the items, can't be opened or no longer has its recorded
// digest. An image held before is released in each case.
bool CFwUpdateService::HoldImage(const CString& imageFile) {
    ReleaseImage();
    for (int i = 0; i < m_model->GetItemCount() && static_cast<size_t>(i) < m_imageDigests.size(); ++i) {
        if (ItemImageFile(i).CompareNoCase(imageFile) != 0) continue;
        // Readers may share it; no one may write, rename or delete it while it is held.
        HANDLE file = CreateFileW(imageFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        Sha256Digest digest;
        ULONGLONG size = 0;
        // Computed from the open handle, so the content compared is what stays locked; checking
        // before the open would leave time for a change.
        if (!ComputeFileSha256(file, digest, size) ||
            memcmp(digest.bytes, m_imageDigests[static_cast<size_t>(i)].bytes, sizeof(digest.bytes)) != 0) {
            CloseHandle(file);
            return false;
        }
        // The handle now belongs to the service until ReleaseImage closes it.
        m_heldImage = file;
        return true;
    }
    return false;
}

void CFwUpdateService::ReleaseImage() {
    if (m_heldImage == INVALID_HANDLE_VALUE) return;
    CloseHandle(m_heldImage);
    // Marks that nothing is held, so a repeated call doesn't close the handle twice.
    m_heldImage = INVALID_HANDLE_VALUE;
}

// Waits but does not cancel. Sent messages are answered meanwhile, so a worker that sends one to a
// window of this thread doesn't deadlock with it.
void CFwUpdateService::EndWorker(DWORD waitMs) {
    if (!m_worker) return;
    if (m_worker->m_hThread && WaitAnsweringSentMessages(m_worker->m_hThread, waitMs) != WAIT_OBJECT_0) {
        m_stuck.push_back(std::move(m_worker));
        return;
    }
    m_worker.reset();
}
