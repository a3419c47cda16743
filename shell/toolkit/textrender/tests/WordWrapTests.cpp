#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTestSupport.h"
#include "textrender/TextRenderRecord.h"

namespace {

// Ten pixels a character; trailing blanks do not count, as in GDI+ measuring.
int TenPerCharacter(const CString& text) {
    CString trimmed(text);
    trimmed.TrimRight(L' ');
    return 10 * trimmed.GetLength();
}

std::vector<CString> Wrap(const wchar_t* text, int maxWidth) {
    CStringArray lines;
    WrapWordsFromEnd(text, maxWidth, &lines, TenPerCharacter);
    return std::vector<CString>(lines.begin(), lines.end());
}

TEST(WrapWordsFromEnd, FillsLinesFromTheEndOfTheText) {
    struct Case {
        const wchar_t* text;
        int maxWidth;
        std::vector<CString> lines;  // last line first
    } cases[] = {
        {L"word", 100, {L"word"}},
        {L"  one two  ", 100, {L"one two "}},
        {L"aa bb cc", 55, {L"bb cc ", L"aa"}},           // two words a line: the first word is left over
        {L"x bb cc", 50, {L"bb cc ", L"x"}},             // exactly the width closes the line
        {L"bb cc", 50, {L"bb cc "}},
        {L"a bb ccc dd", 60, {L"ccc dd ", L"a bb "}},
        {L"hi abcdefgh", 30, {L"", L"fgh", L"cde", L"ab", L"hi"}},  // a last word too wide: split from its end
        {L"abc", 5, {L"", L"c", L"b", L"a"}},             // a character too wide gets a line of its own
        {L"", 50, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lines, Wrap(c.text, c.maxWidth)) << c.text << " / " << c.maxWidth;
}

TEST(PickCaptionLines, TakesTheLastTwoLines) {
    struct Case {
        std::vector<CString> wrapped;
        const wchar_t* line1;
        const wchar_t* line2;
    } cases[] = {
        {{}, L"", L""},
        {{L"word"}, L"", L"word"},
        {{L"b c ", L"a"}, L"a", L"b c "},
        {{L"d ", L"c ", L"b ", L"a"}, L"a", L"b "},  // the text's end is dropped
    };
    for (const Case& c : cases) {
        CStringArray wrapped;
        for (const CString& line : c.wrapped) wrapped.Add(line);
        CString line1 = L"?", line2 = L"?";
        PickCaptionLines(wrapped, &line1, &line2);
        EXPECT_EQ(CString(c.line1), line1);
        EXPECT_EQ(CString(c.line2), line2);
    }
}

TEST(WrapWordsFromEnd, MeasuresWithTheTextStyle) {
    CGdiplusSession gdiplus;
    CGdipTextHelper2 helper;
    helper.SetFont(L"DejaVu Sans", 20.0f, FALSE, FALSE, FALSE, FALSE);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    int oneWord = 0, height = 0;
    MeasureTextExtent(&dc, L"caption", &helper, &oneWord, &height);
    int twoWords = 0;
    MeasureTextExtent(&dc, L"caption caption", &helper, &twoWords, &height);
    CStringArray lines;
    WrapWordsFromEnd(L"caption caption caption", &dc, twoWords, &lines, &helper);
    ASSERT_EQ(2, lines.GetSize());
    EXPECT_EQ(CString(L"caption caption "), lines[0]);
    EXPECT_EQ(CString(L"caption"), lines[1]);
    CStringArray none;
    WrapWordsFromEnd(L"caption", nullptr, 100, &none, &helper);
    WrapWordsFromEnd(L"caption", &dc, 100, &none, nullptr);
    EXPECT_EQ(0, none.GetSize());
}

}  // namespace
