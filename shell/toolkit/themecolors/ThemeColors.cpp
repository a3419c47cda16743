/*
 * Keeps the colour sets and the current set's name, and answers colour lookups by set name and
 * index. Both constructors load first and then make the first set current; loading falls back to
 * the built-in sets whenever the file yields none, whatever the reason.
 */
#include "themecolors/ThemeColors.h"

#include <shlwapi.h>

#include "sysutil/Folders.h"

namespace {

std::unique_ptr<CThemeColors>& TheColors() {
    static std::unique_ptr<CThemeColors> colors;
    return colors;
}

}  // namespace

CThemeColors::CThemeColors() {
    Load();
    if (!m_sets.empty()) m_strCurrent = m_sets.front().m_strName;
}

CThemeColors::CThemeColors(LPCWSTR themeFile) {
    LoadFrom(themeFile);
    if (!m_sets.empty()) m_strCurrent = m_sets.front().m_strName;
}

CThemeColors* CThemeColors::Instance() {
    if (!TheColors()) TheColors().reset(new CThemeColors);
    return TheColors().get();
}

void CThemeColors::SetInstance(CThemeColors* colors) {
    // The store takes ownership and deletes the previous one, so pointers obtained from Instance
    // before this call must not be used afterwards.
    TheColors().reset(colors);
}

CString CThemeColors::ThemeFilePath() {
    wchar_t path[MAX_PATH] = {};
    lstrcpynW(path, GetAppDataFolder(), MAX_PATH);
    if (!PathAppendW(path, L"OSTREL") || !PathAppendW(path, L"Theme.xml")) return CString();
    return CString(path);
}

void CThemeColors::Load() {
    LoadFrom(ThemeFilePath());
}

void CThemeColors::LoadFrom(LPCWSTR themeFile) {
    m_sets.clear();
    if (themeFile && *themeFile) ReadThemeFile(themeFile, &m_sets);
    if (m_sets.empty()) m_sets = BuiltInThemeSets();
}

void CThemeColors::SelectDefaultTheme() {
    for (const CThemeColorSet& set : m_sets) {
        if (set.m_strName.CompareNoCase(L"Tapdeck") == 0) {
            m_strCurrent = set.m_strName;
            return;
        }
    }
}

COLORREF CThemeColors::GetColor(int index, LPCWSTR setName) const {
    if (index < -1) return 0;
    for (const CThemeColorSet& set : m_sets) {
        if (set.m_strName.CompareNoCase(setName ? setName : L"") != 0) continue;
        if (index == -1) return kNeutralThemeColor;
        // Index 27 in a set of 25 gives entry 2. The entry has red in its high byte while a
        // COLORREF has it in the lowest, hence the repacking.
        const DWORD c = set.m_colors[static_cast<size_t>(index) % set.m_colors.size()];
        return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    return 0;
}
