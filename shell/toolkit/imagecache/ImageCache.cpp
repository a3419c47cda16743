/*
 * Loads skin pictures by id, scales them for the monitor and keeps them, beside a second store of
 * pictures filed by path and three keys. An id request tries the stored entries, then the pictures
 * a CSkinPicturesAhead run has finished, and last the file; LoadEntry stores the result. An entry
 * is reloaded in place when another size is asked for. m_pathLock guards the path store and the
 * list of missing files, while the id entries are used without a lock and so need a single thread.
 */
#include "imagecache/ImageCache.h"

#include "classlib/Rounding.h"
#include "imagetable/ImageTable.h"

namespace {

std::unique_ptr<CImageCache>& TheCache() {
    static std::unique_ptr<CImageCache> cache;
    return cache;
}

// Moves one picture with its drawing settings into another object.
void MovePicture(CGdipImgHelper* from, CGdipImgHelper* to) {
    to->Free();
    // Swapping the pointers passes ownership on without copying pixels, and each bitmap keeps one
    // owner.
    std::swap(to->m_pImage, from->m_pImage);
    std::swap(to->m_hBitmap, from->m_hBitmap);
    to->m_colorKey = from->m_colorKey;
    to->m_nAlpha = from->m_nAlpha;
    to->m_strPath = from->m_strPath;
}

// Scales a loaded picture by the factors times its set's scale, kept in the form the
// surfaces draw from.
void ScaleToSet(CGdipImgHelper* image, double scale, double factorX, double factorY) {
    // All factors are multiplied before the one rounding: 100 pixels at scale 1.5 and factor 0.5
    // become 75.
    ResizeImage(image, RoundHalfUp(image->GetWidth() * scale * factorX), RoundHalfUp(image->GetHeight() * scale * factorY),
                FALSE);
    KeepPremultiplied(image);
}

CString CurrentDirectory() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return CString(folder);
}

}  // namespace

// The folder is read once, so a later change of the process's current directory does not move the
// cache.
CImageCache::CImageCache() : m_baseFolder(CurrentDirectory()) {}

CImageCache::CImageCache(LPCWSTR baseFolder) : m_baseFolder(baseFolder) {}

CImageCache::~CImageCache() { DropPicturesAhead(); }

CImageCache* CImageCache::Instance() {
    if (!TheCache()) TheCache().reset(new CImageCache);
    return TheCache().get();
}

void CImageCache::SetInstance(CImageCache* cache) {
    // Deletes the old cache with its pictures, so pointers it handed out end here.
    TheCache().reset(cache);
}

void CImageCache::AbandonInstance() {
    // The holder is empty afterwards, so the next Instance call makes a new cache, and the old
    // one's destructor does not run.
    static_cast<void>(TheCache().release());  // left on purpose to whoever still uses it
}

CImageCache::IdEntry* CImageCache::FindIdEntry(int id) {
    for (IdEntry& entry : m_idEntries)
        if (entry.id == id) return &entry;
    return nullptr;
}

CGdipImgHelper* CImageCache::GetImage(int id, double factorX, double factorY) {
    // The stored factors are a lookup key that includes the standard scale, also for pictures
    // LoadScaled sizes with the HD scale. Standard scale 1.5 and factor 0.5 give the key 0.75.
    const double wantX = m_standardScale * factorX;
    const double wantY = m_standardScale * factorY;
    IdEntry* entry = FindIdEntryOrDecodedAhead(id);
    if (entry && entry->factorX == wantX && entry->factorY == wantY) return &entry->image;
    return LoadEntry(entry, id, [&](CGdipImgHelper* image, double* storedX, double* storedY) {
        *storedX = wantX;
        *storedY = wantY;
        return LoadScaled(image, id, factorX, factorY);
    });
}

CGdipImgHelper* CImageCache::GetImageSized(int id, int width, int height) {
    IdEntry* entry = FindIdEntryOrDecodedAhead(id);
    // Compares real pixel sizes, so a picture stored by GetImage is reused here if it happens to
    // fit.
    if (entry && entry->image.GetImage() && entry->image.GetWidth() == static_cast<UINT>(width) &&
        entry->image.GetHeight() == static_cast<UINT>(height))
        return &entry->image;
    return LoadEntry(entry, id, [&](CGdipImgHelper* image, double* storedX, double* storedY) {
        return LoadSized(image, id, width, height, storedX, storedY);
    });
}

// Shared by both kinds of request: load fills the picture and reports the factors to store. A
// known entry keeps its address, so whoever holds the pointer sees the picture change size.
CGdipImgHelper* CImageCache::LoadEntry(IdEntry* entry, int id, const EntryLoader& load) {
    double factorX = 1.0, factorY = 1.0;
    if (entry) {
        entry->image.Free();  // reloaded in place: pointers handed out stay valid
        if (!load(&entry->image, &factorX, &factorY)) {
            entry->factorX = entry->factorY = 0;  // empty now: the next request loads again
            return nullptr;
        }
    } else {
        if (m_ahead) m_ahead->Claim(id);  // loaded here: the worker need not
        m_idEntries.emplace_back();
        entry = &m_idEntries.back();
        if (!load(&entry->image, &factorX, &factorY)) {
            m_idEntries.pop_back();
            return nullptr;
        }
        entry->id = id;
    }
    entry->factorX = factorX;
    entry->factorY = factorY;
    return &entry->image;
}

