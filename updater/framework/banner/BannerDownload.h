// One HTTP GET of the banner strip's own (no proxy, no transfer classes): the list
// as a page, each picture as a file.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

namespace wizet {

enum class BannerRequestKind { page, file };

// A list or picture larger than this is no banner: it is refused, whatever length the
// server announces, before anything of that size is allocated.
constexpr DWORD kMaxBannerBytes = 4 * 1024 * 1024;

// Fetches the address and returns whether status 200 came with the body in bytes
// (a body of 0 bytes counts as nothing received). The cancel flag is read after every
// step and every read; once set the download fails. Any failure leaves bytes empty,
// also a body longer than kMaxBannerBytes.
bool DownloadBannerUrl(const CStringA& url, BannerRequestKind kind, const volatile LONG* cancel,
                       std::vector<BYTE>& bytes);

}  // namespace wizet
