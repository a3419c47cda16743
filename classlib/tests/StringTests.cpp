/*
 * Pins down the string class's results for formatting, searching, editing, tokenizing, raw buffer
 * access and conversion between wide and 8-bit text, including positions past the end and empty
 * patterns.
 */
#include "classlib/String.h"

#include <gtest/gtest.h>

namespace {

TEST(CString, FormatFollowsMicrosoftRules) {
    CString s;
    s.Format(L"/device %.4d /hwnd:%d /name:%s", 7, 1234, L"wide");
    EXPECT_STREQ(L"/device 0007 /hwnd:1234 /name:wide", s);
    // In a wide format %S takes an 8-bit string, the opposite width to %s.
    s.AppendFormat(L" %S", "narrow");
    EXPECT_STREQ(L"/device 0007 /hwnd:1234 /name:wide narrow", s);
    CStringA a;
    a.Format("%s-%04X", "id", 0x1a2);
    EXPECT_STREQ("id-01A2", a);
    CString big;
    big.Format(L"%s", std::wstring(5000, L'x').c_str());
    EXPECT_EQ(5000, big.GetLength());
}

TEST(CString, ExtractionAndSearch) {
    const CString s(L"Tapdeck Manager.exe");
    EXPECT_STREQ(L"Tapdeck", s.Left(7));
    EXPECT_STREQ(L"exe", s.Right(3));
    EXPECT_STREQ(L"Manager", s.Mid(8, 7));
    // A start or count past the end is cut to the string, and a search from there finds nothing.
    EXPECT_STREQ(L"", s.Mid(100));
    EXPECT_STREQ(s, s.Right(100));
    EXPECT_EQ(7, s.Find(L' '));
    EXPECT_EQ(8, s.Find(L"Man"));
    EXPECT_EQ(-1, s.Find(L"man"));
    EXPECT_EQ(-1, s.Find(L'a', 100));
    EXPECT_EQ(15, s.ReverseFind(L'.'));
    EXPECT_EQ(7, s.FindOneOf(L" ."));
}

TEST(CString, ChangingOperations) {
    CString s(L"  a.b.c  ");
    EXPECT_EQ(2, s.Replace(L'.', L'/'));
    EXPECT_STREQ(L"  a/b/c  ", s);
    s.Trim();
    EXPECT_STREQ(L"a/b/c", s);
    // Inserted text is not searched again, or replacing a slash by two would never end.
    EXPECT_EQ(2, s.Replace(L"/", L"//"));
    EXPECT_STREQ(L"a//b//c", s);
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    s.MakeUpper();
    EXPECT_STREQ(L"A//B//C", s);
    EXPECT_EQ(0, s.CompareNoCase(L"a//b//c"));
    EXPECT_NE(0, s.Compare(L"a//b//c"));
    // Two characters go from index 1, turning "a//b//c" into "ab//c".
    s.MakeLower().Delete(1, 2);
    EXPECT_STREQ(L"ab//c", s);
    s.Insert(0, L'>');
    EXPECT_STREQ(L">ab//c", s);
    CString t(L"xxhixx");
    EXPECT_STREQ(L"hi", t.Trim(L'x'));
}

TEST(CString, TokenizeSkipsEmptyTokensAndEndsWithMinusOne) {
    const CString s(L";a;;bc;");
    int pos = 0;
    // Leading and doubled separators yield no empty tokens. An empty result with pos at -1 marks
    // the end.
    EXPECT_STREQ(L"a", s.Tokenize(L";", pos));
    EXPECT_STREQ(L"bc", s.Tokenize(L";", pos));
    EXPECT_STREQ(L"", s.Tokenize(L";", pos));
    EXPECT_EQ(-1, pos);
}

TEST(CString, BufferAccess) {
    CString s;
    wchar_t* buffer = s.GetBuffer(MAX_PATH);
    // GetBuffer's count leaves out the terminator, hence the extra one here.
    ASSERT_NE(0u, GetWindowsDirectoryW(buffer, MAX_PATH + 1));
    s.ReleaseBuffer();
    EXPECT_EQ(static_cast<int>(wcslen(s)), s.GetLength());
    EXPECT_GT(s.GetLength(), 2);
    s.GetBuffer(10);
    // An explicit length sets the size without looking for a terminator.
    s.ReleaseBuffer(2);
    EXPECT_EQ(2, s.GetLength());
}

TEST(CString, WideAndEightBitConvert) {
    const CStringA a("Tapdeck");
    const CString w(a);
    EXPECT_STREQ(L"Tapdeck", w);
    EXPECT_STREQ("Tapdeck", CStringA(w));
    EXPECT_STREQ(L"abc", CString("abc"));
}

}  // namespace
