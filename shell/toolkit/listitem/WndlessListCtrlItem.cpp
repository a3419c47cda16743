/*
 * Binds a windowless control to one item and keeps its own copy of that item's picture. OnItemInfo
 * marks the picture dirty at once or, when the image cache lacks a file's picture in either size,
 * starts a loader that marks it later through OnPicturesLoaded. FetchPicture takes the mark and
 * refills m_pPicture, from the image file or from the item's own drawing. Rebinding, a new load
 * and destruction each begin with StopLoader, since the loader works with both the control and its
 * item.
 */
#include "listitem/WndlessListCtrlItem.h"

#include "listitem/GdipBitmapDC.h"
#include "listitem/PictureLoadJob.h"
#include "classlib/HandlingWatch.h"
#include "sysutil/DispatchingWait.h"

namespace {

// How long a stopping control waits for its loader before cutting it loose.
const DWORD kLoaderJoinMs = 200;

// A copy of the picture that the caller owns.
CGdipImgHelper* CopyPicture(const CGdipImgHelper* source) {
    if (!source || !source->GetImage()) return nullptr;
    Gdiplus::Bitmap* bitmap = source->GetImage();
    Gdiplus::Bitmap* copy = bitmap->Clone(0, 0, static_cast<INT>(bitmap->GetWidth()),
                                          static_cast<INT>(bitmap->GetHeight()), PixelFormat32bppARGB);
    if (!copy) return nullptr;
    if (copy->GetLastStatus() != Gdiplus::Ok) {
        delete copy;
        return nullptr;
    }
    auto* picture = new CGdipImgHelper;
    picture->SetImage(copy);
    return picture;
}

}  // namespace

CWndlessListCtrlItem::CWndlessListCtrlItem(HWND notifyWindow) : m_hNotifyWnd(notifyWindow) {}

CWndlessListCtrlItem::~CWndlessListCtrlItem() {
    StopLoader();
    if (m_pItem) {
        m_pItem->DetachView();
        m_pItem->Release();
        m_pItem = nullptr;
    }
    m_pPicture.reset();
}

HRESULT STDMETHODCALLTYPE CWndlessListCtrlItem::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IPalmoItemInfoHandler))
        return GetInterface(static_cast<IPalmoItemInfoHandler*>(this), out);
    // IUnknown is answered with the IGuiObject face whichever face was asked, since COM compares
    // objects by that one pointer.
    if (IsEqualIID(iid, IID_IGuiObject) || IsEqualIID(iid, IID_IUnknown))
        return GetInterface(static_cast<IGuiObject*>(this), out);
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE CWndlessListCtrlItem::QueryInterface(REFIID iid, void** out) {
    return NonDelegatingQueryInterface(iid, out);
}
ULONG STDMETHODCALLTYPE CWndlessListCtrlItem::AddRef() { return NonDelegatingAddRef(); }
ULONG STDMETHODCALLTYPE CWndlessListCtrlItem::Release() { return NonDelegatingRelease(); }

BOOL CWndlessListCtrlItem::SetItem(IPalmoItemClient* item, int index) {
    // The loader reads the bound item: it must be gone before the item may go.
    StopLoader();
    m_pPicture.reset();
    if (item != m_pItem) {
        // The new reference comes before the old one goes; binding the same item again leaves the
        // count alone.
        if (item) item->AddRef();
        if (m_pItem) m_pItem->Release();
        m_pItem = item;
    }
    m_nItemIndex = index;
    if (m_pItem) m_pItem->SetCommandData(reinterpret_cast<INT_PTR>(this));
    OnItemChanged();
    return TRUE;
}

void STDMETHODCALLTYPE CWndlessListCtrlItem::OnItemInfo(IPalmoItemClient*, BOOL hasImageFile, BOOL pictureInIconRect) {
    m_bHasImageFile = hasImageFile;
    m_bPictureInIconRect = pictureInIconRect;
    m_nKeepAspect = hasImageFile ? 1 : 0;
    if (hasImageFile && m_pItem && m_pImageCache) {
        int normal = 0, large = 0, unused = 0;
        GetContentSize(&normal, &unused, FALSE);
        GetContentSize(&large, &unused, TRUE);
        BYTE keep = 0;
        const CString path(m_pItem->GetImagePath(&keep, 0));
        m_nKeepAspect = keep;
        const int crop = keep ? 0 : 1;
        // Only widths count, as the cached boxes are square: with widths 198 and 258 and keep 1,
        // crop is 0 and both 198 x 198 and 258 x 258 must be found, or a loader is started.
        if (!m_pImageCache->FindByPath(path, normal, normal, crop) || !m_pImageCache->FindByPath(path, large, large, crop)) {
            StartLoader();
            return;
        }
    }
    // Marked before the host is told, so a host that fetches during the call already sees the
    // mark.
    InterlockedExchange(&m_bPictureDirty, TRUE);
    NotifyHost(0);
}

