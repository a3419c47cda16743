// The banner list of the updaters' advertising strip and the rules around it: which
// language the installation shows, which address the list is fetched from and
// where its files are cached. The list is ANSI text whose tags are found by plain,
// case-sensitive search (no XML parser).
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

namespace wizet {

struct BannerEntry {
    CStringA imageUrl;
    CStringA link;  // may be empty
};

// The banner language code for the installation's "LANG": 100 "ko", 101 "en",
// 102 "fr", 103 "jp", 104 "ch", 105 "de", 108 "tw", 111 "it", 112 "sp"; "en"
// for any other value.
const char* BannerLanguageCode(DWORD lang);

// The banners of the list for the language, in order. The list starts at the first
// "<BannerInfo>"; each "<banner>"..."</banner>" is one banner (a missing end tag
// ends the list). A banner is kept when one of its "<lang>" elements holds the code
// (blanks removed, any case) and it has an "<img>" with a non-empty address and a
// "<link>" element (which may be empty).
std::vector<BannerEntry> ParseBannerList(const CStringA& text, const char* languageCode);

// The address the list is fetched from: everything from the last "." on becomes
// "_1.xml" (".../bannerinfo.xml" -> ".../bannerinfo_1.xml").
CStringA BannerListFetchUrl(const CStringA& url);
// The part of an address after its last "/".
CStringA UrlFileName(const CStringA& url);
// Whether a name taken from an address may name a file in the cache folder: not
// empty, no folder separators, drive colons or wildcards, not "." or "..". A name
// from the server that would reach outside the folder is refused.
bool IsSafeCacheFileName(const CStringA& name);
// "<application data>\Ostrel\Tapdeck\Banner"; empty for an empty folder.
CString BannerCacheFolder(const CString& appDataFolder);
// The list text from the bytes: up to the first zero byte, cut after the first
// "</BannerInfo>".
CStringA BannerListText(const std::vector<BYTE>& bytes);

}  // namespace wizet
