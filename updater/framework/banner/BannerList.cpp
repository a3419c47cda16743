#include "framework/banner/BannerList.h"

#include <cctype>
#include <cstring>

namespace wizet {

namespace {

CStringA Trimmed(CStringA text) {
    text.Trim();
    return text;
}

// The text between the first open tag at or after start and its close tag, in one
// banner's text; false when either tag is missing.
bool ElementText(const CStringA& element, int start, const char* open, const char* close, CStringA& out) {
    const int from = element.Find(open, start);
    if (from < 0) return false;
    const int contentStart = from + static_cast<int>(strlen(open));
    const int to = element.Find(close, contentStart);
    if (to < 0) return false;
    out = element.Mid(contentStart, to - contentStart);
    return true;
}

bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Whether a language element of a banner names the code, its value trimmed: the text
// from each open tag to the first close tag after it, so an open tag inside another's
// value starts a value of its own. The open tags before one close tag share it and its
// trimmed end, found once: a banner full of open tags costs no more than its length.
bool HasLanguage(const CStringA& banner, const char* code) {
    const int openLength = static_cast<int>(strlen("<lang>"));
    const int codeLength = static_cast<int>(strlen(code));
    const char* chars = banner.GetString();
    int close = -1, valueEnd = -1;
    for (int at = banner.Find("<lang>"); at >= 0; at = banner.Find("<lang>", at + openLength)) {
        int from = at + openLength;
        if (close < from) {
            close = banner.Find("</lang>", from);
            if (close < 0) return false;
            for (valueEnd = close; valueEnd > from && IsSpace(chars[valueEnd - 1]);) --valueEnd;
        }
        while (from < valueEnd && IsSpace(chars[from])) ++from;
        if (valueEnd - from == codeLength && _strnicmp(chars + from, code, static_cast<size_t>(codeLength)) == 0)
            return true;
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
        // Each banner's elements are looked for in its own text only: a search through
        // the rest of a list (from the update server) for every banner would take a
        // list of many banners a time that grows with its square.
        const CStringA banner = text.Mid(at, end - at);
        BannerEntry entry;
        const bool complete = ElementText(banner, 0, "<img>", "</img>", entry.imageUrl) &&
                              ElementText(banner, 0, "<link>", "</link>", entry.link);
        entry.imageUrl = Trimmed(entry.imageUrl);
        entry.link = Trimmed(entry.link);
        if (complete && !entry.imageUrl.IsEmpty() && HasLanguage(banner, languageCode)) banners.push_back(entry);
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
