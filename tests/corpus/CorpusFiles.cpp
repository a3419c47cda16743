/*
 * Each file helper opens and closes its own handle within the call, and nothing is kept between
 * calls. A failed open shows only in the result: empty bytes, false, or a list with nothing added.
 */
#include "CorpusFiles.h"

#include <windows.h>

Bytes ReadFileBytes(const std::wstring& path, bool* exists) {
    Bytes bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (exists) *exists = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    // A failed read leaves read at 0, so the result is empty although *exists is true.
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const Bytes& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Catches a short write as well as a failed one; empty bytes pass as 0 == 0.
    return written == bytes.size();
}

void ListFilesBelow(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>* files) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // The prefix grows with the folder: from an empty prefix, b.txt in subfolder a is listed
        // as a\b.txt.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFilesBelow(folder + L"\\" + name, prefix + name + L"\\", files);
        else files->push_back(prefix + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::string Printable(const std::wstring& text) {
    std::string out;
    // A surrogate pair is two wchar_t and gives two '?'.
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}
