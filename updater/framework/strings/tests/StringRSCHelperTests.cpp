/*
 * Checks the record parser on byte vectors built in memory, then the table class on real files in
 * a temporary folder. AddRecord builds the bytes for both; Parse turns the parser's result into
 * pairs that compare easily, and WriteFile puts bytes on disk for Load. The table tests that
 * expect empty answers rely on the test program having no string resources under those numbers.
 */
#include "framework/strings/StringRSCHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"

using namespace wizet;

namespace {

// One record: number, byte length (by default the text's with its terminator) and text.
void AddRecord(std::vector<BYTE>& bytes, int id, const std::wstring& text, long length = -1) {
    // Two bytes a unit plus the terminator: "Start" states 12.
    const DWORD textBytes = static_cast<DWORD>((text.size() + 1) * 2);
    const DWORD stated = length < 0 ? textBytes : static_cast<DWORD>(length);
    for (DWORD v : {static_cast<DWORD>(id), stated})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    // A record with a stated length gets no terminator, so after a stated 0 the next header
    // follows directly.
    if (length < 0) bytes.insert(bytes.end(), {0, 0});
}

void WriteFile(const CString& path, const std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The handle shares nothing, so Load could not open the file while it is still open.
    CloseHandle(file);
}

std::vector<std::pair<int, std::string>> Parse(const std::vector<BYTE>& bytes) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& r : ParseUpdaterStringRecords(bytes.data(), bytes.size()))
        out.emplace_back(r.id, r.text.GetString());
    return out;
}

TEST(UpdaterStringRecords, RecordsReadInOrderUntilTheFileOrAnEmptyRecordEnds) {
    std::vector<BYTE> plain;
    AddRecord(plain, 152, L"Start");
    AddRecord(plain, 153, L"Cancel");
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{152, "Start"}, {153, "Cancel"}}), Parse(plain));

    // The record after the empty one is well formed, so a count of 2 can only come from stopping
    // at length 0.
    std::vector<BYTE> stopped = plain;
    AddRecord(stopped, 154, L"", 0);  // byte length 0 ends the reading
    AddRecord(stopped, 155, L"Later");
    EXPECT_EQ(2u, Parse(stopped).size());

    std::vector<BYTE> cut = plain;
    AddRecord(cut, 156, L"Finishing");
    // Eight bytes are the terminator and "ing", which leaves six whole units.
    cut.resize(cut.size() - 8);  // the last record loses its end
    EXPECT_EQ((std::pair<int, std::string>{156, "Finish"}), Parse(cut).back());  // 12 of its 20 bytes

    std::vector<BYTE> headerOnly = plain;
    AddRecord(headerOnly, 157, L"Gone");
    headerOnly.resize(plain.size() + 8);  // number and length, no text
    EXPECT_EQ(2u, Parse(headerOnly).size());

    std::vector<BYTE> huge = plain;
    // The stated length exceeds kMaxTextBytes. Without that limit it would be clipped to the two
    // bytes present, and "x" would count as a third record.
    AddRecord(huge, 158, L"x", 0x7FFFFFF0);
    EXPECT_EQ(2u, Parse(huge).size());

    std::vector<BYTE> inner;
    // The explicit count of 5 carries the inner zero into the string; the literal alone would end
    // at "ab".
    AddRecord(inner, 159, std::wstring(L"ab\0cd", 5));  // a text ends at its first zero
    EXPECT_EQ("ab", Parse(inner).at(0).second);

    // Three bytes are fewer than the eight of a record's header.
    EXPECT_TRUE(Parse({1, 0, 0}).empty());
}

TEST(UpdaterStringRecords, TextsOutsideTheAnsiCodePageGetReplacementCharacters) {
    std::vector<BYTE> bytes;
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape.
    AddRecord(bytes, 1, L"A\x4E2D" L"B");  // a Chinese character in a Western code page
    const std::string text = Parse(bytes).at(0).second;
    // Three bytes for three units holds for a single-byte ANSI code page, where the replacement
    // takes one byte.
    ASSERT_EQ(3u, text.size());
    EXPECT_EQ('A', text[0]);
    EXPECT_EQ('B', text[2]);
    EXPECT_NE('\0', text[1]);
}

TEST(UpdaterStringTable, TheFirstRecordOfANumberWinsAndNullTextsAnswerEmpty) {
    CTempFolder folder;
    std::vector<BYTE> bytes;
    AddRecord(bytes, 152, L"Start");
    AddRecord(bytes, 152, L"Second start");
    AddRecord(bytes, 161, L"(NuLL)");
    AddRecord(bytes, 161, L"Update failed");
    AddRecord(bytes, 162, L"");
    WriteFile(folder / L"AUM_ENG.dat", bytes);

    CStringRSCHelper table(folder / L"AUM_ENG.dat");
    ASSERT_TRUE(table.Load());
    EXPECT_STREQ("Start", table.GetString(152));
    EXPECT_STREQ("", table.GetString(161));  // the first record decides
    EXPECT_STREQ("", table.GetString(162));
    EXPECT_STREQ("", table.GetString(999));

    WriteFile(folder / L"AUM_ENG.dat", {});
    ASSERT_TRUE(table.Load());  // a reload replaces the records
    EXPECT_STREQ("", table.GetString(152));
}

TEST(UpdaterStringTable, AMissingFileIsCreatedEmptyAndAnUnopenableOneFails) {
    CTempFolder folder;
    CStringRSCHelper missing(folder / L"AUM_FRA.dat");
    EXPECT_TRUE(missing.Load());
    EXPECT_TRUE(missing.GetRecords().empty());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"AUM_FRA.dat"));

    // The trailing backslash leaves no file name, so there is nothing to open or create.
    CStringRSCHelper folderItself(folder.Path() + L"\\");  // what an unknown LANGAU gives
    EXPECT_FALSE(folderItself.Load());
    // OPEN_ALWAYS creates a missing file but not a missing folder.
    CStringRSCHelper noFolder(folder / L"none\\AUM_ENG.dat");
    EXPECT_FALSE(noFolder.Load());
    CStringRSCHelper empty(L"");
    EXPECT_FALSE(empty.Load());
    EXPECT_STREQ("", empty.GetString(150));
}

}  // namespace