CImageCache::IdEntry* CImageCache::FindIdEntryOrDecodedAhead(int id) {
    IdEntry* entry = FindIdEntry(id);
    if (entry || !m_ahead) return entry;
    // Finished pictures are collected only on a miss. If this id is still not among them, the
    // caller gets null and loads it itself.
    TakePicturesDecodedAhead();
    return FindIdEntry(id);
}

void CImageCache::TakePicturesDecodedAhead() {
    for (CSkinPicturesAhead::Picture& done : m_ahead->TakeDone()) {
        const int id = done.request.id;
        if (!done.request.scaled) {
            // Unscaled pictures are kept as originals for CopyDecodedAhead; the first one for an
            // id stays.
            if (!m_decodedAhead.count(id)) m_decodedAhead[id] = std::move(done.picture);
            continue;
        }
        if (FindIdEntry(id)) continue;  // loaded here meanwhile
        m_idEntries.emplace_back();
        IdEntry& entry = m_idEntries.back();
        entry.id = id;
        MovePicture(done.picture.get(), &entry.image);
        // As GetImage stores a picture it scaled at factors 1.0.
        entry.factorX = entry.factorY = m_standardScale;
    }
}

bool CImageCache::CopyDecodedAhead(int id, const CString& path, CGdipImgHelper* image) {
    if (m_ahead) TakePicturesDecodedAhead();
    const auto found = m_decodedAhead.find(id);
    if (found == m_decodedAhead.end()) return false;
    Gdiplus::Bitmap* original = found->second->GetImage();
    // Callers resize what they get, so they get a copy. Asked for at 50 and later at 80 pixels, a
    // picture is scaled from the full original both times.
    Gdiplus::Bitmap* copy = original->Clone(0, 0, static_cast<INT>(original->GetWidth()),
                                            static_cast<INT>(original->GetHeight()), original->GetPixelFormat());
    if (!copy || copy->GetLastStatus() != Gdiplus::Ok) {
        delete copy;
        return false;  // read from the file instead
    }
    image->SetImage(copy);
    // This picture does not pass through LoadFromFile, so its path is set here.
    image->m_strPath = path;
    return true;
}

void CImageCache::DecodeAhead(std::vector<AheadRequest> requests, HWND notify, UINT message) {
    // A run begun for the same two scales stands, even if finished, and the new requests are
    // ignored.
    if (m_ahead && m_ahead->StandardScale() == m_standardScale && m_ahead->HdScale() == m_hdScale) return;
    DropPicturesAhead();
    m_ahead = CSkinPicturesAhead::Begin(m_baseFolder, m_standardScale, m_hdScale, std::move(requests), notify, message);
}

int CImageCache::GetDecodedAheadCount() const { return m_ahead ? m_ahead->DecodedCount() : 0; }

// Without a run the answer is true, so a caller waiting for the end does not wait for nothing.
bool CImageCache::IsDecodingAheadFinished() const { return !m_ahead || m_ahead->Finished(); }

// Ends the run and drops the kept originals; pictures already moved into id entries stay.
void CImageCache::DropPicturesAhead() {
    if (m_ahead) m_ahead->Cancel();
    m_ahead.reset();
    m_decodedAhead.clear();
}

void CImageCache::SetScale(double standardScale, double hdScale) {
    // The same scales keep everything. Otherwise clearing the id entries ends every pointer
    // GetImage and GetImageSized handed out.
    if (standardScale == m_standardScale && hdScale == m_hdScale) return;
    DropPicturesAhead();  // scaled for the old monitor
    m_idEntries.clear();  // the pictures stored by path keep their size
    m_standardScale = standardScale;
    m_hdScale = hdScale;
}

void CImageCache::ClearAll() {
    DropPicturesAhead();
    m_idEntries.clear();
    // The lock is needed for the two path lists only. The list of missing files is left as it is.
    CSingleLock lock(&m_pathLock, TRUE);
    m_pathEntries.clear();
    m_replacedPathImages.clear();
}

CGdipImgHelper* CImageCache::FindByPath(LPCWSTR path, int key1, int key2, int key3) {
    CSingleLock lock(&m_pathLock, TRUE);
    for (PathEntry& entry : m_pathEntries) {
        // The path is compared without regard to case, a null path counts as empty, and all three
        // keys must match too.
        if (entry.path.CompareNoCase(path ? path : L"") == 0 && entry.keys[0] == key1 && entry.keys[1] == key2 &&
            entry.keys[2] == key3)
            return entry.image.get();
    }
    return nullptr;
}

