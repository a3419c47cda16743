/*
 * Follows an application object's profile through its life: the default path, loading in
 * InitInstance, reads and writes by section and key, and saving in ExitInstance. The tests set
 * m_strProfilePath before InitInstance, because loading uses it.
 */
#include <gtest/gtest.h>

#include "ProfileTestFiles.h"
#include "profile/XmlWinApp.h"

namespace {

TEST(XmlWinApp, ProfilePathIsTheProgramNameInTheCurrentFolder) {
    CXmlWinApp app;
    // The expected name rests on the test program being called profile_tests.
    EXPECT_STREQ(L"profile_tests.xml", app.m_strProfilePath);
    EXPECT_STREQ(L"profile_tests.xml", DefaultProfileFileName());
}

TEST(XmlWinApp, LoadsBeforeStartAndSavesChangesAtExit) {
    CTempFolder folder;
    const CString path = folder / L"app.xml";
    WriteUtf16File(path, L"<profile><section name=\"Option\"><key name=\"QuickLaunchAutoRun\" value=\"1\"/>"
                         L"<key name=\"Bad\" value=\"x12\"/><key name=\"Neg\" value=\"-5 apples\"/></section></profile>");
    {
        CXmlWinApp app;
        app.m_strProfilePath = path;
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(1, app.GetProfileInt(L"Option", L"QuickLaunchAutoRun", 2));
        // A key that exists but starts with no number gives 0, not the default; the 7 comes back
        // only for a missing key or a null name.
        EXPECT_EQ(0, app.GetProfileInt(L"Option", L"Bad", 7));
        EXPECT_EQ(-5, app.GetProfileInt(L"Option", L"Neg", 7));
        EXPECT_EQ(7, app.GetProfileInt(L"Option", L"Missing", 7));
        EXPECT_EQ(7, app.GetProfileInt(nullptr, L"Neg", 7));
        EXPECT_EQ(7, app.GetProfileInt(L"Option", nullptr, 7));
        EXPECT_STREQ(L"x12", app.GetProfileString(L"Option", L"Bad"));
        EXPECT_STREQ(L"d", app.GetProfileString(L"Option", L"Missing", L"d"));
        EXPECT_FALSE(app.WriteProfileString(nullptr, L"k", L"v"));
        EXPECT_TRUE(app.WriteProfileString(L"GUI", L"Lang", L"English"));
        app.ExitInstance();
    }
    // A fresh profile reads the file back, so the checks see what was saved, including a key that
    // was only loaded and never written.
    CXmlProfile saved;
    ASSERT_TRUE(saved.Load(path));
    EXPECT_STREQ(L"English", saved.GetString(L"GUI", L"Lang", L""));
    EXPECT_STREQ(L"1", saved.GetString(L"Option", L"QuickLaunchAutoRun", L""));
}

TEST(XmlWinApp, CleanProfileIsNotSavedAtExit) {
    CTempFolder folder;
    CXmlWinApp app;
    app.m_strProfilePath = folder / L"never.xml";
    app.InitInstance();
    app.ExitInstance();
    // The file did not exist and nothing was written to the profile, so leaving must not create
    // it.
    EXPECT_TRUE(folder.List().empty());
}

}  // namespace
