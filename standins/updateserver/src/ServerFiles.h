// The served folder as the stand-in sees it: URL paths to files, file facts, and the
// date texts of HTTP and FTP.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace updserver {

struct FileFacts {
    bool exists = false;
    bool folder = false;
    uint64_t size = 0;
    FILETIME lastWrite = {};
};

// The file path of a URL path ("/a/b.zip" -> folder\a\b.zip). Query texts are cut
// off. False for paths that would leave the folder ("..", drive or stream names).
bool MapUrlPath(const std::wstring& folder, const std::string& urlPath, std::wstring& filePath);
FileFacts GetFacts(const std::wstring& path);
// Up to size bytes from offset; empty at the end or on an error.
std::string ReadPart(const std::wstring& path, uint64_t offset, size_t size);
// The names in a folder (no "." and "..").
std::vector<std::string> ListFolder(const std::wstring& path);

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(const FILETIME& time);
// "19941106084937" (UTC), the form of the FTP MDTM answer.
std::string FtpTime(const FILETIME& time);
// One line of a Unix "ls -l" listing, with its line end.
std::string ListLine(const std::string& name, const FileFacts& facts);

}  // namespace updserver