// The cache takes ownership of the image; a null image is ignored.
void CImageCache::AddByPath(CGdipImgHelper* image, LPCWSTR path, int key1, int key2, int key3) {
    if (!image) return;
    CSingleLock lock(&m_pathLock, TRUE);
    for (PathEntry& entry : m_pathEntries) {
        if (entry.image && entry.path.CompareNoCase(path ? path : L"") == 0 && entry.keys[0] == key1 &&
            entry.keys[1] == key2 && entry.keys[2] == key3) {
            // Adding the stored image again must change nothing: going on would leave two owners
            // for one object.
            if (entry.image.get() != image) {
                // FindByPath may have handed the old image out, so it is set aside, not deleted,
                // and lives until ClearAll or the end of the cache.
                m_replacedPathImages.push_back(std::move(entry.image));
                entry.image.reset(image);
            }
            return;
        }
    }
    PathEntry entry;
    entry.path = path ? path : L"";
    entry.keys[0] = key1;
    entry.keys[1] = key2;
    entry.keys[2] = key3;
    entry.image.reset(image);
    m_pathEntries.push_back(std::move(entry));
}

size_t CImageCache::GetPathEntryCount() {
    CSingleLock lock(&m_pathLock, TRUE);
    return m_pathEntries.size();
}

BOOL CImageCache::GetImagePath(int id, CString* path, BOOL* hdScaled) const {
    CString relative;
    if (!GetImageRelativePath(id, &relative, hdScaled)) return FALSE;
    // The parts are joined as they are, so the separator must come from one of them.
    if (path) *path = m_baseFolder + relative;
    return TRUE;
}

BOOL CImageCache::LoadFile(CGdipImgHelper* image, int id, BOOL* hdScaled) {
    CString path;
    if (!image || !GetImagePath(id, &path, hdScaled)) return FALSE;
    // hdScaled is already set by GetImagePath, so the caller can pick the scale whichever way the
    // picture arrives.
    if (CopyDecodedAhead(id, path, image)) return TRUE;
    const BOOL loaded = image->LoadFromFile(path);
    // Only a picture that could not be read (size 0) asks why: most pictures are there.
    if (image->GetWidth() == 0) {
        const DWORD attributes = GetFileAttributesW(path);
        // A folder of that name counts as missing too; a file that exists but can't be read is not
        // noted.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) NoteMissingFile(path);
    }
    return loaded;
}

// Notes and reports each path once, however often the picture is asked for.
void CImageCache::NoteMissingFile(const CString& path) {
    CSingleLock lock(&m_pathLock, TRUE);
    for (const CString& missing : m_missingFiles)
        if (missing.CompareNoCase(path) == 0) return;
    m_missingFiles.push_back(path);
    OutputDebugStringW(L"Image cache: missing picture file " + path + L"\n");
}

std::vector<CString> CImageCache::GetMissingFiles() {
    CSingleLock lock(&m_pathLock, TRUE);
    // Returns a copy made under the lock, so the caller can go through it freely.
    return m_missingFiles;
}

BOOL CImageCache::LoadScaled(CGdipImgHelper* image, int id, double factorX, double factorY) {
    BOOL hd = FALSE;
    if (!LoadFile(image, id, &hd)) return FALSE;
    // With standard scale 1.5 and HD scale 0.75, an HD picture 200 pixels wide becomes 150 at
    // factor 1.0.
    ScaleToSet(image, hd ? m_hdScale : m_standardScale, factorX, factorY);
    return TRUE;
}

// Works from its arguments alone: it uses neither the pictures decoded ahead nor the list of
// missing files.
BOOL CImageCache::LoadFrom(const CString& baseFolder, CGdipImgHelper* image, int id, BOOL* hdScaled) {
    CString relative;
    if (!image || !GetImageRelativePath(id, &relative, hdScaled)) return FALSE;
    return image->LoadFromFile(baseFolder + relative);
}

BOOL CImageCache::LoadScaledFrom(const CString& baseFolder, double standardScale, double hdScale,
                                 CGdipImgHelper* image, int id, double factorX, double factorY) {
    BOOL hd = FALSE;
    if (!LoadFrom(baseFolder, image, id, &hd)) return FALSE;
    ScaleToSet(image, hd ? hdScale : standardScale, factorX, factorY);
    return TRUE;
}

BOOL CImageCache::LoadSized(CGdipImgHelper* image, int id, int width, int height, double* factorX, double* factorY) {
    if (!LoadFile(image, id, nullptr)) return FALSE;
    const UINT imageWidth = image->GetWidth();
    const UINT imageHeight = image->GetHeight();
    // A picture that could not be read has no size to relate to.
    if (factorX) *factorX = imageWidth ? static_cast<double>(width) / imageWidth : 0.0;
    if (factorY) *factorY = imageHeight ? static_cast<double>(height) / imageHeight : 0.0;
    ResizeImage(image, width, height, FALSE);
    KeepPremultiplied(image);
    return TRUE;
}

// Handles at most one message of the calling thread and returns at once if none waits. The
// dispatched handler can run any code of the program, so callers must expect their state to have
// changed.
void PumpOneMessage() {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) {
        // Swallowing it would keep the program running after it was asked to end.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}
