// A file a test writes where the product looks for it (the system folder, the
// user's application data): whatever was there, and the folders that were, are put
// back when the test ends.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TempFolder.h"

class ScopedFileContent {
public:
    explicit ScopedFileContent(std::wstring path) : m_path(std::move(path)) {
        for (size_t slash = m_path.find(L'\\', 3); slash != std::wstring::npos; slash = m_path.find(L'\\', slash + 1)) {
            const std::wstring folder = m_path.substr(0, slash);
            if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) m_newFolders.push_back(folder);
        }
        m_existed = GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (m_existed) m_old = CTempFolder::ReadBytes(m_path.c_str());
        DeleteFileW(m_path.c_str());
    }
    ~ScopedFileContent() {
        DeleteFileW(m_path.c_str());
        if (m_existed) CTempFolder::WriteBytes(m_path.c_str(), m_old.data(), m_old.size());
        for (auto it = m_newFolders.rbegin(); it != m_newFolders.rend(); ++it) RemoveDirectoryW(it->c_str());
    }
    ScopedFileContent(const ScopedFileContent&) = delete;
    ScopedFileContent& operator=(const ScopedFileContent&) = delete;

    void Write(const std::vector<BYTE>& bytes) const {
        for (const std::wstring& folder : m_newFolders) CreateDirectoryW(folder.c_str(), nullptr);
        CTempFolder::WriteBytes(m_path.c_str(), bytes.data(), bytes.size());
    }
    bool Exists() const { return GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::vector<BYTE> Read() const { return CTempFolder::ReadBytes(m_path.c_str()); }

private:
    std::wstring m_path;
    bool m_existed = false;
    std::vector<BYTE> m_old;
    std::vector<std::wstring> m_newFolders;
};
