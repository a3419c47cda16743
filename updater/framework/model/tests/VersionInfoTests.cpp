/*
 * Checks how version information files become a list of updates. Most tests write a small XML text
 * to a temporary folder, let CUpdateInfo parse it against the installed version 1.05, and look at
 * the result code, the items collected and the name of a further file to read. Items gather in the
 * one m_info of the fixture across parses, which the chain tests rely on and the table tests undo
 * with ClearItems. The last two tests need no file: one checks a time limit, the other the
 * installed version read from the registry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "framework/model/UpdateInfo.h"

namespace {

std::string Download2(const char* version, const char* url, const char* extra = "") {
    return std::string("<DOWNLOAD2><VERSION>") + version + "</VERSION><URL>" + url +
           "</URL><UPDATE_AUDNLD>1</UPDATE_AUDNLD><UPDATE_AUCOPY>0</UPDATE_AUCOPY>" + extra + "</DOWNLOAD2>";
}

// The arguments come in the opposite order to the elements: the minimum version first, then the
// file.
std::string Sequence(const char* minVersion, const char* infoFile) {
    return std::string("<SEQUENCE2><INFOFILE>") + infoFile + "</INFOFILE><MINVERSION>" + minVersion +
           "</MINVERSION></SEQUENCE2>";
}

// What every signed version information says of itself (unless a test says otherwise).
const char kStamp[] = "<KIND>software</KIND><ISSUED>20250101000000</ISSUED>";

// Puts the stamp right behind the root tag; 9 is the length of "<VERINFO>". A text without that
// tag, or with a KIND of its own, comes back unchanged, so tests of a wrong root or another kind
// keep their text as written.
std::string Stamped(const std::string& text) {
    const size_t root = text.find("<VERINFO>");
    if (root == std::string::npos || text.find("<KIND>") != std::string::npos) return text;
    return text.substr(0, root + 9) + kStamp + text.substr(root + 9);
}

// Maps an edition and a language to the name of a section: PRO with ENU gives SEC_EN. HOME has no
// LANG_COM entry, so a language missing there has no section of its own to fall back on.
const char kLanguages[] =
    "<SE><PRO><ENU>SEC_EN</ENU><LANG_COM>SEC_COM</LANG_COM></PRO><HOME><DEU>SEC_DE</DEU></HOME></SE>";

class VersionInfo : public testing::Test {
protected:
    // 1.05 is the base for the version numbers in the tests below, unless a test sets another.
    VersionInfo() : m_info(L"Software\\PalmoraTests\\NoSuchKey") { m_info.SetCurrentVersion("1.05"); }

    int Parse(const std::string& text, CStringA& chained) {
        const std::string stamped = Stamped(text);
        const CString path = m_folder / L"verinfo.xml";
        // The size is passed along because the text may hold zero bytes, as the UTF-16 test does.
        CTempFolder::WriteBytes(path, stamped.data(), stamped.size());
        return m_info.ParseVersionInfo(CStringA(path), chained);
    }
    int Parse(const std::string& text) {
        CStringA chained = "untouched";
        return Parse(text, chained);
    }
    // A file the last one read named as its step before.
    int ParseChained(const std::string& text) {
        const std::string stamped = Stamped(text);
        const CString path = m_folder / L"chained.xml";
        CTempFolder::WriteBytes(path, stamped.data(), stamped.size());
        CStringA chained;
        // With true as the last argument the version is checked against the step that the file
        // parsed before asked for, so a Parse on the same m_info has to come first.
        return m_info.ParseVersionInfo(CStringA(path), chained, true);
    }

    CTempFolder m_folder;
    CUpdateInfo m_info;
};

TEST_F(VersionInfo, EditionAndLanguageChooseTheSection) {
    // Every section offers a version newer than 1.05, so each would yield an item and the URL
    // alone tells which one was chosen.
    const std::string sections = "<COMMON>" + Download2("1.10", "http://h/common.zip") + "</COMMON>" +
                                 "<SEC_EN>" + Download2("1.20", "http://h/en.zip") + "</SEC_EN>" + "<SEC_COM>" +
                                 Download2("1.30", "http://h/com.zip") + "</SEC_COM>" + "<SEC_DE>" +
                                 Download2("1.40", "http://h/de.zip") + "</SEC_DE>";
    const struct {
        const char* edition;
        const char* language;
        const char* url;
    } cases[] = {
        {"PRO", "ENU", "http://h/en.zip"},
        {"PRO", "FRA", "http://h/com.zip"},       // no such language: LANG_COM
        {"HOME", "FRA", "http://h/common.zip"},   // neither: COMMON
        {"HOME", "DEU", "http://h/de.zip"},
        {"NOTDEFINED", "NOTDEFINED", "http://h/common.zip"},
        {"", "", "http://h/common.zip"},          // an empty name matches no element
        {"pro", "enu", "http://h/en.zip"},        // names in any letter case
    };
    for (const auto& c : cases) {
        // Without this the item of the case before would stay in the list and the count of 1 below
        // would fail.
        m_info.ClearItems();
        m_info.SetEdition(c.edition);
        m_info.SetLanguage(c.language);
        EXPECT_EQ(CUpdateInfo::kUpToDate, Parse("<VERINFO>" + std::string(kLanguages) + sections + "</VERINFO>"))
            << c.edition << "/" << c.language;
        ASSERT_EQ(1, m_info.GetItemCount());
        EXPECT_STREQ(c.url, m_info.GetItem(0)->m_strUrl) << c.edition << "/" << c.language;
    }
}

TEST_F(VersionInfo, ItemFieldsInAnyOrder) {
    // The empty sequence names no step before, so the result is kUpToDate and not
    // kReadChainedFile. The version 1.051 counts as newer than 1.05, since the digits after the
    // point compare as a decimal fraction.
    EXPECT_EQ(CUpdateInfo::kUpToDate,
              Parse("<?xml version=\"1.0\"?>\r\n<VERINFO><COMMON>" + Sequence("", "") +
                    "<DOWNLOAD2><UPDATE_AUCOPY>1</UPDATE_AUCOPY><URL>http://h/u.zip</URL><VERSION>1.051</VERSION>"
                    "<SHA256>ab12</SHA256><PATCHSIG>cd34</PATCHSIG><SIZE>123456</SIZE></DOWNLOAD2><INSTALLFILE><VERSION>9.0</VERSION></INSTALLFILE></COMMON></VERINFO>"));
    ASSERT_EQ(1, m_info.GetItemCount());
    const CUpdateItem* item = m_info.GetItem(0);
    EXPECT_STREQ("1.051", item->m_strVersion);
    EXPECT_STREQ("http://h/u.zip", item->m_strUrl);
    // The text has no UPDATE_AUDNLD element; a flag that is left out stays 0.
    EXPECT_EQ(0, item->m_nUpdateDownloadManager);
    EXPECT_EQ(1, item->m_nUpdateCopyManager);
    EXPECT_STREQ("ab12", item->m_strSha256);
    EXPECT_EQ(123456, item->m_nArchiveSize);
    EXPECT_STREQ("cd34", item->m_strPatchSignature);
    EXPECT_EQ(0, item->m_nIsInstall);  // DOWNLOAD2 wins over INSTALLFILE
    EXPECT_EQ(kItemParsed, item->m_nState);
    // An index outside the list, on either side, gives a null pointer, and its size reads as 0, so
    // callers may ask without checking the count first.
    EXPECT_EQ(nullptr, m_info.GetItem(1));
    EXPECT_EQ(nullptr, m_info.GetItem(-1));
    EXPECT_EQ(0, m_info.GetItemSize(5));
}

TEST_F(VersionInfo, NothingNewerOrUnusable) {
    // Unreadable files share the result of files that offer nothing new; a caller cannot tell them
    // apart by it. 1.049 is older than 1.05 although 49 is greater than 5, because .049 is less
    // than .05 as a fraction. 1.2.3 has one point too many to be a version.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"same version", "<VERINFO><COMMON>" + Download2("1.05", "u") + "</COMMON></VERINFO>"},
        {"older", "<VERINFO><COMMON>" + Download2("1.049", "u") + "</COMMON></VERINFO>"},
        {"invalid version", "<VERINFO><COMMON>" + Download2("1.2.3", "u") + "</COMMON></VERINFO>"},
        {"no section", "<VERINFO><OTHER>" + Download2("2.0", "u") + "</OTHER></VERINFO>"},
        {"no VERINFO", "<INFO><COMMON>" + Download2("2.0", "u") + "</COMMON></INFO>"},
        {"not XML", "this is no version information"},
        {"empty", ""},
        {"package not newer", "<VERINFO><COMMON><INSTALLFILE><VERSION>1.0</VERSION></INSTALLFILE></COMMON></VERINFO>"},
    };
    // The list is not cleared between the cases: a single one that added an item would fail its
    // own count and those after it.
    for (const auto& c : cases) {
        EXPECT_EQ(CUpdateInfo::kNothingNewer, Parse(c.text)) << c.name;
        EXPECT_EQ(0, m_info.GetItemCount()) << c.name;
    }
    CStringA chained;
    EXPECT_EQ(CUpdateInfo::kNothingNewer, m_info.ParseVersionInfo(CStringA(m_folder / L"missing.xml"), chained));
}

// A file names its kind and when it was issued; a file of another kind, or one that
// does not say, is refused before anything of it is taken.
TEST_F(VersionInfo, TheFileSaysWhatItIsAndWhenItWasIssued) {
    // Holds the end of the file, closing tag included; each case supplies the opening tag and the
    // stamp in front of it.
    const std::string offer = "<COMMON>" + Download2("1.20", "http://h/u.zip") + "</COMMON></VERINFO>";
    const struct {
        const char* what;
        const char* kind;  // of the model
        std::string text;
        int expected;
    } cases[] = {
        {"software", "software", "<VERINFO><KIND>software</KIND><ISSUED>20250102030405</ISSUED>" + offer,
         CUpdateInfo::kUpToDate},
        {"firmware read as firmware", "firmware", "<VERINFO><ISSUED>20250102030405</ISSUED><KIND>firmware</KIND>" + offer,
         CUpdateInfo::kUpToDate},
        {"firmware read as software", "software", "<VERINFO><KIND>firmware</KIND><ISSUED>20250102030405</ISSUED>" + offer,
         CUpdateInfo::kNotThisKind},
        {"software read as firmware", "firmware", "<VERINFO><KIND>software</KIND><ISSUED>20250102030405</ISSUED>" + offer,
         CUpdateInfo::kNotThisKind},
        {"kind in other letters", "software", "<VERINFO><KIND>Software</KIND><ISSUED>20250102030405</ISSUED>" + offer,
         CUpdateInfo::kNotThisKind},
        {"no kind", "software", "<VERINFO><ISSUED>20250102030405</ISSUED>" + offer, CUpdateInfo::kNotThisKind},
        {"no issue time", "software", "<VERINFO><KIND>software</KIND>" + offer, CUpdateInfo::kNotThisKind},
        {"a short issue time", "software", "<VERINFO><KIND>software</KIND><ISSUED>202501020304</ISSUED>" + offer,
         CUpdateInfo::kNotThisKind},
    };
    for (const auto& c : cases) {
        m_info.ClearItems();
        m_info.SetKind(c.kind);
        // Goes to the overload that takes bytes and not through Parse, whose Stamped would add the
        // KIND and ISSUED that some cases leave out on purpose.
        const std::vector<BYTE> bytes(c.text.begin(), c.text.end());
        CStringA chained, issued;
        EXPECT_EQ(c.expected, m_info.ParseVersionInfo(bytes, chained, &issued)) << c.what;
        // A refused file must leave no item behind, although its offer of 1.20 is newer than 1.05.
        EXPECT_EQ(c.expected == CUpdateInfo::kUpToDate ? 1 : 0, m_info.GetItemCount()) << c.what;
        // The issue time has 14 digits, year to second: 20250102030405 is 2 January 2025,
        // 03:04:05. The case with 12 digits lacks the seconds and is refused.
        if (c.expected == CUpdateInfo::kUpToDate) EXPECT_STREQ("20250102030405", issued) << c.what;
    }
}

TEST_F(VersionInfo, Utf16FileReadsLikeAnsi) {
    // Stamped here, before the conversion: in the UTF-16 bytes the search for the root tag finds
    // nothing, so Parse would leave the text without a stamp.
    const std::string text = Stamped("<VERINFO><COMMON>" + Download2("1.06", "http://h/u.zip") + "</COMMON></VERINFO>");
    // FF FE is the byte order mark of little-endian UTF-16. An ASCII character then becomes its
    // own byte followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(CUpdateInfo::kUpToDate, Parse(utf16));
    ASSERT_EQ(1, m_info.GetItemCount());
    EXPECT_STREQ("http://h/u.zip", m_info.GetItem(0)->m_strUrl);
}

TEST_F(VersionInfo, ChainOfFilesListsTheOldestStepFirst) {
    // The newest file needs at least 1.10 installed: its step before must come first.
    CStringA chained;
    // 1.05 is installed and 1.20 needs 1.10, so the update is kept and the caller is told which
    // file to read next.
    EXPECT_EQ(CUpdateInfo::kReadChainedFile,
              Parse("<VERINFO><COMMON>" + Download2("1.20", "http://h/120.zip") +
                        Sequence("1.10", "http://h/verinfo110.xml") + "</COMMON></VERINFO>",
                    chained));
    EXPECT_STREQ("http://h/verinfo110.xml", chained);
    // The step before applies to 1.05 itself: the chain ends.
    EXPECT_EQ(CUpdateInfo::kUpToDate,
              Parse("<VERINFO><COMMON>" + Download2("1.10", "http://h/110.zip") +
                        Sequence("1.05", "http://h/verinfo105.xml") + "</COMMON></VERINFO>",
                    chained));
    // The file does name a step before it, but the installed 1.05 already meets its minimum, so
    // the name is not handed on.
    EXPECT_STREQ("", chained);
    ASSERT_EQ(2, m_info.GetItemCount());
    // The file read second ends up first, as each step goes in front of the ones found before it.
    // Items can then be applied in list order: 1.05 to 1.10, then 1.10 to 1.20.
    EXPECT_STREQ("http://h/110.zip", m_info.GetItem(0)->m_strUrl);
    EXPECT_STREQ("http://h/120.zip", m_info.GetItem(1)->m_strUrl);
    EXPECT_STREQ("1.10", m_info.GetItem(1)->m_strMinVersion);
    EXPECT_STREQ("http://h/verinfo110.xml", m_info.GetItem(1)->m_strChainedFile);

    // An invalid minimum version keeps the item and reads no further file.
    m_info.ClearItems();
    EXPECT_EQ(CUpdateInfo::kUpToDate,
              Parse("<VERINFO><COMMON>" + Download2("1.20", "http://h/u") + Sequence("1.1.0", "f") + "</COMMON></VERINFO>",
                    chained));
    EXPECT_STREQ("", chained);
    EXPECT_EQ(1, m_info.GetItemCount());
}

TEST_F(VersionInfo, NewerPackageReplacesTheCollectedUpdates) {
    CStringA chained;
    Parse("<VERINFO><COMMON>" + Download2("1.20", "http://h/u120") + Sequence("1.10", "http://h/f") + "</COMMON></VERINFO>", chained);
    ASSERT_EQ(1, m_info.GetItemCount());
    // A marker, to show that a package result leaves the caller's string alone.
    chained = "kept";
    EXPECT_EQ(CUpdateInfo::kInstallPackage,
              Parse("<VERINFO><COMMON><INSTALLFILE><VERSION>2.0</VERSION><URL>http://h/setup.html</URL>"
                    "<ISBETA>1</ISBETA></INSTALLFILE></COMMON></VERINFO>",
                    chained));
    // Still one item: the package took the place of 1.20, since a full installation makes the
    // collected updates needless.
    ASSERT_EQ(1, m_info.GetItemCount());
    const CUpdateItem* package = m_info.GetItem(0);
    EXPECT_EQ(1, package->m_nIsInstall);
    EXPECT_EQ(1, package->m_nIsBeta);
    EXPECT_STREQ("http://h/setup.html", package->m_strUrl);
    EXPECT_STREQ("kept", chained);
}

// Sources are the update servers' own: an update or a step before it that names a
// local or UNC path, or another scheme, is not taken.
TEST_F(VersionInfo, OnlyHttpHttpsAndFtpSources) {
    for (const char* url : {"\\\\evil\\share\\u.zip", "C:\\Updates\\u.zip", "file://C:/u.zip", "u.zip"}) {
        m_info.ClearItems();
        EXPECT_EQ(CUpdateInfo::kNothingNewer, Parse("<VERINFO><COMMON>" + Download2("1.20", url) + "</COMMON></VERINFO>"))
            << url;
        EXPECT_EQ(0, m_info.GetItemCount()) << url;
    }
    CStringA chained;
    // The update's own ftp address would do; the UNC name of its step before is what turns the
    // result to kNothingNewer, and no name is handed out to be read.
    EXPECT_EQ(CUpdateInfo::kNothingNewer,
              Parse("<VERINFO><COMMON>" + Download2("1.20", "ftp://h/u.zip") + Sequence("1.10", "\\\\evil\\v.xml") +
                        "</COMMON></VERINFO>",
                    chained));
    EXPECT_STREQ("", chained);
}

TEST_F(VersionInfo, CircularChainEnds) {
    // Two files that name each other as the step before: the list stops growing.
    const std::string looping =
        "<VERINFO><COMMON>" + Download2("1.20", "http://h/u") + Sequence("1.10", "http://h/self.xml") + "</COMMON></VERINFO>";
    int result = CUpdateInfo::kReadChainedFile;
    int reads = 0;
    // The limit of 100 reads ends the test with a failure, rather than letting it run forever,
    // should the chain not stop by itself.
    while (result == CUpdateInfo::kReadChainedFile && reads < 100) {
        result = Parse(looping);
        ++reads;
    }
    EXPECT_EQ(CUpdateInfo::kNothingNewer, result);
    // The reads add items until the list holds kMaxItems; the parse that finds it full ends the
    // chain with kNothingNewer.
    EXPECT_EQ(CUpdateInfo::kMaxItems, m_info.GetItemCount());
}

// A chained file is bound to the file that named it: it must be the step that file
// needs installed (its MINVERSION), or the newer release would be applied on a base it
// was not made for. Any other release the publisher signed is refused.
TEST_F(VersionInfo, AChainedFileIsTheStepTheFileBeforeNamed) {
    // Offers 1.20 and asks for 1.10, so 1.10 is the version that the chained file of each case is
    // measured against. 1.100 passes as the same number, while 1.08 and 1.15 fail although both
    // are newer than the installed 1.05.
    const std::string head =
        "<VERINFO><COMMON>" + Download2("1.20", "http://h/120.zip") + Sequence("1.10", "http://h/v110.xml") +
        "</COMMON></VERINFO>";
    const struct {
        const char* what;
        std::string chained;
        int result;
    } cases[] = {
        {"the step named", "<VERINFO><COMMON>" + Download2("1.10", "http://h/110.zip") + "</COMMON></VERINFO>",
         CUpdateInfo::kUpToDate},
        {"the step named, written otherwise",
         "<VERINFO><COMMON>" + Download2("1.100", "http://h/110.zip") + "</COMMON></VERINFO>", CUpdateInfo::kUpToDate},
        {"an older release", "<VERINFO><COMMON>" + Download2("1.08", "http://h/108.zip") + "</COMMON></VERINFO>",
         CUpdateInfo::kChainBroken},
        {"a later release", "<VERINFO><COMMON>" + Download2("1.15", "http://h/115.zip") + "</COMMON></VERINFO>",
         CUpdateInfo::kChainBroken},
        {"the step as a package",
         "<VERINFO><COMMON><INSTALLFILE><VERSION>1.10</VERSION><URL>http://h/s</URL></INSTALLFILE></COMMON></VERINFO>",
         CUpdateInfo::kInstallPackage},
        {"another release as a package",
         "<VERINFO><COMMON><INSTALLFILE><VERSION>2.0</VERSION><URL>http://h/s</URL></INSTALLFILE></COMMON></VERINFO>",
         CUpdateInfo::kChainBroken},
    };
    for (const auto& c : cases) {
        m_info.ClearItems();
        // Has to run anew for each case, after the clearing: the item it adds carries the minimum
        // version that ParseChained compares with.
        ASSERT_EQ(CUpdateInfo::kReadChainedFile, Parse(head)) << c.what;
        EXPECT_EQ(c.result, ParseChained(c.chained)) << c.what;
    }
    // The same file read as the settings' own (no file named it) is taken as it is.
    m_info.ClearItems();
    // 1.15 was refused above as a chained file; here it passes because Parse does not ask for the
    // check.
    EXPECT_EQ(CUpdateInfo::kUpToDate,
              Parse("<VERINFO><COMMON>" + Download2("1.15", "http://h/115.zip") + "</COMMON></VERINFO>"));
}

// Without a valid installed version there is no installation to update: nothing is
// newer than an empty (or unreadable) "Ver", and a list goes forward from nothing.
// A device without firmware ("0.000000") still takes any firmware.
TEST_F(VersionInfo, WithoutAnInstalledVersionNothingIsNewer) {
    const std::string offer = "<VERINFO><COMMON>" + Download2("1.20", "http://h/120.zip") + "</COMMON></VERINFO>";
    for (const char* installed : {"", "Ver", ".5", "0.0"}) {
        m_info.ClearItems();
        m_info.SetCurrentVersion(installed);
        EXPECT_EQ(CUpdateInfo::kNothingNewer, Parse(offer)) << installed;
        EXPECT_EQ(0, m_info.GetItemCount()) << installed;
        // The list is empty at this point, and the answer has to be no for each of these versions.
        EXPECT_FALSE(m_info.ItemsGoForwardFrom(installed)) << installed;
    }
    m_info.SetKind(CUpdateInfo::kKindFirmware);
    // Zero is refused as an installed software version in the loop above ("0.0"), but is a valid
    // starting point once the kind is firmware. The kind therefore has to be set before the parse.
    m_info.SetCurrentVersion("0.000000");
    EXPECT_EQ(CUpdateInfo::kUpToDate,
              Parse("<VERINFO><KIND>firmware</KIND><ISSUED>20250101000000</ISSUED><COMMON>" +
                    Download2("3.01", "http://h/fw.zip") + "</COMMON></VERINFO>"));
}

TEST(UpdateInfo, TheLatestIssueTimeKeptIsADayAheadOfTheClock) {
    // The third field is the day of the week, which the conversion to FILETIME ignores, so this is
    // 31 December 2026, 23:30:15. One day more has to carry into the month and the year.
    SYSTEMTIME now = {2026, 12, 2, 31, 23, 30, 15, 0};
    FILETIME clock = {};
    ASSERT_TRUE(SystemTimeToFileTime(&now, &clock));
    EXPECT_STREQ("20270101233015", CUpdateInfo::LatestKeptIssueTime(clock));
}

TEST(UpdateInfo, InstalledVersionIsVersionAndBuild) {
    CString subKey;
    // The process id keeps test runs at the same time from sharing a key. Creating it under
    // HKEY_LOCAL_MACHINE needs administrator rights.
    subKey.Format(L"SOFTWARE\\PalmoraTests\\UpdateInfo-%lu", GetCurrentProcessId());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The sizes are in bytes and include the terminator: three characters and a zero make 8 bytes,
    // and "5" with its zero makes 4.
    RegSetValueExW(key, L"Ver", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1.0"), 8);
    RegSetValueExW(key, L"Bld", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"5"), 4);
    RegCloseKey(key);
    // Must be made while Bld still exists; the second object is made after its removal, so the two
    // show the version with and without a build.
    const CUpdateInfo both(subKey);
    HKEY again = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_ALL_ACCESS, &again);
    RegDeleteValueW(again, L"Bld");
    RegCloseKey(again);
    const CUpdateInfo versionOnly(subKey);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, subKey);

    // The key is gone by now, so the values must have been read on construction. "1.0" and "5" are
    // joined as text to "1.05"; without a build, the version stands alone.
    EXPECT_STREQ("1.05", both.GetCurrentVersion());
    EXPECT_STREQ("1.0", versionOnly.GetCurrentVersion());
    // The key never held an edition or a language, and a missing value reads as NOTDEFINED.
    EXPECT_STREQ("NOTDEFINED", both.GetEdition());
    EXPECT_STREQ("NOTDEFINED", both.GetLanguage());
}

}  // namespace
