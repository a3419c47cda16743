#include "OutputText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(OutputText, CutAndWholeWrites) {
    struct Case {
        const wchar_t* text;
        size_t capacity;
        const char* cut;    // WriteTextCut
        const char* whole;  // WriteTextWhole
        bool fits;
    } cases[] = {
        {L"abc", 10, "abc", "abc", true},
        {L"abc", 4, "abc", "abc", true},  // exactly fits with its terminator
        {L"abcdef", 4, "abc", "", false},
        {L"abc", 1, "", "", false},
        {L"", 5, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.text).GetString());
        // A canary right after the buffer shows any write past its end.
        char buffer[16];
        memset(buffer, '#', sizeof(buffer));
        WriteTextCut(buffer, c.capacity, c.text);
        EXPECT_STREQ(c.cut, buffer);
        EXPECT_EQ('#', buffer[c.capacity]);

        memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(c.fits, WriteTextWhole(buffer, c.capacity, c.text) != FALSE);
        EXPECT_STREQ(c.whole, buffer);
        EXPECT_EQ('#', buffer[c.capacity]);
    }
    // Nothing is written without a buffer.
    WriteTextCut(nullptr, 10, L"abc");
    EXPECT_FALSE(WriteTextWhole(nullptr, 10, L"abc"));
}

}  // namespace
