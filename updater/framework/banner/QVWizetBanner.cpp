/*
 * Runs the strip's cycle of fetching, showing, rotating and clicking. StartDownload settles the
 * list address and hands a worker thread its own Job; the worker fills the result and posts
 * WM_BANNER_FETCHED. OnFetched then moves the records into the strip, shows the first and, for two
 * or more, starts the timer that drives Rotate. The window has to exist before StartDownload,
 * because its handle is copied into the job and a null one gets no message. m_lock covers
 * replacing the records and the picture, and drawing the picture.
 */
#include "framework/banner/QVWizetBanner.h"

#include <process.h>
#include <shellapi.h>
#include <wininet.h>

#include "framework/wizetdlg/QVWizetDlg.h"
#include "registry/RegistryHelpers.h"
#include "sysutil/Folders.h"

namespace wizet {

namespace {

constexpr DWORD kDefaultLanguage = 101;
constexpr DWORD kStopWaitMs = 100;
constexpr char kProductListPath[] = "/Tapdeck/banner/bannerinfo.xml";

}  // namespace

// Shared by the strip and its worker, each holding a reference, so it outlives whichever lets go
// first. While the worker runs, the strip writes nothing here but cancel.
struct CQVWizetBanner::Job {
    volatile LONG cancel = 0;
    CStringA listUrl;
    CString cacheFolder;
    const char* languageCode = "en";
    std::shared_ptr<IBannerSource> source;
    HWND notify = nullptr;
    UINT generation = 0;
    std::vector<BannerRecord> result;  // read by the strip only after the worker ended
};

bool IsWebLink(const CStringA& link) {
    return link.Left(7).CompareNoCase("http://") == 0 || link.Left(8).CompareNoCase("https://") == 0;
}

CQVWizetBanner::CQVWizetBanner()
    : CQVWizetBanner(ReadRegDword(HKEY_LOCAL_MACHINE, kTapdeckRegKey, L"LANG", kDefaultLanguage),
                     BannerCacheFolder(GetAppDataFolder()), std::make_shared<CHttpBannerSource>()) {}

CQVWizetBanner::CQVWizetBanner(DWORD language, const CString& cacheFolder, std::shared_ptr<IBannerSource> source)
    : m_nLanguage(language), m_strCacheFolder(cacheFolder), m_source(std::move(source)) {
    // One level: a folder whose parents are missing stays uncreated, and the strip
    // then keeps nothing this run.
    if (!m_strCacheFolder.IsEmpty() && GetPathKind(m_strCacheFolder) != kPathFolder)
        ::CreateDirectoryW(m_strCacheFolder, nullptr);
}

CQVWizetBanner::~CQVWizetBanner() {
    if (m_nRotationTimer && IsWindow()) KillTimer(kBannerRotationTimerId);
    m_nRotationTimer = 0;
    StopWorker();
    CSingleLock lock(&m_lock, TRUE);
    m_pImage.reset();
    m_records.clear();
}

// Keeps the host and a port other than 80: a version address on host up.example, port 8080, gives
// up.example:8080 followed by kProductListPath. An address that is empty or cannot be split gives
// an empty string.
CStringA CQVWizetBanner::DefaultListUrl() const {
    const CStringA versionUrl(ReadRegString(L"AU_UrlVerInfo", kTapdeckRegKey));
    char host[256] = {};
    URL_COMPONENTSA parts = {sizeof(parts)};
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    if (versionUrl.IsEmpty() || !::InternetCrackUrlA(versionUrl, 0, 0, &parts) || !host[0]) return CStringA();
    CStringA url;
    if (parts.nPort && parts.nPort != INTERNET_DEFAULT_HTTP_PORT) url.Format("http://%s:%u%s", host, parts.nPort, kProductListPath);
    else url.Format("http://%s%s", host, kProductListPath);
    return url;
}

void CQVWizetBanner::OpenLink(const CStringA& link) {
    ::ShellExecuteA(nullptr, "open", link, nullptr, nullptr, SW_SHOW);
}

void CQVWizetBanner::StartDownload(const CStringA& url) {
    if (m_strCacheFolder.IsEmpty()) return;
    CStringA listUrl = url;
    if (listUrl.IsEmpty()) listUrl = CStringA(ReadRegString(L"AU_BannerInfo", kTapdeckRegKey));
    if (listUrl.IsEmpty()) listUrl = DefaultListUrl();
    if (listUrl.Find('.') >= 0) listUrl = BannerListFetchUrl(listUrl);
    m_strListUrl = listUrl;

    StopWorker();
    {
        CSingleLock lock(&m_lock, TRUE);
        m_records.clear();
    }
    m_nCurrent = 0;
    if (m_strListUrl.IsEmpty()) return;

    auto job = std::make_shared<Job>();
    job->listUrl = m_strListUrl;
    job->cacheFolder = m_strCacheFolder;
    job->languageCode = BannerLanguageCode(m_nLanguage);
    // The job's own reference keeps the source alive for a worker that outlasts the strip.
    job->source = m_source;
    job->notify = m_hWnd;
    // Tells this fetch's message from one an earlier worker had already queued: if fetch 1 posted
    // before fetch 2 began, OnFetched compares 1 with 2 and drops it.
    job->generation = ++m_nGeneration;
    // The thread argument is a plain pointer, so the reference travels in a heap copy that
    // WorkerMain deletes; if no thread starts, it is deleted here.
    auto* param = new std::shared_ptr<Job>(job);
    m_hWorker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CQVWizetBanner::WorkerMain, param, 0, nullptr));
    if (!m_hWorker) {
        delete param;
        return;
    }
    m_job = job;
}

