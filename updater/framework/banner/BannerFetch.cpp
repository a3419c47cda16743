/*
 * Turns a list address into banner records whose pictures lie on disk. FetchBanners asks the
 * source for the list, stores it or falls back to the stored copy, and parses it. A first pass
 * then marks the pictures already on disk and a second downloads the rest. The cancel flag is
 * polled between these steps, and once it is set the result is empty.
 */
#include "framework/banner/BannerFetch.h"

#include "framework/banner/BannerDownload.h"
#include "profile/AtomicFileWriter.h"
#include "profile/WholeFile.h"

namespace wizet {

namespace {

constexpr size_t kMaxListBytes = 1024 * 1024;

bool Cancelled(const volatile LONG* cancel) { return cancel && *cancel != 0; }

bool IsFile(const CString& path) {
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool CHttpBannerSource::Download(const CStringA& url, bool asFile, const volatile LONG* cancel,
                                 std::vector<BYTE>& bytes) {
    return DownloadBannerUrl(url, asFile ? BannerRequestKind::file : BannerRequestKind::page, cancel, bytes);
}

std::vector<BannerRecord> FetchBanners(IBannerSource& source, const CStringA& listUrl, const CString& cacheFolder,
                                       const char* languageCode, const volatile LONG* cancel) {
    std::vector<BannerRecord> records;
    if (!IsSafeCacheFileName(UrlFileName(listUrl))) return records;
    const CString listPath = cacheFolder + L"\\" + CString(UrlFileName(listUrl));

    std::vector<BYTE> bytes;
    CStringA text;
    if (source.Download(listUrl, false, cancel, bytes)) text = BannerListText(bytes);
    // Checked before the list is stored, so a cancelled transfer neither overwrites the cached
    // copy nor falls back to it.
    if (Cancelled(cancel)) return records;
    if (!text.IsEmpty()) {
        ReplaceFileContent(listPath, text.GetString(), static_cast<UINT>(text.GetLength()));
    } else if (ReadWholeFile(listPath, kMaxListBytes, bytes) == WholeFileStatus::ok) {
        // The list was stored by its text length, without a terminator, so a zero is appended
        // before the bytes are read as a C string.
        bytes.push_back(0);
        text = CStringA(reinterpret_cast<const char*>(bytes.data()));  // the cached copy
    }
    if (text.IsEmpty()) return records;

    for (const BannerEntry& entry : ParseBannerList(text, languageCode)) {
        if (!IsSafeCacheFileName(UrlFileName(entry.imageUrl))) continue;  // would leave the cache folder
        BannerRecord record;
        record.imageUrl = entry.imageUrl;
        record.link = entry.link;
        record.localPath = cacheFolder + L"\\" + CString(UrlFileName(entry.imageUrl));
        record.present = IsFile(record.localPath);
        records.push_back(record);
    }
    for (BannerRecord& record : records) {
        if (record.present) continue;
        // Pictures stored before the cancel stay on disk, and the next fetch finds them through
        // IsFile.
        if (Cancelled(cancel)) return {};
        if (source.Download(record.imageUrl, true, cancel, bytes))
            record.present = ReplaceFileContent(record.localPath, bytes.data(), static_cast<UINT>(bytes.size())) != FALSE;
    }
    if (Cancelled(cancel)) return {};
    std::vector<BannerRecord> present;
    for (const BannerRecord& record : records)
        if (record.present) present.push_back(record);
    return present;
}

}  // namespace wizet
