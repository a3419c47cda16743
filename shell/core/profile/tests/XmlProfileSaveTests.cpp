/*
 * Checks what a save writes, when it writes and what is left on disk when it fails. Most tests
 * fill or load a profile, save it, and compare the file's bytes, the folder's listing or a second,
 * freshly loaded profile. New content goes to a file beside the target and replaces it only at the
 * commit, so failures are provoked by holding the target open. A file that did not load whole must
 * be copied to a free backup name before the first save over it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileTestFiles.h"
#include "profile/AtomicFileWriter.h"
#include "profile/XmlProfile.h"

namespace {

class XmlProfileSave : public testing::Test {
protected:
    CTempFolder folder;
    // Uses folder in its initializer and so has to be declared after it.
    CString path = folder / L"profile.xml";

    // A handle that lets others read and write the file but not rename over it:
    // while it is open, any save that writes must fail.
    HANDLE BlockReplacing(LPCWSTR file) {
        // FILE_SHARE_DELETE is left out on purpose: replacing a file by a rename needs delete
        // access to it, which this handle then refuses. The caller closes the handle.
        return CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
};

TEST_F(XmlProfileSave, SavedProfileLoadsAgainEqual) {
    CXmlProfile profile;
    // None of the values is empty, because a load drops keys with an empty value and the two
    // profiles would then differ.
    const wchar_t* const values[] = {
        L"plain", L"a \"quoted\" <tag> & more", L"&amp; literally", L"tab\tand\r\nbreak",
        L"  blanks kept  ", L"\u4e2d\u6587 \u00e9\u00e8 \U0001F600", L"/>", L"'single'",
    };
    int i = 0;
    for (const wchar_t* value : values) {
        CString key;
        // The key names carry markup characters too, so names are escaped as well as values. i
        // grows here, before the next line tests it: Key<0> goes to the "Odd" section and Key<1>
        // to "Even".
        key.Format(L"Key<%d>&\"", i++);
        EXPECT_TRUE(profile.WriteString(i % 2 ? L"Odd & \"Sec\"" : L"Even", key, value));
    }
    profile.WriteInt(L"Numbers", L"Negative", -12345);
    ASSERT_TRUE(profile.SaveAs(path));
    EXPECT_FALSE(profile.IsDirty());

    CXmlProfile loaded;
    ASSERT_TRUE(loaded.Load(path));
    // Compares every section, key, value and flag at once, including their order.
    EXPECT_EQ(Describe(profile), Describe(loaded));
    EXPECT_STREQ(L"-12345", loaded.GetString(L"numbers", L"negative", L""));
}

TEST_F(XmlProfileSave, WrittenFileMatchesTheGoldenFile) {
    // The same settings, written by hand in another layout: ANSI text, no
    // declaration, other indentation, a comment. Saving gives the canonical form.
    const std::string messy =
        "<profile>\n  <section name=\"GUI\"><key name=\"Lang\" value=\"Fran&#231;ais\"/>\n"
        "<!-- chosen by the user --><key name=\"Fontname\" value=\"Tahoma\"/></section>\n"
        "<section name=\"PmrDevice\" readonly=\"1\"><key name=\"Type\" value=\"105\" readonly=\"1\"/>"
        "<key name=\"Serial\" value=\"A&amp;B &quot;1&quot; &lt;2&gt;\"/></section>"
        "<section name=\"Profile\"><key name=\"InUse\" value=\"0\"/><key name=\"Gone\" value=\"\"/></section>"
        "</profile>";
    // The bytes are plain ASCII; the c with cedilla is given as the reference &#231;, so the
    // result does not depend on the system's ANSI code page.
    WriteFileBytes(folder / L"messy.xml", std::vector<BYTE>(messy.begin(), messy.end()));
    const std::vector<BYTE> golden = CTempFolder::ReadBytes(TestProgramFolder() + L"\\testdata\\profile\\Golden.xml");
    ASSERT_FALSE(golden.empty());

    CXmlProfile profile;
    ASSERT_TRUE(profile.Load(folder / L"messy.xml"));
    // Serialize must give the same bytes that SaveAs writes below. The key "Gone" has an empty
    // value, is dropped by the load and so cannot appear.
    EXPECT_EQ(golden, profile.Serialize());
    ASSERT_TRUE(profile.SaveAs(path));
    EXPECT_EQ(golden, CTempFolder::ReadBytes(path));

    // The golden file itself loads and saves unchanged.
    CXmlProfile again;
    // path now holds the same bytes as the golden file, as just checked.
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(golden, again.Serialize());
}

TEST_F(XmlProfileSave, EmptyKeysAndKeylessSectionsAreNotWritten) {
    CXmlProfile profile;
    profile.WriteString(L"Kept", L"k", L"v");
    profile.WriteString(L"Kept", L"EmptyValue", L"");
    profile.WriteString(L"Cleared", L"a", L"1");
    // Removes the section's only key; the section then has nothing to write.
    profile.WriteString(L"Cleared", L"a", nullptr);
    // A key without a name is not written, so this section is left out as well.
    profile.WriteString(L"NamelessOnly", L"", L"x");
    const std::wstring expected = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<profile>\r\n"
                                  L"\t<section name=\"Kept\">\r\n\t\t<key name=\"k\" value=\"v\"/>\r\n"
                                  L"\t\t<key name=\"EmptyValue\" value=\"\"/>\r\n\t</section>\r\n</profile>\r\n";
    EXPECT_EQ(Utf16WithBom(expected), profile.Serialize());

    // The key with an empty value is written, but not read back.
    ASSERT_TRUE(profile.SaveAs(path));
    CXmlProfile loaded;
    ASSERT_TRUE(loaded.Load(path));
    // Saving and loading is therefore not an exact round trip for empty values.
    EXPECT_EQ(L"Kept{k=v;}", Describe(loaded));
}

TEST_F(XmlProfileSave, UnchangedContentIsNotWrittenAgain) {
    CXmlProfile profile;
    profile.WriteString(L"Calibration", L"MeasureCount3", L"40");
    ASSERT_TRUE(profile.SaveAs(path));

    // Another program starts and writes back the same value.
    CXmlProfile other;
    ASSERT_TRUE(other.Load(path));
    // Writing the same value still sets the dirty flag, so the flag alone cannot tell Save that
    // the file is up to date.
    EXPECT_TRUE(other.WriteInt(L"Calibration", L"MeasureCount3", 40));
    EXPECT_TRUE(other.IsDirty());
    // With the target held, a save that tried to replace it would fail; success below shows that
    // nothing was written.
    HANDLE block = BlockReplacing(path);
    ASSERT_NE(INVALID_HANDLE_VALUE, block);
    EXPECT_TRUE(other.Save()) << "a save that changes nothing must not touch the file";
    EXPECT_FALSE(other.IsDirty());

    // A real change cannot be written while the file is held, and says so.
    other.WriteInt(L"Calibration", L"MeasureCount3", 41);
    EXPECT_FALSE(other.Save());
    EXPECT_TRUE(other.IsDirty());
    CloseHandle(block);
    // The failed save left the profile dirty, so the same object can simply try again once the
    // file is free.
    EXPECT_TRUE(other.Save());
    CXmlProfile reread;
    reread.Load(path);
    EXPECT_STREQ(L"41", reread.GetString(L"Calibration", L"MeasureCount3", L""));
}

TEST_F(XmlProfileSave, FailedSaveLeavesTheOldFileAndNoLeftovers) {
    CXmlProfile profile;
    profile.WriteString(L"GUI", L"Lang", L"English");
    ASSERT_TRUE(profile.SaveAs(path));
    const std::vector<BYTE> before = CTempFolder::ReadBytes(path);

    profile.WriteString(L"GUI", L"Lang", L"Deutsch");
    HANDLE block = BlockReplacing(path);
    ASSERT_NE(INVALID_HANDLE_VALUE, block);
    EXPECT_FALSE(profile.SaveAs(path));
    CloseHandle(block);
    EXPECT_TRUE(profile.IsDirty());
    EXPECT_EQ(before, CTempFolder::ReadBytes(path));
    // The listing shows that the file for the new content was removed after the failure.
    EXPECT_EQ(std::vector<CString>{L"profile.xml"}, folder.List());

    // Neither a folder that does not exist nor an empty path may clear the dirty flag, or the
    // change would be lost without notice.
    EXPECT_FALSE(profile.SaveAs(folder / L"missing\\profile.xml"));
    EXPECT_FALSE(profile.SaveAs(L""));
    EXPECT_TRUE(profile.IsDirty());
    EXPECT_EQ(std::vector<CString>{L"profile.xml"}, folder.List());
}

TEST_F(XmlProfileSave, InterruptedWriteBeforeTheReplaceLeavesTheOldFile) {
    const std::vector<BYTE> old{'o', 'l', 'd'};
    WriteFileBytes(path, old);
    {
        // The inner block ends the writer's life without a Commit; its destructor has to remove
        // the file beside the target.
        CAtomicFileWriter writer(path);
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.Write("new content", 11));
        EXPECT_EQ(2u, folder.List().size()) << "the new content goes to a file beside the target";
        EXPECT_EQ(old, CTempFolder::ReadBytes(path));
        // The program stops here: no Commit.
    }
    EXPECT_EQ(old, CTempFolder::ReadBytes(path));
    EXPECT_EQ(std::vector<CString>{L"profile.xml"}, folder.List());

    CAtomicFileWriter writer(path);
    EXPECT_TRUE(writer.Write("new", 3));
    // Only Commit puts the new content in place. The side file is gone right after it, while the
    // writer still exists.
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ((std::vector<BYTE>{'n', 'e', 'w'}), CTempFolder::ReadBytes(path));
    EXPECT_EQ(std::vector<CString>{L"profile.xml"}, folder.List());
}

TEST_F(XmlProfileSave, SaveWithoutPathWritesNothing) {
    CXmlProfile profile;
    profile.WriteString(L"S", L"k", L"v");
    // Without a path, Save returns TRUE but leaves the profile dirty, so TRUE alone does not mean
    // that the changes are on disk.
    EXPECT_TRUE(profile.Save());
    EXPECT_TRUE(profile.IsDirty());
    EXPECT_TRUE(folder.List().empty());
}

// A file that was not read whole is copied aside before the first save over it.
TEST_F(XmlProfileSave, DamagedFileIsBackedUpBeforeItIsReplaced) {
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"wrong root", Utf16WithBom(L"<settings><section name=\"S\"><key name=\"k\" value=\"1\"/></section></settings>")},
        {"duplicate section", Utf16WithBom(L"<profile><section name=\"A\"><key name=\"a\" value=\"1\"/></section>"
                                           L"<section name=\"A\"><key name=\"b\" value=\"2\"/></section></profile>")},
        {"cut short", Utf16WithBom(L"<profile><section name=\"A\"><key name=\"a\" value=\"1\"/></sec")},
        {"big-endian", {0xFE, 0xFF, 0, '<'}},
        {"oversized", std::vector<BYTE>(4 * 1024 * 1024 + 10, ' ')},
        {"nested too deep", Utf16WithBom(L"<profile>" + Nested(L"s", 5000) + L"</profile>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case: a Device.xml.bak left by an earlier case would push the next
        // copy to another name.
        CTempFolder own;
        const CString file = own / L"Device.xml";
        WriteFileBytes(file, c.bytes);
        CXmlProfile profile;
        EXPECT_FALSE(profile.Load(file));
        profile.WriteString(L"Profile", L"InUse", L"1");
        ASSERT_TRUE(profile.Save());
        EXPECT_STREQ(own / L"Device.xml.bak", profile.GetBackupPath());
        // The copy has the file's exact bytes, even for a file whose content was refused unread as
        // text, such as the big-endian one.
        EXPECT_EQ(c.bytes, CTempFolder::ReadBytes(own / L"Device.xml.bak"));

        CXmlProfile reread;
        EXPECT_TRUE(reread.Load(file));
        EXPECT_STREQ(L"1", reread.GetString(L"Profile", L"InUse", L""));

        // One copy is enough: later saves replace the file as usual.
        profile.WriteString(L"Profile", L"InUse", L"0");
        ASSERT_TRUE(profile.Save());
        // Device.xml and its one backup; a second copy would make three.
        EXPECT_EQ(2u, own.List().size());
    }
}

TEST_F(XmlProfileSave, BackupNeverReplacesAnEarlierBackup) {
    const std::vector<BYTE> damaged = Utf16WithBom(L"<wrong/>");
    const std::vector<BYTE> earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    WriteFileBytes(path, damaged);
    // The first backup name is already taken, so the copy has to go to the next one, ".1.bak".
    WriteFileBytes(path + L".bak", earlier);
    CXmlProfile profile;
    profile.Load(path);
    profile.WriteString(L"S", L"k", L"v");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(earlier, CTempFolder::ReadBytes(path + L".bak"));
    EXPECT_STREQ(path + L".1.bak", profile.GetBackupPath());
    EXPECT_EQ(damaged, CTempFolder::ReadBytes(path + L".1.bak"));
}

TEST_F(XmlProfileSave, NoBackupForMissingOrEmptyFiles) {
    CXmlProfile profile;
    // There is no file at path yet, so the save creates it and has nothing to preserve.
    profile.Load(path);
    profile.WriteString(L"S", L"k", L"v");
    ASSERT_TRUE(profile.Save());
    WriteFileBytes(folder / L"empty.xml", {});
    profile.Load(folder / L"empty.xml");
    profile.WriteString(L"S", L"k", L"v");
    ASSERT_TRUE(profile.Save());
    EXPECT_TRUE(profile.GetBackupPath().IsEmpty());
    // The two saved files, profile.xml and empty.xml, and no backup beside them.
    EXPECT_EQ(2u, folder.List().size());
}

TEST_F(XmlProfileSave, DamagedFileThatCannotBeCopiedIsNotReplaced) {
    const std::vector<BYTE> damaged = Utf16WithBom(L"<wrong/>");
    WriteFileBytes(path, damaged);
    CXmlProfile profile;
    profile.Load(path);
    profile.WriteString(L"S", L"k", L"v");
    // Every backup name is taken by a folder, so no copy can be made.
    CreateDirectoryW(path + L".bak", nullptr);
    // With ".bak" above, ".1.bak" to ".99.bak" make 100 names taken.
    for (int n = 1; n < 100; ++n) {
        CString name;
        name.Format(L"%s.%d.bak", path.GetString(), n);
        CreateDirectoryW(name, nullptr);
    }
    // Save gives up instead of replacing content that has no copy, and the change stays in memory,
    // still marked dirty.
    EXPECT_FALSE(profile.Save());
    EXPECT_TRUE(profile.IsDirty());
    EXPECT_EQ(damaged, CTempFolder::ReadBytes(path));
}

}  // namespace
