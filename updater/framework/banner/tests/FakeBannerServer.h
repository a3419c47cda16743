// A banner server for tests: answers addresses from a table and counts requests.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "framework/banner/BannerFetch.h"

// Nothing here is locked: set the answers before a fetch starts and read the counts after it has
// ended.
class FakeBannerServer : public wizet::IBannerSource {
public:
    bool Download(const CStringA& url, bool asFile, const volatile LONG* cancel, std::vector<BYTE>& bytes) override {
        // Counted before any outcome is decided, so cancelled and unanswered requests count too.
        ++requests[std::string(url)];
        if (asFile) ++fileRequests;
        bytes.clear();
        // Acts out a cancel that arrives in the middle of a request. The flag must not be null in
        // this mode; the next check sees it set and fails the download even when an answer exists.
        if (cancelDuringRequest) ::InterlockedExchange(const_cast<LONG*>(cancel), 1);
        if (cancel && *cancel) return false;
        auto it = answers.find(std::string(url));
        if (it == answers.end()) return false;  // 404
        bytes = it->second;
        // An address registered with an empty body counts as a failed download.
        return !bytes.empty();
    }
    void Answer(const std::string& url, const std::string& body) { answers[url] = {body.begin(), body.end()}; }
    void Answer(const std::string& url, const std::vector<BYTE>& body) { answers[url] = body; }

    std::map<std::string, std::vector<BYTE>> answers;
    std::map<std::string, int> requests;
    int fileRequests = 0;
    bool cancelDuringRequest = false;
};

// Gives an empty vector when the file cannot be opened.
inline std::vector<BYTE> FileBytes(const CString& path) {
    std::vector<BYTE> bytes;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // Cuts the buffer to what was really read, so a short read leaves no trailing zeros.
    bytes.resize(read);
    return bytes;
}

inline const char kListUrl[] = "http://up.example/Tapdeck/banner/bannerinfo_1.xml";
// By default the second banner has a link element with nothing in it.
inline std::string TwoBannerList(const char* secondLink = "") {
    return std::string("<BannerInfo>"
                       "<banner><lang>en</lang><img>http://up.example/img/one.png</img><link>http://one.example/</link></banner>"
                       "<banner><lang>en</lang><img>http://up.example/img/two.png</img><link>") +
           secondLink + "</link></banner></BannerInfo>";
}
