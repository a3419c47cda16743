/*
 * Checks the number-to-name mapping at both ends, just outside them and at some places between,
 * then the joined path.
 */
#include "framework/strings/UpdaterLanguageFile.h"

#include <gtest/gtest.h>

using namespace wizet;

namespace {

TEST(UpdaterLanguageFile, LangauNamesTheFile) {
    struct Case {
        DWORD langau;
        const wchar_t* name;
    } cases[] = {
        {100, L"AUM_KOR.dat"}, {101, L"AUM_ENG.dat"}, {104, L"AUM_CHN.dat"}, {108, L"AUM_CHNT.dat"},
        {112, L"AUM_SPA.dat"}, {117, L"AUM_BRA.dat"}, {119, L"AUM_POL.dat"}, {120, L""},
        {99, L""},             {0, L""},
    };
    for (const Case& c : cases) {
        // Names the number in a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.langau);
        EXPECT_EQ(CString(c.name), UpdaterLanguageFileName(c.langau));
    }
    EXPECT_EQ(CString(L"C:\\Tapdeck\\AULang\\AUM_ENG.dat"), UpdaterLanguageFilePath(L"C:\\Tapdeck", L"AULang", 101));
    // An unknown number still gives a path, ending in the backslash.
    EXPECT_EQ(CString(L"C:\\Tapdeck\\AULang\\"), UpdaterLanguageFilePath(L"C:\\Tapdeck", L"AULang", 120));
}

}  // namespace
