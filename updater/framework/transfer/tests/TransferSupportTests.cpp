/*
 * Checks the helper functions below the transfer classes without any network: cutting paths,
 * counting progress steps, resume stamps, making folders and splitting URLs. Most are pure
 * functions driven by tables whose rows sit on both sides of a limit. The stamp and folder tests
 * work on a real temporary folder, where the order of the calls matters because each builds on the
 * files the earlier ones left.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "framework/transfer/TransferSupport.h"
#include "framework/transfer/UrlParts.h"

namespace {

TEST(TransferSupport, PathTexts) {
    // A separator counts only past position 0: in "C:\" it is at 2, which leaves "C:", while
    // "a.zip" has none and comes back whole.
    const struct {
        const char* text;
        const char* separator;
        const char* left;
    } cases[] = {
        {"/pub/updates/a.zip", "/", "/pub/updates"},
        {"/a.zip", "/", "/a.zip"},  // only at position 0: the whole text
        {"a.zip", "/", "a.zip"},
        {"C:\\Temp\\QvAU\\v.xml", "\\", "C:\\Temp\\QvAU"},
        {"C:\\", "\\", "C:"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.left, LeftOfLast(c.text, c.separator)) << c.text;

    // Either kind of slash ends the folder part, whichever comes last; a trailing slash leaves an
    // empty name.
    EXPECT_STREQ("a.zip", FileNameOf("ftp://h/pub/a.zip"));
    EXPECT_STREQ("b.zip", FileNameOf("\\\\server\\share\\b.zip"));
    EXPECT_STREQ("c.zip", FileNameOf("C:\\x/y\\c.zip"));
    EXPECT_STREQ("", FileNameOf("http://h/pub/"));
}

TEST(TransferSupport, ProgressSteps) {
    // Each limit still belongs to the lower count: 1048576 bytes give 10 steps and one byte more
    // gives 20. Sizes of 0 and -1 give no steps.
    const struct {
        LONG size;
        int steps;
    } cases[] = {{-1, 0},        {0, 0},        {1, 10},        {1048576, 10}, {1048577, 20},
                 {2621440, 20},  {2621441, 30}, {5242880, 30},  {5242881, 40}, {10485760, 40},
                 {10485761, 50}, {LONG_MAX, 50}};
    for (const auto& c : cases) EXPECT_EQ(c.steps, GetProgressSteps(c.size)) << c.size;
}

TEST(TransferSupport, ProgressValues) {
    // Values round down: 99 of 1000 in 10 steps is 0.99 and gives 0. The large rows sit where
    // position * 100 leaves a 32-bit LONG: 21474836 * 100 is 2147483600, and the next position
    // passes 2147483647. In the coarse units that one is 2147 over 42, or 51 percent, and 51
    // percent of 50 steps is 25.
    const struct {
        LONG position;
        LONG total;
        int steps;
        int value;
    } cases[] = {
        {0, 1000, 10, 0},
        {99, 1000, 10, 0},
        {100, 1000, 10, 1},
        {1000, 1000, 10, 10},
        {2000, 1000, 10, 10},                 // beyond the total: capped
        {21474836, 42949673, 50, 24},         // the last position of the exact formula
        {21474837, 42949673, 50, 25},         // from here on in ten-thousands and millions
        {2000000000, 2000000000, 50, 50},
        {30000000, 500000, 10, 10},           // past a total under one megabyte: done
        {500, 0, 10, 0},                      // no total: no progress
        {500, 1000, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, ProgressStepValue(c.position, c.total, c.steps)) << c.position << "/" << c.total;
}

TEST(TransferSupport, ResumeStamps) {
    // A zero time gives the 1970 stamp, which StampAllowsResume refuses below even against itself.
    EXPECT_STREQ("19700101000000", FormatResumeStamp(FILETIME{}));
    // The third field is the weekday, which SystemTimeToFileTime ignores; the date is 6 May 2020,
    // 12:34:56.
    SYSTEMTIME utc = {2020, 5, 0, 6, 12, 34, 56, 0};
    FILETIME time;
    SystemTimeToFileTime(&utc, &time);
    const CStringA stamp = FormatResumeStamp(time);
    ASSERT_EQ(14, stamp.GetLength());
    EXPECT_EQ(stamp.Str().find_first_not_of("0123456789"), std::string::npos);
    EXPECT_STREQ("56", stamp.Right(2)) << "seconds do not depend on the time zone";

    // Resuming needs two equal stamps that also hold a real time: neither the 1970 stamp nor an
    // empty one will do.
    EXPECT_TRUE(StampAllowsResume(stamp, stamp));
    EXPECT_FALSE(StampAllowsResume("20200101000000", stamp));
    EXPECT_FALSE(StampAllowsResume("19700101000000", "19700101000000"));
    EXPECT_FALSE(StampAllowsResume("", ""));

    CTempFolder folder;
    const CStringA target = CStringA(folder.Path()) + "\\f.zip";
    CStringA read;
    EXPECT_FALSE(ReadResumeStamp(target, read));
    // Only the stamp file is written; f.zip itself never exists in this test.
    WriteResumeStampFile(target, stamp);
    ASSERT_TRUE(ReadResumeStamp(target, read));
    EXPECT_EQ(stamp, read);
    // A stamp file far too long for a stamp is not read.
    const std::string junk(100, '1');
    // The stamp lies beside the target under its full name plus .rsm, so this replaces the valid
    // one.
    CTempFolder::WriteBytes(folder / L"f.zip.rsm", junk.data(), junk.size());
    EXPECT_FALSE(ReadResumeStamp(target, read));
}

TEST(TransferSupport, EnsureFolderMakesTheTreeRootFirst) {
    CTempFolder folder;
    const CStringA deep = CStringA(folder.Path()) + "\\a\\b\\c";
    EXPECT_TRUE(EnsureFolder(deep));
    EXPECT_TRUE(PathExists(deep));
    EXPECT_TRUE(EnsureFolder(deep));  // exists already
    // A trailing backslash is accepted, and the missing parent x is made on the way.
    EXPECT_TRUE(EnsureFolder(CStringA(folder.Path()) + "\\x\\y\\"));
    EXPECT_TRUE(PathExists(CStringA(folder.Path()) + "\\x"));
    // A file in the way cannot become a folder.
    CTempFolder::WriteBytes(folder / L"file", "x", 1);
    EXPECT_FALSE(EnsureFolder(CStringA(folder.Path()) + "\\file\\sub"));
}

TEST(TransferSupport, SplitUrl) {
    // Without a port in the URL the scheme's default is expected (80, 21, 70), and without a path
    // the object is "/". User and password do not get into server, IPv6 brackets stay, and a query
    // stays with the object. A mailto address has no server, so it lands in object with port 0.
    // Port 99999 fails because ports end at 65535.
    const struct {
        const char* url;
        bool ok;
        int service;
        const char* server;
        const char* object;
        int port;
    } cases[] = {
        {"http://updates.example.com/verinfo.xml", true, kServiceHttp, "updates.example.com", "/verinfo.xml", 80},
        {"HTTPS://h:8443/a/b?x=1&y=2", true, kServiceHttps, "h", "/a/b?x=1&y=2", 8443},
        {"ftp://user:secret@h/pub/a.zip", true, kServiceFtp, "h", "/pub/a.zip", 21},
        {"http://h", true, kServiceHttp, "h", "/", 80},
        {"http://[::1]:8080/x", true, kServiceHttp, "[::1]", "/x", 8080},
        {"gopher://h/1", true, kServiceGopher, "h", "/1", 70},
        {"mailto:someone@example.com", true, kServiceMailto, "", "someone@example.com", 0},
        {"http:/nohost", false, 0, "", "", 0},
        {"http://h:99999/", false, 0, "", "", 0},
        {"http://:80/", false, 0, "", "", 0},
        {"C:\\Temp\\a.zip", false, 0, "", "", 0},
        {"nonsense", false, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so values from an earlier URL cannot satisfy a check.
        CUrlParts parts;
        ASSERT_EQ(c.ok, SplitUrl(c.url, parts)) << c.url;
        // For a refused URL only the answer counts; the other columns of its row are fillers.
        if (!c.ok) continue;
        EXPECT_EQ(c.service, parts.service) << c.url;
        EXPECT_STREQ(c.server, parts.server) << c.url;
        EXPECT_STREQ(c.object, parts.object) << c.url;
        EXPECT_EQ(c.port, parts.port) << c.url;
    }
}

}  // namespace
