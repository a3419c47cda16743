// CQVWizetBanner: the advertising strip at the bottom of the updaters' dialog. It
// fetches a small list of banners from the update server on a worker thread of its
// own, keeps the list and the pictures in a cache folder of the user's profile,
// shows the banners of the installation's language, rotates them every 5 seconds
// and opens a banner's web link when it is clicked. With nothing fetched and nothing
// cached it stays empty and disabled.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/Sync.h"
#include "framework/banner/BannerFetch.h"
#include "framework/widgets/QVWizetButton.h"

namespace wizet {

constexpr UINT_PTR kBannerRotationTimerId = 201;
constexpr UINT kBannerRotationMs = 5000;
// Posted by the worker to the strip when its fetch ended (wParam its generation).
constexpr UINT WM_BANNER_FETCHED = WM_APP + 1502;

class CQVWizetBanner : public CQVWizetButton {
public:
    // Reads "LANG" (HKEY_LOCAL_MACHINE "Software\OSTREL\Tapdeck", default 101) and
    // makes the cache folder under the user's application data.
    CQVWizetBanner();
    // A strip with its language, cache folder and server given (tests).
    CQVWizetBanner(DWORD language, const CString& cacheFolder, std::shared_ptr<IBannerSource> source);
    ~CQVWizetBanner() override;

    // Fetches the list from url, or (empty) from "AU_BannerInfo" or the update
    // server's default list; nothing without a cache folder.
    void StartDownload(const CStringA& url);
    // TRUE while the fetch worker runs.
    BOOL IsDownloading() const;

    void Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) override;
    void SetZoom(int percent) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const CStringA& GetListUrl() const { return m_strListUrl; }
    const CString& GetCacheFolder() const { return m_strCacheFolder; }
    const char* GetLanguageCode() const { return BannerLanguageCode(m_nLanguage); }
    int GetCurrentIndex() const { return m_nCurrent; }
    size_t GetBannerCount() const { return m_records.size(); }
    bool IsRotating() const { return m_nRotationTimer != 0; }
    CGdipImgHelper* GetBannerImage() const { return m_pImage.get(); }

protected:
    // The list address when neither the argument nor "AU_BannerInfo" gives one: the
    // update server (the host of "AU_UrlVerInfo") and the product's list path.
    virtual CStringA DefaultListUrl() const;
    // Opens a banner's link in the user's browser.
    virtual void OpenLink(const CStringA& link);

private:
    struct Job;
    static unsigned __stdcall WorkerMain(void* param);
    void StopWorker();
    void OnFetched(WPARAM generation);
    void ShowBanner(int index);
    void Rotate();
    void PostRedraw();

    DWORD m_nLanguage = 101;
    CString m_strCacheFolder;
    CStringA m_strListUrl;
    std::shared_ptr<IBannerSource> m_source;
    std::unique_ptr<CGdipImgHelper> m_pImage;
    int m_nCurrent = 0;
    UINT_PTR m_nRotationTimer = 0;
    CCriticalSection m_lock;  // guards the banner picture
    std::vector<BannerRecord> m_records;
    std::shared_ptr<Job> m_job;
    HANDLE m_hWorker = nullptr;
    UINT m_nGeneration = 0;
};

// Whether a link may be opened: web addresses only (http and https), so a list from
// the server cannot start a program or open a local file.
bool IsWebLink(const CStringA& link);

}  // namespace wizet
