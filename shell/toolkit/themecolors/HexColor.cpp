/*
 * Turns hex colour text into a number; it lower-cases the text first, because the digit lookup
 * knows only small letters and gives 0 for capitals.
 */
#include "themecolors/ThemeColors.h"

int HexDigitValue(wchar_t ch) {
    if (ch >= L'1' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    return 0;
}

DWORD ParseHexColor(const CString& text) {
    CString lower(text);
    lower.MakeLower();
    DWORD value = 0;
    int position = 0;
    for (int i = lower.GetLength() - 1; i >= 0; --i, ++position)
        value |= static_cast<DWORD>(HexDigitValue(lower[i])) << ((position % 8) * 4);
    return value;
}
