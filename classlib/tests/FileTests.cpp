/*
 * Writes a temporary file, reads part of it back through a second CFile, and checks that failed
 * opens and closed files give plain failure values.
 */
#include "classlib/File.h"

#include <gtest/gtest.h>

namespace {

CString TempPath(LPCWSTR name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return CString(dir) + name;
}

TEST(CFile, WriteReadSeekAndLength) {
    const CString path = TempPath(L"classlib_file_test.bin");
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        EXPECT_TRUE(f.Write("hello world", 11));
        EXPECT_EQ(11, f.GetLength());
    }
    CFile f(path, CFile::modeRead | CFile::shareDenyNone);
    ASSERT_TRUE(f.IsOpen());
    char buf[16] = {};
    EXPECT_EQ(6, f.Seek(6, CFile::begin));
    // Only 5 of the 11 bytes remain after offset 6, so the read comes back short; the zeroed
    // buffer supplies the terminator that the string comparison needs.
    EXPECT_EQ(5u, f.Read(buf, sizeof(buf)));
    EXPECT_STREQ("world", buf);
    EXPECT_EQ(0u, f.Read(buf, sizeof(buf)));
    f.Close();
    EXPECT_EQ(-1, f.GetLength());
    DeleteFileW(path);
}

TEST(CFile, OpenFailsCleanly) {
    CFile f;
    EXPECT_FALSE(f.Open(TempPath(L"no\\such\\folder\\x"), CFile::modeRead));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Open(nullptr, CFile::modeRead));
    EXPECT_EQ(0u, f.Read(nullptr, 4));
}

}  // namespace
