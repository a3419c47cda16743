#include "FlagPicture.h"

#include <memory>

#include "classlib/Gdi.h"
#include "imagecache/ImageCache.h"
#include "sysutil/Folders.h"

namespace {

// The keys flags are kept under among the pictures loaded by path: item pictures are
// kept under their sizes, never negative.
constexpr int kFlagKey = -1;

}  // namespace

bool DrawFlagPicture(CImageCache* cache, const CString& path, HDC dc, int width, int height) {
    if (!dc || GetPathKind(path) != 2) return false;
    CGdipImgHelper* picture = cache ? cache->FindByPath(path, kFlagKey, kFlagKey, kFlagKey) : nullptr;
    std::unique_ptr<CGdipImgHelper> loaded;  // owned here only without a cache
    if (!picture) {
        loaded = std::make_unique<CGdipImgHelper>();
        loaded->LoadFromFile(path);
        if (loaded->GetWidth() == 0) return false;  // a file that is no picture is never drawn
        picture = loaded.get();
        if (cache) cache->AddByPath(loaded.release(), path, kFlagKey, kFlagKey, kFlagKey);
    }
    CBorrowedDC target(dc);
    picture->DrawFitCentered(&target, width, height);
    return true;
}
