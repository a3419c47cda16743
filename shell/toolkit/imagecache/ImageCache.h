// CImageCache: the process-wide store of skin pictures. A picture is loaded by image
// id on first use, scaled to the monitor (the standard scale, or the HD scale for
// pictures of the HD set) and kept for later draws. Pictures that callers load from
// arbitrary files (item pictures) are kept by path and three keys of the caller's.
#pragma once

#include <windows.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "classlib/String.h"
#include "classlib/Sync.h"
#include "imagecache/SkinPicturesAhead.h"
#include "imghelper/GdipImgHelper.h"

class CImageCache {
public:
    // The base folder is the current directory: the program runs in its installation
    // folder, which holds "\Img\" and "\ImgHD\".
    CImageCache();
    explicit CImageCache(LPCWSTR baseFolder);
    ~CImageCache();
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    // The process-wide cache, made on the first call.
    static CImageCache* Instance();
    // Replaces the process-wide cache (null: none until the next Instance call).
    static void SetInstance(CImageCache* cache);
    // Gives the process-wide cache up without destroying it: a thread that still
    // uses it may go on until the process ends. The next Instance call makes a new one.
    static void AbandonInstance();

    // The picture scaled by factorX and factorY times the UI scale, or null. It stays
    // valid until the id pictures are cleared (a reload replaces it in place).
    CGdipImgHelper* GetImage(int id, double factorX = 1.0, double factorY = 1.0);
    // The picture resized to exactly width x height, or null.
    CGdipImgHelper* GetImageSized(int id, int width, int height);
    // Monitor height / 600 and / 1080; a change of either drops the id pictures.
    void SetScale(double standardScale, double hdScale);
    double GetStandardScale() const { return m_standardScale; }
    double GetHdScale() const { return m_hdScale; }
    // Frees every picture, by id and by path.
    void ClearAll();

    // Decodes these ids' pictures on a worker, in this order, so that a drawing that
    // asks for one later finds it ready instead of loading it on its own thread: scaled
    // as GetImage(id, 1.0, 1.0) would, or (not scaled) only decoded, for ids drawn at
    // sizes of their callers' (GetImageSized resizes the decoded picture instead of
    // reading the file). message is posted to notify once the worker has gone through
    // them. Nothing when pictures are decoded ahead at this scale already; a scale
    // change or ClearAll drops what the worker has not handed over.
    using AheadRequest = CSkinPicturesAhead::Request;
    void DecodeAhead(std::vector<AheadRequest> requests, HWND notify = nullptr, UINT message = 0);
    // The pictures decoded ahead so far, and whether the worker has gone through them all.
    int GetDecodedAheadCount() const;
    bool IsDecodingAheadFinished() const;

    // The picture stored under the path (any case) and exactly these keys, or null.
    CGdipImgHelper* FindByPath(LPCWSTR path, int key1, int key2, int key3);
    // Stores a picture (the cache owns it from now on) under the path and keys; one
    // stored there before is replaced, but kept alive until ClearAll, as a thread that
    // found it a moment ago may still be drawing it.
    void AddByPath(CGdipImgHelper* image, LPCWSTR path, int key1, int key2, int key3);

    // The picture file of the id (base folder + table path) and its HD flag; FALSE
    // for an id the image table does not name.
    BOOL GetImagePath(int id, CString* path, BOOL* hdScaled) const;
    // Loads the id's picture into the object and scales it; FALSE for an unknown id.
    BOOL LoadScaled(CGdipImgHelper* image, int id, double factorX, double factorY);
    // The id's file under the base folder decoded into the object, on any thread, and
    // its HD flag; a missing file is noted nowhere. FALSE for an unknown id.
    static BOOL LoadFrom(const CString& baseFolder, CGdipImgHelper* image, int id, BOOL* hdScaled = nullptr);
    // What LoadScaled does without a cache, on any thread: the id's file under the base
    // folder, scaled at these scales; a missing file is noted nowhere.
    static BOOL LoadScaledFrom(const CString& baseFolder, double standardScale, double hdScale, CGdipImgHelper* image,
                               int id, double factorX, double factorY);
    // Loads the id's picture at exactly width x height and reports the factors used.
    BOOL LoadSized(CGdipImgHelper* image, int id, int width, int height, double* factorX, double* factorY);

    const CString& GetBaseFolder() const { return m_baseFolder; }
    // The picture files an id named that were not there, each logged once (to the
    // debugger output) and listed once, in the order they were missed. Their ids
    // still give an empty picture.
    std::vector<CString> GetMissingFiles();
    size_t GetIdEntryCount() const { return m_idEntries.size(); }
    size_t GetPathEntryCount();

private:
    struct IdEntry {
        int id = 0;
        CGdipImgHelper image;
        double factorX = 1.0;  // how the picture was last produced
        double factorY = 1.0;
    };
    struct PathEntry {
        CString path;
        int keys[3];
        std::unique_ptr<CGdipImgHelper> image;
    };

    // Loads a picture into the entry (a new one at the tail when null) and stores the
    // factors the loader reports; the entry is dropped again when a new one fails.
    using EntryLoader = std::function<BOOL(CGdipImgHelper* image, double* factorX, double* factorY)>;
    CGdipImgHelper* LoadEntry(IdEntry* entry, int id, const EntryLoader& load);
    IdEntry* FindIdEntry(int id);
    // The entry of the id, taking the pictures decoded ahead first when it has none.
    IdEntry* FindIdEntryOrDecodedAhead(int id);
    void TakePicturesDecodedAhead();
    // A copy of the id's picture decoded ahead (not scaled) into the object; false
    // when there is none.
    bool CopyDecodedAhead(int id, const CString& path, CGdipImgHelper* image);
    void DropPicturesAhead();
    BOOL LoadFile(CGdipImgHelper* image, int id, BOOL* hdScaled);
    void NoteMissingFile(const CString& path);

    std::list<IdEntry> m_idEntries;
    std::shared_ptr<CSkinPicturesAhead> m_ahead;
    std::map<int, std::unique_ptr<CGdipImgHelper>> m_decodedAhead;  // not scaled, by id
    double m_standardScale = 1.0;
    double m_hdScale = 1.0;
    CString m_baseFolder;
    // Item-picture loaders store and look up by path on their own threads.
    CCriticalSection m_pathLock;
    std::list<PathEntry> m_pathEntries;
    std::list<std::unique_ptr<CGdipImgHelper>> m_replacedPathImages;
    std::vector<CString> m_missingFiles;  // under m_pathLock
};

// Removes one pending message of the calling thread's queue and dispatches it, so
// that a long load on the interface thread keeps the interface responsive. Nothing
// when the queue is empty; a quit request is left in the queue for the main loop.
void PumpOneMessage();
