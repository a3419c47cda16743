// Word wrap from the end of a text, for captions whose last line is the full one.
#include "sysutil/StringToken.h"
#include "textrender/TextRenderRecord.h"

namespace {

// Splits an over-long word from its end into lines of the longest tails that fit
// (at least one character each) and returns the head that fits.
CString SplitLongWord(CString word, int maxWidth, CStringArray* lines,
                      const std::function<int(const CString&)>& widthOf) {
    while (!word.IsEmpty() && widthOf(word) > maxWidth) {
        int tail = 1;
        while (tail < word.GetLength() && widthOf(word.Right(tail + 1)) <= maxWidth) ++tail;
        lines->Add(word.Right(tail));
        word = word.Left(word.GetLength() - tail);
    }
    return word;
}

}  // namespace

void WrapWordsFromEnd(LPCWSTR text, int maxWidth, CStringArray* lines,
                      const std::function<int(const CString&)>& widthOf) {
    if (!lines || !widthOf) return;
    CStringToken words(text ? text : L"", L" ");
    CString word = words.NextToken();
    CString line = word;
    CString previous;
    for (;;) {
        const int width = widthOf(line);
        if (width > maxWidth) {
            lines->Add(previous);  // empty when the first word alone is too wide
            line = widthOf(word) <= maxWidth ? word : SplitLongWord(word, maxWidth, lines, widthOf);
        } else if (width == maxWidth) {
            lines->Add(line);
            word = words.NextToken();
            line = word;
        }
        if (!words.HasMoreTokens()) break;
        word = words.NextToken();
        previous = line;
        line = word + L" " + line + L" ";
    }
    if (!line.IsEmpty()) lines->Add(line);
}

void WrapWordsFromEnd(LPCWSTR text, CDC* dc, int maxWidth, CStringArray* lines, CGdipTextHelper2* helper) {
    if (!dc || !helper || !lines) return;
    WrapWordsFromEnd(text, maxWidth, lines, [&](const CString& candidate) {
        // Trailing blanks never count, whichever GDI+ measures them.
        CString trimmed(candidate);
        trimmed.TrimRight(L' ');
        int width = 0, height = 0;
        MeasureTextExtent(dc, trimmed, helper, &width, &height);
        return width;
    });
}

void PickCaptionLines(const CStringArray& wrapped, CString* line1, CString* line2) {
    CString first, second;
    const INT_PTR count = wrapped.GetSize();
    if (count == 1) {
        second = wrapped[0];
    } else if (count >= 2) {  // entries before the last two are dropped
        first = wrapped[count - 1];
        second = wrapped[count - 2];
    }
    if (line1) *line1 = first;
    if (line2) *line2 = second;
}
