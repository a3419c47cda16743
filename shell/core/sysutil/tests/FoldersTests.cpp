/*
 * Checks the path helpers on plain strings and on real folders. FoldersAlongPath is judged by its
 * returned list alone, while CreateDirectories and GetPathKind are used together, the second
 * confirming what the first put on disk. The tests that write to disk each use a CTempFolder of
 * their own, so none depends on what another left there. The special folders are compared with
 * what the shell reports for the same CSIDL.
 */
#include "sysutil/Folders.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <vector>

#include "TempFolder.h"

namespace {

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
        // The loop below indexes both lists by the returned count, so a difference in length must
        // end the test here.
        ASSERT_EQ(c.folders.size(), folders.size());
        for (size_t i = 0; i < folders.size(); ++i) EXPECT_STREQ(c.folders[i], folders[i]);
    }
}

TEST(Folders, CreateDirectoriesMakesEveryLevel) {
    CTempFolder temp;
    const CString deep = temp / L"a\\b\\c";
    CreateDirectories(deep);
    EXPECT_EQ(kPathFolder, GetPathKind(deep));
    // Existing levels are no failure, and a trailing backslash is accepted.
    CreateDirectories(temp / L"a\\b\\d\\");
    EXPECT_EQ(kPathFolder, GetPathKind(temp / L"a\\b\\d"));
    // The second call shares a and a\b with the first, and must leave the earlier a\b\c in place.
    EXPECT_EQ(kPathFolder, GetPathKind(deep));
}

TEST(Folders, PathKinds) {
    CTempFolder temp;
    CreateDirectoryW(temp / L"onlydirs", nullptr);
    CreateDirectoryW(temp / L"onlydirs\\x1", nullptr);
    CreateDirectoryW(temp / L"onlydirs\\x2", nullptr);
    CreateDirectoryW(temp / L"mixed", nullptr);
    CreateDirectoryW(temp / L"mixed\\xdir", nullptr);
    // The pattern x* matches both xdir and this file, and the table expects kPathFile: one
    // matching file outweighs a folder. In onlydirs the pattern x? finds just x1 and x2, so
    // kPathFolder is expected.
    CTempFolder::WriteBytes(temp / L"mixed\\xfile.txt", "", 0);
    CTempFolder::WriteBytes(temp / L"note.txt", "", 0);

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
    // The table stores CString, which cannot carry a null pointer, so null is passed directly.
    EXPECT_EQ(kPathNone, GetPathKind(nullptr));
}

TEST(Folders, SpecialFoldersEndWithABackslashAndExist) {
    struct Case {
        CString (*get)();
        int csidl;
    } cases[] = {{&GetAppDataFolder, CSIDL_APPDATA},
                   {&GetMyDocumentsPath, CSIDL_PERSONAL},
                   {&GetCommonAppDataPath, CSIDL_COMMON_APPDATA}};
    for (const Case& c : cases) {
        wchar_t expected[MAX_PATH] = {};
        // S_FALSE also counts as success but means that the folder does not exist, which would
        // defeat the kind check below; hence the exact S_OK.
        ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, expected));
        const CString folder = c.get();
        EXPECT_STREQ(CString(expected) + L"\\", folder);
        EXPECT_EQ(kPathFolder, GetPathKind(folder));
    }
}

}  // namespace
