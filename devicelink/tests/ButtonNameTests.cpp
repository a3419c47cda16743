// Remote button names from the button-name file, stick snapping and Girder packets.
#include <gtest/gtest.h>

#include <string>

#include "ButtonNameFile.h"
#include "GirderPacket.h"
#include "KelvoRcButtonNames.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Stick(int direction) {
    Bytes pattern(kRcRecordSize, 0);
    MakeStickPattern(direction, pattern.data());
    return pattern;
}

using buttonfile::Pattern;

Bytes ButtonFile(const std::vector<buttonfile::Button>& buttons) { return buttonfile::File(buttons); }

std::wstring NameOf(const CKelvoRC& table, const Bytes& pattern) {
    WCHAR name[CKelvoRC::kNameChars];
    table.GetName(pattern.data(), name);
    return name;
}

// A pattern counts up to its end mark 7, so two that differ only after it are the same button. The
// table keeps both entries of one pattern, and a lookup gives the first of them.
TEST(RcButtonNames, PatternsFindTheirNames) {
    const Bytes power = Pattern({2, 1, 3, 1, 7, 9, 9});
    const Bytes volume = Pattern({2, 1, 1, 3, 7});
    const CKelvoRC table(ButtonFile({{L"Power", power},
                                     {L"Vol+", volume},
                                     {L"stick left", Pattern({1, 1, 7})},
                                     {L"Power again", power}}));
    ASSERT_EQ(4, table.GetCount());
    const struct {
        const char* what;
        Bytes pattern;
        std::wstring name;
    } cases[] = {
        {"the first entry of a pattern", power, L"Power"},
        {"bytes after the end mark do not count", Pattern({2, 1, 3, 1, 7, 4, 4}), L"Power"},
        {"a difference before the end mark does", Pattern({2, 1, 3, 2, 7, 9, 9}), L"Unknown RC"},
        {"another button", volume, L"Vol+"},
        // The stick direction's pattern replaces the file's; the name stays as written.
        {"a stick direction named in lower case", Stick(12), L"stick left"},
        {"the file's pattern of a stick entry", Pattern({1, 1, 7}), L"Unknown RC"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, NameOf(table, c.pattern)) << c.what;
    // Entry 2 is "stick left", direction 12: bytes 7 and 9 hold 3, bytes 3 and 5 hold 1. The 88
    // bytes after the 12 of the stick pattern are zero, so nothing of the file's own {1, 1, 7} is
    // left.
    EXPECT_EQ(Bytes({2, 3, 0, 1, 0, 1, 0, 3, 0, 3, 0, 7}), Bytes(table.At(2).pattern, table.At(2).pattern + 12));
    EXPECT_EQ(Bytes(88, 0), Bytes(table.At(2).pattern + 12, table.At(2).pattern + 100));
}

TEST(RcButtonNames, DamagedFilesGiveWhatTheyHold) {
    Bytes unterminated = ButtonFile({{L"", Pattern({7})}});
    // The name field runs from offset 524 to 1048, which is 262 UTF-16 characters. Filling them
    // all leaves no terminator before the pattern; the high bytes are zero already.
    for (int i = 0; i < 262; ++i) unterminated[CKelvoRC::kHeaderSize + CKelvoRC::kNameOffset + 2 * i] = 'x';
    Bytes truncated = ButtonFile({{L"One", Pattern({1, 7})}, {L"Two", Pattern({2, 7})}});
    // Two records make 260 + 2 * 1148 = 2556 bytes; with 2555 the second is one byte short and
    // only the first counts.
    truncated.resize(truncated.size() - 1);
    const struct {
        const char* what;
        Bytes file;
        int count;
    } cases[] = {
        {"no file", {}, 0},
        {"shorter than the header", Bytes(259, 0), 0},
        {"a header only", Bytes(260, 0), 0},
        {"a truncated last record is left out", truncated, 1},
        {"a name without its terminator", unterminated, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.count, CKelvoRC(c.file).GetCount()) << c.what;
    // Of the 262 characters 259 are kept, and the name ends there instead of running on into the
    // pattern.
    EXPECT_EQ(std::wstring(259, L'x'), std::wstring(CKelvoRC(unterminated).At(0).name));
    EXPECT_EQ(L"Unknown RC", NameOf(CKelvoRC(Bytes()), Pattern({7})));
}

// The table can be built from a folder as well as from bytes; a folder that does not exist gives
// an empty table, not a failure.
TEST(RcButtonNames, ReadFromTheFolderGiven) {
    CTempFolder folder;
    const Bytes file = ButtonFile({{L"Mute", Pattern({3, 3, 7})}});
    CTempFolder::WriteBytes(folder / CKelvoRC::kFileName, file.data(), file.size());
    EXPECT_EQ(L"Mute", NameOf(CKelvoRC(folder.Path()), Pattern({3, 3, 7})));
    EXPECT_EQ(0, CKelvoRC(folder / L"missing").GetCount());
}

// Even directions stay as they are, and an odd one goes to the neighbour that is not a multiple of
// four: 1 and 3 become 2, 5 and 7 become 6, 13 and 15 become 14.
TEST(StickPatterns, OddDirectionsSnapToTheirDiagonal) {
    const int expected[kStickDirections] = {0, 2, 2, 2, 4, 6, 6, 6, 8, 10, 10, 10, 12, 14, 14, 14};
    for (int direction = 0; direction < kStickDirections; ++direction) {
        Bytes pattern = Stick(direction);
        SnapStickToDiagonal(pattern.data());
        EXPECT_EQ(Stick(expected[direction]), pattern) << direction;
    }
    const Bytes rightUp = Stick(2);
    EXPECT_EQ(Bytes({2, 3, 0, 1, 0, 3, 0, 1, 0, 1, 0, 7}), Bytes(rightUp.begin(), rightUp.begin() + 12));
    // Shaped like a stick pattern but for its last byte, 6 instead of 7, so it must come back
    // untouched.
    Bytes other = Pattern({2, 3, 0, 3, 0, 1, 0, 1, 0, 1, 0, 6});
    const Bytes before = other;
    SnapStickToDiagonal(other.data());
    EXPECT_EQ(before, other);
}

// Each input byte holds its index plus one, so an output value tells where it came from. The first
// quarter 1..25 is reversed to 25, 24, ..., then neighbours change places, which puts 24 at 0 and
// 25 at 1.
TEST(GirderPackets, QuartersReversedAndPairsExchanged) {
    Bytes in(kRcRecordSize);
    for (int i = 0; i < kRcRecordSize; ++i) in[static_cast<size_t>(i)] = static_cast<BYTE>(i + 1);
    // A zero in the record must leave as 0xFF, as the check of output byte 75 shows.
    in[50] = 0;
    // The filler makes an unwritten byte show: byte 100, just after the record's 100, must be
    // written as 0.
    Bytes out(kGirderPacketSize, 0xCC);
    MakeGirderPacket(out.data(), in.data());
    const struct {
        int at;
        BYTE value;
    } bytes[] = {{0, 24}, {1, 25}, {2, 22}, {3, 23},
                 // pairs run across the quarters: 24 and 25 are the first quarter's end and the second's start
                 {24, 50}, {25, 1},
                 // input byte 50 (zero) lands at 74, the third quarter's end, then moves to 75
                 {75, 0xFF}, {74, 100},
                 {98, 76}, {99, 77}, {100, 0}};
    for (const auto& b : bytes) EXPECT_EQ(b.value, out[static_cast<size_t>(b.at)]) << b.at;
}

}  // namespace
