/*
 * Tests the start-with-Windows registration in two layers. The command text and the choice of
 * registry root are checked through tables of plain inputs, without touching the registry. The
 * export SetQUORRAAutoRun is then run with both registry roots redirected, and the Run value it
 * leaves is read back.
 */
#include "AutoRun.h"

#include <gtest/gtest.h>

#include "AppPaths.h"
#include "RegistryRedirect.h"
#include "SystemChecks.h"
#include "utility/JW_COM.h"

namespace {

constexpr LPCWSTR kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(AutoRun, Command) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* command;
    } cases[] = {
        {L"C:\\Program Files\\Quorra", L"\"C:\\Program Files\\Quorra\\Quorra HD.exe\" /shell"},
        {L"", L"\"\\Quorra HD.exe\" /shell"},
        {L"C:\\Quorra\" /evil \"x", L""},  // a quote would end the program's path early
    };
    // The folder is placed inside the quotes as it is, so an empty one still gives a command,
    // while one holding a quote gives an empty text.
    for (const Case& c : cases) EXPECT_STREQ(c.command, QuorraAutoRunCommand(c.folder));
}

TEST(AutoRun, RootByWindowsEdition) {
    // Fields not set here keep the defaults of WindowsVersion, so the rows differ only in version
    // number and suite mask.
    auto version = [](DWORD major, DWORD minor, WORD suite, bool extended) {
        WindowsVersion v;
        v.info.dwPlatformId = VER_PLATFORM_WIN32_NT;
        v.info.dwMajorVersion = major;
        v.info.dwMinorVersion = minor;
        v.info.wSuiteMask = suite;
        v.extended = extended;
        return v;
    };
    struct Case {
        const char* name;
        WindowsVersion version;
        HKEY root;
    } cases[] = {
        {"XP Professional", version(5, 1, 0, true), HKEY_CURRENT_USER},
        {"XP Embedded", version(5, 1, VER_SUITE_EMBEDDEDNT, true), HKEY_LOCAL_MACHINE},
        {"Server 2003 with the embedded suite", version(5, 2, VER_SUITE_EMBEDDEDNT, true), HKEY_CURRENT_USER},
        {"Windows 7 Embedded", version(6, 1, VER_SUITE_EMBEDDEDNT, true), HKEY_CURRENT_USER},
    };
    // Neither the embedded suite nor version 5.1 is enough alone: only the row with both expects
    // the machine's root.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.root, AutoRunRoot(&c.version));
    }
    EXPECT_EQ(HKEY_CURRENT_USER, AutoRunRoot(nullptr));
}

class AutoRunExport : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running; otherwise the export would write to
    // the real Run key.
    void SetUp() override { ASSERT_TRUE(m_registry.IsActive()); }
    static bool RunValue(HKEY root, CString& command) {
        return CRegistryRedirect::GetText(root, kRunKey, L"Quorra HD", command);
    }
    CRegistryRedirect m_registry;
};

// Wine reports Windows 7: the value goes to the user's Run key.
TEST_F(AutoRunExport, WritesTheUsersRunValue) {
    struct Case {
        const wchar_t* registered;  // null: no App Paths entry
        const wchar_t* command;
    } cases[] = {
        {L"D:\\Media\\Quorra", L"\"D:\\Media\\Quorra\\Quorra HD.exe\" /shell"},
        {nullptr, L"\"\\Quorra HD.exe\" /shell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The rows share one redirected registry. Without this the second row would still find the
        // folder registered by the first. The Run value is left in place, so the second row also
        // shows that the export replaces it.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, AppPathsKey(L"Quorra HD.exe"));
        if (c.registered) CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, AppPathsKey(L"Quorra HD.exe"), L"Path", c.registered);
        EXPECT_EQ(1, SetQUORRAAutoRun());
        CString command;
        ASSERT_TRUE(RunValue(HKEY_CURRENT_USER, command));
        EXPECT_STREQ(c.command, command);
        EXPECT_FALSE(RunValue(HKEY_LOCAL_MACHINE, command));
    }
}

TEST_F(AutoRunExport, QuotedFolderWritesNothing) {
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, AppPathsKey(L"Quorra HD.exe"), L"Path", L"C:\\Q\" /evil \"");
    // The result is 1 although no value is written, so only reading the registry back shows the
    // refusal.
    EXPECT_EQ(1, SetQUORRAAutoRun());
    CString command;
    EXPECT_FALSE(RunValue(HKEY_CURRENT_USER, command));
}

}  // namespace
