/*
 * Builds language files in memory with Record and the joining operator+, loads them and compares
 * the outcome. The parsing and lookup tests use LoadFromBytes and need no disk; only the test of
 * unreadable files writes real files and calls Load. Describe reads the records themselves, while
 * the lookup tests go through GetText and GetString, which hide a "(null)" text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "language/StringRSCTable.h"

namespace {

// One language-file record; length overrides the byte length field.
std::vector<BYTE> Record(UINT id, const std::wstring& text, long long length = -1) {
    std::vector<BYTE> bytes;
    // Two bytes for each UTF-16 unit, so "one" gives 6; a given length replaces the number only,
    // not the bytes that follow.
    const UINT n = length < 0 ? static_cast<UINT>(text.size() * 2) : static_cast<UINT>(length);
    // The id goes first, then the length, each with its low byte first: 1000 is written as E8 03
    // 00 00.
    for (UINT value : {id, n})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
    bytes.insert(bytes.end(), p, p + text.size() * 2);
    return bytes;
}

std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::wstring Describe(const CStringRSCTable& table) {
    std::wstring out;
    for (POSITION pos = table.GetRecords().GetHeadPosition(); pos;) {
        const CStringRSC& record = table.GetRecords().GetNext(pos);
        // Reads m_pszText directly, so an empty text still shows up, as in "5=;".
        out += std::to_wstring(record.m_nId) + L"=" + record.m_pszText + L";";
    }
    return out;
}

TEST(StringRSCTable, RecordsReadFromBytes) {
    // Built by count, since appending the literal L"\0" would add nothing: it reads as an empty
    // string.
    const std::wstring nul(1, L'\0');
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        std::wstring records;
    } cases[] = {
        {"records in file order, each cut at its NUL",
         Record(1, L"Tapdeck" + nul) + Record(23, L"Back" + nul) + Record(7, L"a" + nul + L"b"), L"1=Tapdeck;23=Back;7=a;"},
        {"a file of 4 bytes or less has no record", {1, 0, 0, 0}, L""},
        {"nor has a lone header", Record(5, L""), L""},
        {"an empty text before the end is a record", Record(5, L"") + Record(6, L"x"), L"5=;6=x;"},
        {"a length field in the last four bytes ends the list", Record(1, L"one") + Record(2, L""),
         L"1=one;"},
        {"an id without length ends the list", Record(1, L"one") + std::vector<BYTE>{2, 0, 0, 0}, L"1=one;"},
        {"a length past the end keeps the characters there", Record(1, L"one") + Record(2, L"partial", 1000),
         L"1=one;2=partial;"},
        {"and only whole characters", Record(2, L"ab", 100) + std::vector<BYTE>{'c'}, L"2=ab;"},
        {"a length that would wrap 32 bits cannot loop", Record(3, L"abc", 0xFFFFFFFFLL) + Record(4, L"next"),
         std::wstring(L"3=abc") + wchar_t(4) + L";"},
        {"a length that wraps to the start is just long", Record(9, L"xy", 0xFFFFFFF8LL), L"9=xy;"},
        {"an odd length is followed as written", Record(1, L"a", 3) + std::vector<BYTE>{'x'} + Record(2, L"c"),
         L"1=a;2=c;"},
    };
    // In the wrap case the claimed length is cut to the 22 bytes present, so the text runs into
    // the next record: its id 4 reads as one character, and the zero upper half of the id ends the
    // text. A length of 0xFFFFFFF8 plus the 8 header bytes would be 0 in 32 bits and restart at
    // the first record. In the odd case the second record begins at byte 11, after 8 header bytes
    // and 3 text bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStringRSCTable table;
        table.LoadFromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.records, Describe(table));
    }
}

TEST(StringRSCTable, LookUpTakesTheFirstRecordOfAnId) {
    // For id 10 the empty first record wins over "later", and "(null) text" is kept because only
    // the whole text counts as missing.
    const std::vector<BYTE> bytes = Record(7, L"first") + Record(7, L"second and longer") + Record(8, L"(null)") +
                                    Record(9, L"(NuLL)") + Record(10, L"") + Record(10, L"later") +
                                    Record(11, L"(null) text") + Record(0xFFFFFFFF, L"max");
    CStringRSCTable table;
    table.LoadFromBytes(bytes.data(), bytes.size());
    const struct { int id; const wchar_t* text; } cases[] = {
        {7, L"first"}, {8, L""}, {9, L""}, {10, L""}, {11, L"(null) text"}, {-1, L"max"}, {12, L""}, {0, L""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.text, table.GetString(c.id)) << c.id;
        EXPECT_STREQ(c.text, table.GetText(c.id)) << c.id;
    }
}

TEST(StringRSCTable, TextsStayValidAcrossReloads) {
    CStringRSCTable table;
    const std::vector<BYTE> english = Record(23, L"Back") + Record(21, L"Language");
    const std::vector<BYTE> german = Record(23, L"Zur\u00fcck") + Record(21, L"Sprache");
    table.LoadFromBytes(english.data(), english.size());
    LPCWSTR back = table.GetText(23);
    LPCWSTR language = table.GetText(21);
    table.LoadFromBytes(german.data(), german.size());
    table.RemoveAll();
    table.LoadFromBytes(german.data(), german.size());
    EXPECT_STREQ(L"Back", back);
    EXPECT_STREQ(L"Language", language);
    EXPECT_STREQ(L"Zur\u00fcck", table.GetText(23));
    table.LoadFromBytes(english.data(), english.size());
    // Compares addresses, not characters: the last load finds the stored "Back" and returns the
    // same pointer.
    EXPECT_EQ(back, table.GetText(23)) << "one text is stored once";
}

TEST(StringRSCTable, FilesThatCannotBeReadLeaveTheTableEmpty) {
    CTempFolder folder;
    const std::vector<BYTE> good = Record(1, L"one");
    const std::vector<BYTE> empty;
    // One byte over kMaxFileBytes, so the limit is tested close to its edge.
    const std::vector<BYTE> oversized(CStringRSCTable::kMaxFileBytes + 1, 0);
    const struct {
        const char* what;
        const std::vector<BYTE>* bytes;  // null: no file
        BOOL result;
        CStringRSCTable::LoadStatus status;
        INT_PTR count;
    } cases[] = {
        {"missing", nullptr, FALSE, CStringRSCTable::loadNoFile, 0},
        {"empty", &empty, FALSE, CStringRSCTable::loadEmptyFile, 0},
        {"oversized", &oversized, FALSE, CStringRSCTable::loadTooLarge, 0},
        {"valid", &good, TRUE, CStringRSCTable::loadOk, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's label doubles as its file name, so the missing case names a file that was
        // never written.
        const CString path = folder / CString(c.what);
        if (c.bytes) CTempFolder::WriteBytes(path, c.bytes->data(), c.bytes->size());
        CStringRSCTable table;
        table.LoadFromBytes(good.data(), good.size());  // a load replaces what was there
        table.SetFileName(path);
        EXPECT_EQ(c.result, table.Load());
        EXPECT_EQ(c.status, table.GetLoadStatus());
        EXPECT_EQ(c.count, table.GetCount());
    }
}

TEST(StringRSCTable, OneProcessWideTable) {
    EXPECT_EQ(nullptr, CStringRSCTable::Instance(1));
    EXPECT_EQ(nullptr, CStringRSCTable::Instance(-1));
    CStringRSCTable* table = CStringRSCTable::Instance(0);
    ASSERT_NE(nullptr, table);
    // The default argument is 0, so both calls give the same object.
    EXPECT_EQ(table, CStringRSCTable::Instance());
}

}  // namespace