void CWndlessListCtrlItem::SendChanged() {
    if (!m_pGuiHost && m_hNotifyWnd && m_nNotifyMessage)
        ::SendMessageW(m_hNotifyWnd, m_nNotifyMessage, reinterpret_cast<WPARAM>(this), 0);
    else
        Invalidate(TRUE);
}

// ---- picture loading -------------------------------------------------------------

HANDLE CWndlessListCtrlItem::LoaderGate() { return CPictureLoadJob::Gate(); }

BOOL CWndlessListCtrlItem::IsLoaderRunning() const {
    return m_hLoader && WaitForSingleObject(m_hLoader, 0) == WAIT_TIMEOUT;
}

void CWndlessListCtrlItem::StartLoader() {
    StopLoader();
    int sizes[2] = {0, 0}, unused = 0;
    GetContentSize(&sizes[0], &unused, FALSE);
    GetContentSize(&sizes[1], &unused, TRUE);
    m_pLoadJob = new CPictureLoadJob(this, m_pItem, m_pImageCache, sizes);
    m_hLoader = m_pLoadJob->Start();
    if (m_hLoader) return;
    // Without a thread the job goes too, which keeps m_pLoadJob and m_hLoader both set or both
    // null, as StopLoader relies on.
    m_pLoadJob->Release();
    m_pLoadJob = nullptr;
}

void CWndlessListCtrlItem::StopLoader() {
    if (!m_pLoadJob) return;
    m_pLoadJob->Cancel();
    // The loader may be sending its change message to this very thread: answer sent
    // messages while waiting a moment for it to end.
    {
        CHandlingScope waiting(
            "a wait answering only sent messages (posted ones held) for a cancelled picture loader to end");
        WaitAnsweringSentMessages(m_hLoader, kLoaderJoinMs);
    }
    // Still busy (a slow file): it finishes alone with its own references.
    if (WaitForSingleObject(m_hLoader, 0) == WAIT_TIMEOUT) m_pLoadJob->Detach();
    CloseHandle(m_hLoader);
    m_hLoader = nullptr;
    m_pLoadJob->Release();
    m_pLoadJob = nullptr;
}

void CWndlessListCtrlItem::OnPicturesLoaded() {
    InterlockedExchange(&m_bPictureDirty, TRUE);
    NotifyHost(0);
}

CGdipImgHelper* CWndlessListCtrlItem::ScaledPicture(CImageCache* cache, LPCWSTR path, int width, int height,
                                                    BOOL keepAspect) {
    if (!cache || !path || !*path || width <= 0 || height <= 0) return nullptr;
    const int crop = keepAspect ? 0 : 1;
    if (CGdipImgHelper* cached = cache->FindByPath(path, width, height, crop)) return cached;
    auto picture = std::make_unique<CGdipImgHelper>();
    if (!picture->LoadFromFile(path) || picture->GetWidth() == 0 || picture->GetHeight() == 0) return nullptr;
    if (keepAspect) {
        const int pw = static_cast<int>(picture->GetWidth()), ph = static_cast<int>(picture->GetHeight());
        // The longer side fills the box: 400 x 200 in 198 x 198 gives w = 198 and h = 198 * 200 /
        // 400 = 99. A square picture takes the second form.
        const int w = pw > ph ? width : height * pw / ph;
        const int h = pw > ph ? width * ph / pw : height;
        ResizeImage(picture.get(), w, h, TRUE);
    } else {
        CropResizeImage(picture.get(), width, height);
    }
    CGdipImgHelper* stored = picture.release();
    // Filed under the box asked for, not the scaled size, so the 198 x 99 result is found again by
    // 198 x 198. The picture is the cache's from here on, which is why FetchPicture copies it.
    cache->AddByPath(stored, path, width, height, crop);
    return stored;
}

void CWndlessListCtrlItem::FetchPicture(int width, int height) {
    // The mark is taken and cleared in one step, so a loader setting it during the fetch causes
    // another fetch next time. A new size without the mark keeps the old picture.
    if (!InterlockedExchange(&m_bPictureDirty, FALSE)) return;
    m_pPicture.reset();
    if (!m_pItem) return;
    if (m_bHasImageFile) {
        BYTE keep = 0;
        const CString path(m_pItem->GetImagePath(&keep, 0));
        m_nKeepAspect = keep;
        if (!path.IsEmpty()) m_pPicture.reset(CopyPicture(ScaledPicture(m_pImageCache, path, width, height, keep)));
        return;
    }
    CGdipBitmapDC surface;
    // Made compatible with the screen without asking for its DC (milliseconds under Wine).
    const BOOL made = surface.Create(nullptr, width, height);
    if (made && m_pItem->DrawItemImage(surface.GetSafeHdc(), width, height)) {
        auto picture = std::make_unique<CGdipImgHelper>();
        // The bitmap is detached first, so it does not go with the surface.
        if (picture->SetFromHBitmap(surface.DetachHBitmap())) m_pPicture = std::move(picture);
    }
}
