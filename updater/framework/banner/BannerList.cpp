#include "framework/banner/BannerList.h"

namespace wizet {

namespace {

CStringA Trimmed(CStringA text) {
    text.Trim();
    return text;
}

// The text between the first open tag at or after start and its close tag, within
// [start, end); false when either tag is missing there.
bool ElementText(const CStringA& text, int start, int end, const char* open, const char* close, CStringA& out) {
    const int from = text.Find(open, start);
    if (from < 0 || from >= end) return false;
    const int contentStart = from + static_cast<int>(strlen(open));
    const int to = text.Find(close, contentStart);
    if (to < 0 || to > end) return false;
    out = text.Mid(contentStart, to - contentStart);
    return true;
}

bool HasLanguage(const CStringA& text, int start, int end, const char* code) {
    const int openLength = static_cast<int>(strlen("<lang>"));
    for (int at = text.Find("<lang>", start); at >= 0 && at < end; at = text.Find("<lang>", at + openLength)) {
        CStringA value;
        if (!ElementText(text, at, end, "<lang>", "</lang>", value)) return false;
        if (Trimmed(value).CompareNoCase(code) == 0) return true;
    }
    return false;
}

}  // namespace

const char* BannerLanguageCode(DWORD lang) {
    switch (lang) {
    case 100: return "ko";
    case 102: return "fr";
    case 103: return "jp";
    case 104: return "ch";
    case 105: return "de";
    case 108: return "tw";
    case 111: return "it";
    case 112: return "sp";
    default: return "en";
    }
}

std::vector<BannerEntry> ParseBannerList(const CStringA& text, const char* languageCode) {
    std::vector<BannerEntry> banners;
    const int listStart = text.Find("<BannerInfo>");
    if (listStart < 0) return banners;
    const int closeLength = static_cast<int>(strlen("</banner>"));
    for (int at = text.Find("<banner>", listStart); at >= 0; at = text.Find("<banner>", at)) {
        const int end = text.Find("</banner>", at);
        if (end < 0) break;
        BannerEntry entry;
        const bool complete = ElementText(text, at, end, "<img>", "</img>", entry.imageUrl) &&
                              ElementText(text, at, end, "<link>", "</link>", entry.link);
        entry.imageUrl = Trimmed(entry.imageUrl);
        entry.link = Trimmed(entry.link);
        if (complete && !entry.imageUrl.IsEmpty() && HasLanguage(text, at, end, languageCode))
            banners.push_back(entry);
        at = end + closeLength;
    }
    return banners;
}

CStringA BannerListFetchUrl(const CStringA& url) {
    const int dot = url.ReverseFind('.');
    return dot < 0 ? url : url.Left(dot) + "_1.xml";
}

CStringA UrlFileName(const CStringA& url) { return url.Mid(url.ReverseFind('/') + 1); }

bool IsSafeCacheFileName(const CStringA& name) {
    if (name.IsEmpty() || name == "." || name == "..") return false;
    return name.FindOneOf("\\/:*?\"<>|") < 0;
}

CString BannerCacheFolder(const CString& appDataFolder) {
    if (appDataFolder.IsEmpty()) return CString();
    CString folder = appDataFolder;
    while (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\') folder = folder.Left(folder.GetLength() - 1);
    CString path;
    path.Format(L"%s\\Ostrel\\%s\\Banner", folder.GetString(), L"Tapdeck");
    return path;
}

CStringA BannerListText(const std::vector<BYTE>& bytes) {
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    CStringA text(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(length));
    const char* endTag = "</BannerInfo>";
    const int end = text.Find(endTag);
    if (end >= 0) text = text.Left(end + static_cast<int>(strlen(endTag)));
    return text;
}

}  // namespace wizet
