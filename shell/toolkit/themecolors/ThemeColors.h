// CThemeColors: the process-wide store of colour themes (named sets of at least 25
// colours that item tiles are painted with, by the item's index) and of the current
// theme. The user's theme file is read once, when the store is made; without a
// usable set in it the ten built-in sets are used.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "classlib/String.h"

// Every set holds at least this many colours.
constexpr size_t kMinThemeColors = 25;
// A theme file holds a few sets of a few dozen colours; a larger one is not read.
constexpr size_t kMaxThemeFileBytes = 1024 * 1024;
// The colour of index -1, the neutral grey.
constexpr COLORREF kNeutralThemeColor = 0xCECECE;

class CThemeColorSet {
public:
    CString m_strName;
    std::vector<DWORD> m_colors;  // 0x00RRGGBB
};

class CThemeColors {
public:
    // Loads the user's theme file; the first set becomes current.
    CThemeColors();
    // Loads the given theme file instead (for a theme file elsewhere).
    explicit CThemeColors(LPCWSTR themeFile);
    CThemeColors(const CThemeColors&) = delete;
    CThemeColors& operator=(const CThemeColors&) = delete;

    // The process-wide store, made (and loaded) on the first call.
    static CThemeColors* Instance();
    // Replaces the process-wide store (null: none until the next Instance call).
    static void SetInstance(CThemeColors* colors);
    // %APPDATA%\OSTREL\Theme.xml; the application-data folder is made when missing.
    static CString ThemeFilePath();

    // Replaces the sets by those of the user's theme file, or by the built-in ones.
    void Load();
    void LoadFrom(LPCWSTR themeFile);
    // Makes the set titled "Tapdeck" (any case) current when there is one.
    void SelectDefaultTheme();
    // The colour at the index (modulo the set's size) of the named set (any case) as a
    // COLORREF; index -1 gives the neutral grey; 0 for a lower index or an unknown set.
    COLORREF GetColor(int index, LPCWSTR setName) const;

    const std::vector<CThemeColorSet>& Sets() const { return m_sets; }

    CString m_strCurrent;

private:
    std::vector<CThemeColorSet> m_sets;
};

// 1-9 for '1'-'9', 10-15 for 'a'-'f', 0 for anything else.
int HexDigitValue(wchar_t ch);
// A theme file's RRGGBB text: read case-insensitively from the end, four bits a digit,
// other characters count as 0, a ninth digit from the right wraps onto the first.
DWORD ParseHexColor(const CString& text);

// The sets of a theme file that have a title and at least 25 colours; false when the
// file cannot be read (or is over kMaxThemeFileBytes) or parsed as XML, or MSXML is
// missing.
bool ReadThemeFile(LPCWSTR path, std::vector<CThemeColorSet>* sets);
// The ten sets built into the program.
std::vector<CThemeColorSet> BuiltInThemeSets();
