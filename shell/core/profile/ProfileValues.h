// Conversions between profile texts and numbers.
#pragma once

#include <windows.h>

// The text's leading decimal integer: optional blanks, an optional sign, digits.
// 0 when the text (or null) does not begin that way; limited to the int range.
int ParseLeadingInt(LPCWSTR text);
