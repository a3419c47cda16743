/*
 * These tests feed the path rules with tables of accepted and refused texts. The refused rows
 * cover the ways a name or URL could point elsewhere: folders, drives, streams, devices, shares
 * and other schemes. Expected local names always use "update" as the fallback.
 */
#include <gtest/gtest.h>

#include "framework/files/PathConfinement.h"

namespace {

TEST(PathConfinement, OnlyTheServersProtocolsAreSources) {
    // Upper case schemes, ports and queries are all accepted.
    for (const char* url : {"http://updates.example/a.zip", "HTTPS://h:8443/x/y.zip?v=2", "ftp://127.0.0.1:2121/pub/a.zip"})
        EXPECT_TRUE(IsAcceptedUpdateSource(url)) << url;
    for (const char* url : {"", "\\\\evil\\share\\a.zip", "C:\\Windows\\a.zip", "file://C:/a.zip", "file:///C:/a.zip",
                            "//evil/share/a.zip", "gopher://h/a", "mailto:x@y", "http://", "http:///a.zip",
                            "http://h\\..\\a.zip", "javascript:alert(1)", "httpx://h/a"})
        EXPECT_FALSE(IsAcceptedUpdateSource(url)) << url;
    EXPECT_FALSE(IsAcceptedUpdateSource(nullptr));
}

TEST(PathConfinement, PlainFileNames) {
    // "..dll" only begins with two dots; the rule refuses the exact names "." and "..", not names
    // that start with them.
    for (const char* name : {"Update.dll", "a", "v1.2-patch.zip", "..dll"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "x\\..\\..\\Windows\\x.dll", "..\\a.dll", "a/b.dll", "C:a.dll",
                             "C:\\a.dll", "\\\\h\\s\\a.dll", "a.dll:stream", "a.dll.", "a.dll ", "NUL", "nul.txt",
                             "COM1", "lpt9.dll", "CON ", "a*b", "a?b", "a\"b", "a<b", "a|b", "tab\tname"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
    // 300 characters exceed the limit of 243.
    EXPECT_FALSE(IsPlainFileName(std::string(300, 'a').c_str()));
    EXPECT_TRUE(IsPlainFileName("COM10.dll"));
}

TEST(PathConfinement, JoiningStaysInsideTheFolder) {
    CStringA path;
    ASSERT_TRUE(JoinInsideFolder("C:\\Users\\u\\Temp", "Update.dll", path));
    EXPECT_STREQ("C:\\Users\\u\\Temp\\Update.dll", path);
    // The folder's own trailing backslash must not be doubled.
    ASSERT_TRUE(JoinInsideFolder("C:\\Users\\u\\Temp\\", "a.zip", path));
    EXPECT_STREQ("C:\\Users\\u\\Temp\\a.zip", path);
    for (const char* name : {"..\\x.dll", "C:\\Windows\\x.dll", "", "sub\\x.dll"})
        EXPECT_FALSE(JoinInsideFolder("C:\\T", name, path)) << name;
    EXPECT_FALSE(JoinInsideFolder("", "a.dll", path));
}

TEST(PathConfinement, LocalNamesOfDownloads) {
    // The URL is split at forward slashes only, so the row with backslashes yields
    // "x\..\..\Windows\x.dll" as its last part; that is no plain name and gives the fallback.
    // Taken names are compared without case, so "A.ZIP" blocks "a.zip", and the fallback is
    // numbered like any other name.
    struct Case {
        const char* url;
        std::vector<CStringA> taken;
        const char* expected;
    } cases[] = {
        {"http://h/pub/Update_1.2.zip", {}, "Update_1.2.zip"},
        {"http://h/pub/a.zip?session=1#x", {}, "a.zip"},
        {"http://h/x\\..\\..\\Windows\\x.dll", {}, "update"},
        {"http://h/pub/", {}, "update"},
        {"ftp://h/pub/nul.zip", {}, "update"},
        {"http://h/1/a.zip", {"A.ZIP"}, "a-2.zip"},
        {"http://h/3/a.zip", {"a.zip", "a-2.zip"}, "a-3.zip"},
        {"http://h/pub/", {"update"}, "update-2"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.expected, LocalNameForUrl(c.url, c.taken, "update")) << c.url;
}

}  // namespace
