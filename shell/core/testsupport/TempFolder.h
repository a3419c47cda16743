// A fresh folder under the temporary folder for one test, removed with its files
// when the test ends. Tests run in parallel, so every folder name is unique.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

class CTempFolder {
public:
    CTempFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static LONG counter = 0;
        for (;;) {
            m_path.Format(L"%spalmora_%lu_%lu_%ld", temp, GetCurrentProcessId(), GetTickCount(),
                          InterlockedIncrement(&counter));
            if (CreateDirectoryW(m_path, nullptr)) break;
        }
    }
    ~CTempFolder() { RemoveTree(m_path); }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const CString& Path() const { return m_path; }
    CString operator/(LPCWSTR name) const { return m_path + L"\\" + name; }

    // The names of the files and folders in the folder, in the order Windows lists them.
    std::vector<CString> List() const {
        std::vector<CString> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(m_path + L"\\*", &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            const CString name(data.cFileName);
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    static void WriteBytes(LPCWSTR path, const void* data, size_t size) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        if (size) WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
        CloseHandle(file);
    }

    static std::vector<BYTE> ReadBytes(LPCWSTR path) {
        std::vector<BYTE> bytes;
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return bytes;
        LARGE_INTEGER size;
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
            bytes.resize(static_cast<size_t>(size.QuadPart));
            DWORD read = 0;
            ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
            bytes.resize(read);
        }
        CloseHandle(file);
        return bytes;
    }

    // Removes a folder with everything below it.
    static void RemoveTree(const CString& folder) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(folder + L"\\*", &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const CString name(data.cFileName);
                if (name == L"." || name == L"..") continue;
                const CString path = folder + L"\\" + name;
                // Read-only files and folders go too.
                SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
                else DeleteFileW(path);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(folder);
    }

private:
    CString m_path;
};

// Where the test program lies: build data files are copied beside it.
inline CString TestProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder(path);
    return folder.Left(folder.ReverseFind(L'\\'));
}