unsigned __stdcall CQVWizetBanner::WorkerMain(void* param) {
    std::unique_ptr<std::shared_ptr<Job>> holder(static_cast<std::shared_ptr<Job>*>(param));
    Job& job = **holder;
    job.result = FetchBanners(*job.source, job.listUrl, job.cacheFolder, job.languageCode, &job.cancel);
    // The strip takes the result on its own thread; a strip that is gone (or that
    // started another fetch) never sees this one.
    if (!job.cancel && job.notify) ::PostMessageW(job.notify, WM_BANNER_FETCHED, job.generation, 0);
    return 0;
}

BOOL CQVWizetBanner::IsDownloading() const {
    return m_hWorker && ::WaitForSingleObject(m_hWorker, 0) == WAIT_TIMEOUT;
}

// Sets cancel before waiting, so the worker can leave at its next check. The wait is at most 100
// ms, and closing the handle does not end the thread.
void CQVWizetBanner::StopWorker() {
    if (m_job) ::InterlockedExchange(&m_job->cancel, 1);
    if (m_hWorker) {
        // A worker still inside a slow request is left to end by itself: it holds its
        // own job and never touches the strip.
        ::WaitForSingleObject(m_hWorker, kStopWaitMs);
        ::CloseHandle(m_hWorker);
        m_hWorker = nullptr;
    }
    m_job.reset();
}

void CQVWizetBanner::OnFetched(WPARAM generation) {
    if (!m_job || generation != m_job->generation) return;
    if (m_hWorker) ::WaitForSingleObject(m_hWorker, INFINITE);  // it posted as its last step
    // Taken before StopWorker, which drops m_job and with it the strip's hold on the result.
    std::vector<BannerRecord> records = std::move(m_job->result);
    StopWorker();
    {
        CSingleLock lock(&m_lock, TRUE);
        m_records = std::move(records);
    }
    if (m_records.empty()) return;
    // ShowBanner sets the enabled look from the banner's link, so the SetEnabledLook below has to
    // come after it.
    ShowBanner(0);
    PostRedraw();
    SetEnabledLook(TRUE);  // the first banner is clickable in any case
    if (m_records.size() > 1) m_nRotationTimer = SetTimer(kBannerRotationTimerId, kBannerRotationMs);
}

// Loads under the lock so that Draw cannot meet a half-loaded picture. An index outside the list,
// as with an empty one, leaves no picture and does not touch the enabled look.
void CQVWizetBanner::ShowBanner(int index) {
    bool hasLink = false;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_pImage.reset();
        if (index < 0 || index >= static_cast<int>(m_records.size())) return;
        m_pImage = std::make_unique<CGdipImgHelper>();
        m_pImage->LoadFromFile(m_records[index].localPath.GetString());
        hasLink = !m_records[index].link.IsEmpty();
    }
    SetEnabledLook(hasLink ? TRUE : FALSE);
}

void CQVWizetBanner::Rotate() {
    if (m_records.empty()) return;
    // Wraps to the start: with 3 banners, index 2 gives (2 + 1) % 3 = 0.
    m_nCurrent = (m_nCurrent + 1) % static_cast<int>(m_records.size());
    ShowBanner(m_nCurrent);
    PostRedraw();
}

void CQVWizetBanner::PostRedraw() {
    HWND parent = GetParent();
    if (parent) ::PostMessageW(parent, WM_WIZET_REDRAW, 0, 0);
}

void CQVWizetBanner::Draw(CDC* dc, int x, int y, int width, int height, BYTE alpha) {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_pImage) return;
    m_pImage->m_colorKey = CGdipImgHelper::kNoColorKey;
    m_pImage->m_nAlpha = alpha;
    m_pImage->Draw(dc, x, y, width, height);
}

void CQVWizetBanner::SetZoom(int percent) {
    m_nZoom = percent;
    ShowBanner(m_nCurrent);
}

LRESULT CQVWizetBanner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_BANNER_FETCHED) {
        OnFetched(wParam);
        return 0;
    }
    if (message == WM_TIMER && wParam == kBannerRotationTimerId) {
        Rotate();
        return CQVWizetButton::WindowProc(message, wParam, lParam);
    }
    // The index test also covers an empty list, where m_nCurrent is 0 but there is no record 0.
    // The button's own handling follows in either case.
    if (message == WM_LBUTTONUP && m_bEnabled && m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_records.size())) {
        const CStringA& link = m_records[m_nCurrent].link;
        if (IsWebLink(link)) OpenLink(link);
    }
    return CQVWizetButton::WindowProc(message, wParam, lParam);
}

}  // namespace wizet
