/*
 * Exercises the named block through two mappings in one process, and the fixed-text helpers on a
 * four-character field, small enough to show cutting and padding.
 */
#include <gtest/gtest.h>

#include <string>

#include "ipc/LumbraIpc.h"
#include "ipc/SharedBlock.h"
#include "ipc/TapdeckIpc.h"

namespace {

// The process id keeps test runs that overlap in time from sharing a block.
std::wstring UniqueName(const wchar_t* what) {
    return std::wstring(L"Local\\TapdeckTest_") + what + L"_" + std::to_wstring(GetCurrentProcessId());
}

TEST(NamedSharedBlock, SecondOpenerSeesTheFirstWritersData) {
    const std::wstring name = UniqueName(L"share");
    CNamedSharedBlock first, second;
    ASSERT_TRUE(first.Open(name.c_str(), sizeof(TAPDECK_IPC_BLOCK)));
    ASSERT_TRUE(second.Open(name.c_str(), sizeof(TAPDECK_IPC_BLOCK)));
    WriteFixedText(first.As<TAPDECK_IPC_BLOCK>()->monitorDevice, L"\\\\.\\DISPLAY2");
    EXPECT_STREQ(second.As<TAPDECK_IPC_BLOCK>()->monitorDevice, L"\\\\.\\DISPLAY2");
    // A block smaller than the layout is not handed out as it.
    EXPECT_EQ(first.As<LUMBRA_SETTING_BLOCK>(), nullptr);
    // Each object has its own handle and view, so closing one leaves the other's mapping valid.
    first.Close();
    EXPECT_FALSE(first.IsMapped());
    EXPECT_TRUE(second.IsMapped());
}

TEST(NamedSharedBlock, RefusesEmptyNamesAndSizes) {
    CNamedSharedBlock block;
    EXPECT_FALSE(block.Open(nullptr, 16));
    EXPECT_FALSE(block.Open(UniqueName(L"zero").c_str(), 0));
    EXPECT_FALSE(block.IsMapped());
}

TEST(FixedText, ReadsStopAtTheFieldEndAndWritesCutAndPad) {
    wchar_t field[4] = {L'a', L'b', L'c', L'd'};  // no terminator, as a careless writer leaves it
    wchar_t out[4] = {L'x', L'x', L'x', L'x'};
    // With N of 4 the copy stops after three characters: out[3] is kept for the terminator and
    // field[3] is never read.
    ReadFixedText(field, out);
    EXPECT_STREQ(out, L"abc");

    WriteFixedText(field, L"longer than the field");
    EXPECT_STREQ(field, L"lon");
    // One character is copied and indexes 1 to 3 are zeroed, so nothing of "lon" stays behind.
    WriteFixedText(field, L"z");
    EXPECT_EQ(field[1], 0);
    EXPECT_EQ(field[3], 0);
    WriteFixedText(field, nullptr);
    EXPECT_EQ(field[0], 0);
}

}  // namespace
