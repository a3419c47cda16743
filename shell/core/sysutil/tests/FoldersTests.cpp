#include "sysutil/Folders.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <vector>

namespace {

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_path.Format(L"%lspalmora-folders-%lu-%lu", temp, GetCurrentProcessId(), GetTickCount());
        CreateDirectoryW(m_path, nullptr);
    }
    ~TempFolder() { RemoveTree(m_path); }
    const CString& Path() const { return m_path; }
    CString operator/(const wchar_t* name) const { return m_path + L"\\" + name; }
    void AddFile(const wchar_t* name) const {
        HANDLE file = CreateFileW(*this / name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    }

private:
    static void RemoveTree(const CString& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(folder + L"\\*", &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const CString name(found.cFileName);
                if (name == L"." || name == L"..") continue;
                const CString child = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
                else DeleteFileW(child);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder);
    }
    CString m_path;
};

TEST(Folders, FoldersAlongPath) {
    struct Case {
        const wchar_t* path;
        std::vector<const wchar_t*> folders;
    } cases[] = {
        {L"C:\\a\\b\\c", {L"C:", L"C:\\a", L"C:\\a\\b", L"C:\\a\\b\\c"}},
        {L"C:\\a\\", {L"C:", L"C:\\a", L"C:\\a\\"}},
        {L"name", {L"name"}},
        // A leading backslash: only the whole path.
        {L"\\a\\b", {L"\\a\\b"}},
        {L"\\\\server\\share\\dir", {L"\\\\server\\share\\dir"}},
        {L"rel\\dir", {L"rel", L"rel\\dir"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.path).GetString());
        const std::vector<CString> folders = FoldersAlongPath(c.path);
        ASSERT_EQ(c.folders.size(), folders.size());
        for (size_t i = 0; i < folders.size(); ++i) EXPECT_STREQ(c.folders[i], folders[i]);
    }
}

TEST(Folders, CreateDirectoriesMakesEveryLevel) {
    TempFolder temp;
    const CString deep = temp / L"a\\b\\c";
    CreateDirectories(deep);
    EXPECT_EQ(kPathFolder, GetPathKind(deep));
    // Existing levels are no failure, and a trailing backslash is accepted.
    CreateDirectories(temp / L"a\\b\\d\\");
    EXPECT_EQ(kPathFolder, GetPathKind(temp / L"a\\b\\d"));
    EXPECT_EQ(kPathFolder, GetPathKind(deep));
}

TEST(Folders, PathKinds) {
    TempFolder temp;
    CreateDirectoryW(temp / L"onlydirs", nullptr);
    CreateDirectoryW(temp / L"onlydirs\\x1", nullptr);
    CreateDirectoryW(temp / L"onlydirs\\x2", nullptr);
    CreateDirectoryW(temp / L"mixed", nullptr);
    CreateDirectoryW(temp / L"mixed\\xdir", nullptr);
    temp.AddFile(L"mixed\\xfile.txt");
    temp.AddFile(L"note.txt");

    struct Case {
        CString path;
        int kind;
    } cases[] = {
        {temp.Path(), kPathFolder},
        {temp.Path() + L"\\", kPathFolder},
        {temp / L"note.txt", kPathFile},
        {temp / L"*.txt", kPathFile},
        {temp / L"mixed\\x*", kPathFile},
        {temp / L"onlydirs\\x?", kPathFolder},
        {temp / L"missing", kPathNone},
        {temp / L"*.none", kPathNone},
        {L"C:\\", kPathFolder},
        {L"", kPathNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.path).GetString());
        EXPECT_EQ(c.kind, GetPathKind(c.path));
    }
    EXPECT_EQ(kPathNone, GetPathKind(nullptr));
}

TEST(Folders, SpecialFoldersEndWithABackslashAndExist) {
    struct Case {
        CString (*get)();
        int csidl;
    } cases[] = {{&GetAppDataFolder, CSIDL_APPDATA}, {&GetMyDocumentsPath, CSIDL_PERSONAL}};
    for (const Case& c : cases) {
        wchar_t expected[MAX_PATH] = {};
        ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, expected));
        const CString folder = c.get();
        EXPECT_STREQ(CString(expected) + L"\\", folder);
        EXPECT_EQ(kPathFolder, GetPathKind(folder));
    }
}

}  // namespace
