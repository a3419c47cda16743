/*
 * Turns request paths into file paths below a served folder, looks up and reads what lies there,
 * and formats times and listing lines for HTTP and FTP. Names are UTF-8 outside and UTF-16 at the
 * Win32 calls, with Widen and Narrow converting between them. MapUrlPath comes first for a
 * requested path; its result can go to GetFacts, ReadPart or ListFolder, and the facts then feed
 * HttpDate, FtpTime or ListLine. The functions keep no state between calls, and failed lookups and
 * reads come back as default facts or empty results.
 */
#include "ServerFiles.h"

#include <cstdio>

namespace updserver {

namespace {

// Converts in two calls, the first measuring and the second filling. The explicit length keeps a
// terminator out of the count, and empty text returns early because the API rejects a length of
// zero.
std::wstring Widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], n, nullptr, nullptr);
    return narrow;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool MapUrlPath(const std::wstring& folder, const std::string& urlPath, std::wstring& filePath) {
    // Without a '?' find gives npos, and substr then keeps the whole path.
    const std::string path = urlPath.substr(0, urlPath.find('?'));
    filePath = folder;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        // Skipping empty parts absorbs leading, doubled and trailing slashes, so "/a//b/" gives
        // folder\a\b and "/" gives the folder itself.
        if (part.empty() || part == ".") continue;
        // On false, filePath may already hold earlier parts, so it is meaningful only after true.
        if (part == ".." || part.find_first_of("\\:") != std::string::npos) return false;
        filePath += L"\\" + Widen(part);
    }
    return true;
}

FileFacts GetFacts(const std::wstring& path) {
    FileFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return facts;
    facts.exists = true;
    facts.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The cast must come before the shift, since DWORD has just 32 bits. High 1 and low 0 give
    // 4294967296.
    facts.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    facts.lastWrite = data.ftLastWriteTime;
    return facts;
}

std::string ReadPart(const std::wstring& path, uint64_t offset, size_t size) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) {
        // The buffer starts at the requested size and is cut to the count really read. An offset
        // past the end still seeks, then reads 0 bytes.
        bytes.resize(size);
        DWORD read = 0;
        if (!ReadFile(file, &bytes[0], static_cast<DWORD>(size), &read, nullptr)) read = 0;
        bytes.resize(read);
    }
    CloseHandle(file);
    return bytes;
}

std::vector<std::string> ListFolder(const std::wstring& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(Narrow(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

std::string HttpDate(const FILETIME& time) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    SYSTEMTIME t;
    FileTimeToSystemTime(&time, &t);
    char text[64];
    // FILETIME is UTC, so GMT needs no conversion. wMonth counts from 1: January gives (1 + 11) %
    // 12 = 0, December 23 % 12 = 11.
    snprintf(text, sizeof(text), "%s, %02u %s %04u %02u:%02u:%02u GMT", kDays[t.wDayOfWeek % 7], t.wDay,
             kMonths[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond);
    return text;
}

std::string FtpTime(const FILETIME& time) {
    SYSTEMTIME t;
    FileTimeToSystemTime(&time, &t);
    char text[32];
    snprintf(text, sizeof(text), "%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    return text;
}

std::string ListLine(const std::string& name, const FileFacts& facts) {
    SYSTEMTIME t;
    FileTimeToSystemTime(&facts.lastWrite, &t);
    char line[512];
    snprintf(line, sizeof(line), "%s    1 ftp      ftp      %12llu %s %2u %02u:%02u %s\r\n",
             facts.folder ? "drwxr-xr-x" : "-rw-r--r--", static_cast<unsigned long long>(facts.size),
             kMonths[(t.wMonth + 11) % 12], t.wDay, t.wHour, t.wMinute, name.c_str());
    return line;
}

}  // namespace updserver
