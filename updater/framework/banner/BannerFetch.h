// The banner strip's fetch: the list from the server (or the cached copy when the
// server gives nothing), and each picture the cache does not hold yet. It runs on a
// worker thread and touches nothing but its own record and the cache folder; the
// strip takes the result on its own thread.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"
#include "framework/banner/BannerList.h"

namespace wizet {

struct BannerRecord {
    CStringA imageUrl;
    CString localPath;  // cache folder + "\" + the image address's file name
    CStringA link;
    bool present = false;  // the local file exists
};

// How the fetch reaches the server; tests give their own.
class IBannerSource {
public:
    virtual ~IBannerSource() = default;
    virtual bool Download(const CStringA& url, bool asFile, const volatile LONG* cancel, std::vector<BYTE>& bytes) = 0;
};

// The real server, over WinInet (DownloadBannerUrl).
class CHttpBannerSource : public IBannerSource {
public:
    bool Download(const CStringA& url, bool asFile, const volatile LONG* cancel, std::vector<BYTE>& bytes) override;
};

// Runs the whole fetch for the list address (already turned into its "_1.xml" form)
// into the cache folder for the language code: the list is stored when the server
// sent a non-empty one, else read from the cache; pictures not in the cache are
// downloaded and stored. The banners whose picture is in the cache, in list order;
// none after a cancel.
std::vector<BannerRecord> FetchBanners(IBannerSource& source, const CStringA& listUrl, const CString& cacheFolder,
                                       const char* languageCode, const volatile LONG* cancel);

}  // namespace wizet
