/*
 * Checks how a list of unpacked updates goes to a file and comes back from it, in a short form and
 * in a full one. The fixture fills one CUpdateInfo with two items, and a second one reads the
 * file, so what the tests compare has passed through the file. The last test feeds lists that must
 * be refused as a whole, leaving no items behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "framework/model/UpdateInfo.h"

namespace {

// The temporary CStringA lives until the returned std::string has copied its characters.
std::string Ansi(const CString& wide) { return CStringA(wide.GetString()).GetString(); }

// A file that cannot be opened reads as empty text. One read of at most 65536 bytes is made, so a
// longer file would come back cut off.
std::string ReadText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text(65536, '\0');
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    // CREATE_ALWAYS empties an existing file, so a short text leaves no tail of a longer one
    // written to the same path before.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::unique_ptr<CUpdateItem> PreparedItem(const std::string& folder, const char* version, const char* name) {
    auto item = std::make_unique<CUpdateItem>();
    item->m_strVersion = version;
    item->m_strUrl = (std::string("http://updates/") + name + ".zip").c_str();
    item->m_strMinVersion = "1.0";
    item->m_strChainedFile = "http://updates/prev.xml";
    item->m_nState = kItemUnpacked;
    item->m_nSize = 1234;
    item->m_nEntryCount = 1;
    item->m_nUnpackedSize = 5678;
    item->m_strArchivePath = (folder + "\\" + name + ".zip").c_str();
    item->m_strPatchLibraryPath = (folder + "\\" + name + ".dll").c_str();
    item->m_nPatchSize = 910;
    // The name in the archive differs from the file name on disk (Update1-in-archive.dll against
    // Update1.dll), so a mix-up of the two fields shows.
    item->m_strPatchLibraryName = (std::string(name) + "-in-archive.dll").c_str();
    // Makes 128 characters that differ between the items: for "Update1", name[6] is '1', giving 64
    // times 'a' and 64 times '1'. The name must therefore have at least seven characters.
    item->m_strPatchSignature = (std::string(64, 'a') + std::string(64, name[6])).c_str();
    return item;
}

class LocalUpdateList : public ::testing::Test {
protected:
    LocalUpdateList() : folder(Ansi(temp.Path())), list(folder + "\\LocalUpdateInfo.xml") {
        written.AddItem(PreparedItem(folder, "1.2", "Update1"));
        written.AddItem(PreparedItem(folder, "1.3", "Update2"));
    }
    // The order of these members matters: folder is made from temp and list from folder, and
    // members are initialized in the order they are declared.
    CTempFolder temp;
    std::string folder, list;
    CUpdateInfo written{L"Software\\PalmoraTests\\NoSuchKey"};
    CUpdateInfo read{L"Software\\PalmoraTests\\NoSuchKey"};
};

TEST_F(LocalUpdateList, ShortFormCarriesWhatTheCopyManagerNeeds) {
    ASSERT_TRUE(written.SaveLocalUpdateInfo(list.c_str(), TRUE));
    const std::string text = ReadText(list);
    // Position 0, not merely found: the declaration has to open the file.
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" ?>"));
    EXPECT_NE(std::string::npos, text.find("<ITEM version=\"1.2\">"));
    EXPECT_NE(std::string::npos, text.find("path=\"Update1.dll\""));  // relative to the list
    EXPECT_EQ(std::string::npos, text.find("<URL>"));
    EXPECT_EQ(std::string::npos, text.find("<ZIP"));

    // The result 1 means that the list was read; it is not the number of items, which is 2 here.
    ASSERT_EQ(1, read.ReadLocalUpdateInfo(list.c_str()));
    ASSERT_EQ(2, read.GetItemCount());
    for (int i = 0; i < 2; ++i) {
        const CUpdateItem& item = *read.GetItem(i);
        EXPECT_STREQ(i == 0 ? "1.2" : "1.3", item.m_strVersion);
        EXPECT_STREQ("1.0", item.m_strMinVersion);
        // The file holds just "Update1.dll", so reading has to put the list's own folder in front
        // to get the full path back.
        EXPECT_STREQ(written.GetItem(i)->m_strPatchLibraryPath, item.m_strPatchLibraryPath);
        EXPECT_EQ(910, item.m_nPatchSize);
        // The library's signature, and its name it was signed with, travel with it to
        // the copy manager.
        EXPECT_STREQ(written.GetItem(i)->m_strPatchSignature, item.m_strPatchSignature);
        EXPECT_STREQ(written.GetItem(i)->m_strPatchLibraryName, item.m_strPatchLibraryName);
        EXPECT_STREQ("", item.m_strUrl);
        // The items were written in state kItemUnpacked (5). The short form does not carry the
        // state, so the reader keeps the initial kItemNew.
        EXPECT_EQ(0, item.m_nState);
    }
}

TEST_F(LocalUpdateList, FullFormReadsBackWhole) {
    ASSERT_TRUE(written.SaveLocalUpdateInfo(list.c_str(), FALSE));
    ASSERT_EQ(1, read.ReadLocalUpdateInfo(list.c_str()));
    ASSERT_EQ(2, read.GetItemCount());
    // The second item is compared, which also shows that the fields of the first do not spill into
    // it.
    const CUpdateItem& a = *written.GetItem(1);
    const CUpdateItem& b = *read.GetItem(1);
    EXPECT_STREQ(a.m_strUrl, b.m_strUrl);
    EXPECT_STREQ(a.m_strChainedFile, b.m_strChainedFile);
    EXPECT_STREQ(a.m_strArchivePath, b.m_strArchivePath);
    EXPECT_EQ(a.m_nState, b.m_nState);
    EXPECT_EQ(a.m_nSize, b.m_nSize);
    EXPECT_EQ(a.m_nEntryCount, b.m_nEntryCount);
    EXPECT_EQ(a.m_nUnpackedSize, b.m_nUnpackedSize);
}

TEST_F(LocalUpdateList, ListsThatCannotBeRead) {
    struct Case { const char* what; std::string path; std::string content; };
    const Case cases[] = {
        {"no folder part", "LocalUpdateInfo.xml", ""},
        {"another root", list, "<?xml version=\"1.0\" ?><UpdateInfo><ITEM version=\"1\"/></UpdateInfo>"},
        {"not XML", list, "\x01\x02garbage"},
        {"missing file", folder + "\\missing.xml", ""},
        // The list lies in the user's folder: a path in it must name a file beside it.
        {"a library outside the folder", list,
         "<LocalUpdateInfo><ITEM version=\"1.2\"><PCH size=\"1\" path=\"..\\..\\Windows\\x.dll\"/></ITEM>"
         "</LocalUpdateInfo>"},
        {"a library by full path", list,
         "<LocalUpdateInfo><ITEM version=\"1.2\"><PCH size=\"1\" path=\"C:\\Windows\\x.dll\"/></ITEM>"
         "</LocalUpdateInfo>"},
        {"a UNC library", list,
         "<LocalUpdateInfo><ITEM version=\"1.2\"><PCH path=\"\\\\evil\\s\\x.dll\"/></ITEM></LocalUpdateInfo>"},
        {"an archive in a sub-folder", list,
         "<LocalUpdateInfo><ITEM version=\"1.2\"><ZIP path=\"sub\\a.zip\"/><PCH path=\"a.dll\"/></ITEM>"
         "</LocalUpdateInfo>"},
    };
    for (const auto& c : cases) {
        // Cases without content write nothing, and their paths name no file the test has made.
        if (!c.content.empty()) WriteText(c.path, c.content);
        // An item is put in before each read, so the count of 0 below shows that a failed read
        // also drops what the list held.
        read.AddItem(std::make_unique<CUpdateItem>());
        EXPECT_EQ(0, read.ReadLocalUpdateInfo(c.path.c_str())) << c.what;
        EXPECT_EQ(0, read.GetItemCount()) << c.what;
    }

    // An item without PCH stays, with no library to bind.
    WriteText(list, "<LocalUpdateInfo><ITEM version=\"1.2\"><SEQ>1.0</SEQ></ITEM></LocalUpdateInfo>");
    ASSERT_EQ(1, read.ReadLocalUpdateInfo(list.c_str()));
    ASSERT_EQ(1, read.GetItemCount());
    EXPECT_STREQ("", read.GetItem(0)->m_strPatchLibraryPath);
}

}  // namespace
