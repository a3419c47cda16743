// The flag pictures of the countries, by two-letter country code (ISO 3166-1).
// The pictures lie in the "Img\Flag\" folder of the installation.
#pragma once

#include <windows.h>

// The picture file of the code's country, from the first two characters of code
// (any case): "187_South Korea.png" for "KR", "kr" or "KR-whatever"; an empty name
// for a country without picture; null for a code that is not in the table.
LPCWSTR GetFlagImageName(LPCWSTR code);

// The table's entries, in table order: 247 codes.
int GetFlagImageCount();
LPCWSTR GetFlagImageCode(int index);
