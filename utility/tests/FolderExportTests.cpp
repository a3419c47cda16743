// The folder exports with the user's shell folders sent to temporary folders, so the
// real documents folder is never touched.
#include <shlobj.h>

#include <gtest/gtest.h>

#include "RegistryRedirect.h"
#include "TempFolder.h"
#include "sysutil/Folders.h"
#include "utility/JW_COM.h"

namespace {

constexpr LPCWSTR kUserShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Asks the shell itself for the expected path, without a trailing backslash, as the exports give
// it. The text is empty when the shell has no answer.
CString ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return CString(path).TrimRight(L'\\');
}

class FolderExports : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_registry.IsActive());
        // Both folders are made before the shell is asked, because SHGetFolderPathW without its
        // create flag gives no path for a folder that does not exist.
        CreateDirectoryW(AppData(), nullptr);
        CreateDirectoryW(Documents(), nullptr);
        // Registered with a trailing backslash, which the exports leave out.
        CRegistryRedirect::SetText(HKEY_CURRENT_USER, kUserShellFolders, L"AppData", AppData() + L"\\");
        CRegistryRedirect::SetText(HKEY_CURRENT_USER, kUserShellFolders, L"Personal", Documents());
        // Proves that the shell follows the redirected values. If it did not, the test would stop
        // here, before an export could create folders in the real documents.
        ASSERT_STREQ(Documents(), ShellFolder(CSIDL_PERSONAL));
    }

    CString AppData() const { return m_folder / L"AppData"; }
    CString Documents() const { return m_folder / L"Documents"; }
    int KindInDocuments(LPCWSTR name) const { return GetPathKind(Documents() + L"\\" + name); }

    // Members are destroyed in reverse order, so the registry roots are restored before the
    // temporary folder object goes.
    CTempFolder m_folder;
    CRegistryRedirect m_registry;
};

TEST_F(FolderExports, AppDataPathCreatesTheMediaFolders) {
    char out[JW_PATH_BUFFER_SIZE] = {};
    EXPECT_EQ(1, GetAppDataPath(out, 0));
    EXPECT_STREQ(CStringA(AppData()), out);
    EXPECT_EQ(kPathFolder, KindInDocuments(L"My Music"));
    EXPECT_EQ(kPathFolder, KindInDocuments(L"My Videos"));

    // All users' folder, and the media folders still go to the user's documents.
    RemoveDirectoryW(Documents() + L"\\My Music");
    EXPECT_EQ(1, GetAppDataPath(out, 1));
    EXPECT_STREQ(CStringA(ShellFolder(CSIDL_COMMON_APPDATA)), out);
    EXPECT_NE('\\', out[strlen(out) - 1]);
    EXPECT_EQ(kPathFolder, KindInDocuments(L"My Music"));
}

TEST_F(FolderExports, FileNamedLikeAMediaFolderStays) {
    const char content[] = "not a folder";
    CTempFolder::WriteBytes(Documents() + L"\\My Music", content, sizeof(content));
    char out[JW_PATH_BUFFER_SIZE] = {};
    // The name already taken by a file does not fail the export: it still returns 1 and makes the
    // other folder. The file keeps its 13 bytes, 12 characters and the terminator.
    EXPECT_EQ(1, GetAppDataPath(out, 0));
    EXPECT_EQ(kPathFile, KindInDocuments(L"My Music"));
    EXPECT_EQ(sizeof(content), CTempFolder::ReadBytes(Documents() + L"\\My Music").size());
    EXPECT_EQ(kPathFolder, KindInDocuments(L"My Videos"));
}

TEST_F(FolderExports, DocumentFolders) {
    char out[JW_PATH_BUFFER_SIZE] = {};
    EXPECT_EQ(1, GetMyDocumentPath(out, 0));
    EXPECT_STREQ(CStringA(Documents()), out);
    EXPECT_EQ(1, GetMyDocumentPath(out, 1));
    EXPECT_STREQ(CStringA(ShellFolder(CSIDL_COMMON_DOCUMENTS)), out);
    // ShellFolder gives an empty text on failure, so the comparison above could hold for two empty
    // texts; this rules that out.
    EXPECT_NE('\0', out[0]);
    // The documents export creates nothing.
    EXPECT_EQ(kPathNone, KindInDocuments(L"My Music"));
    // Without a buffer the export reports 0 instead of writing.
    EXPECT_EQ(0, GetMyDocumentPath(nullptr, 0));
}

}  // namespace
