// The program folder as the installer prepares it, on folders of a test folder:
// made with its access list, refused when it is no folder of the product's own
// (nothing changed then), and an earlier installation protected again with all it
// holds, or not used when that cannot be done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FolderLink.h"
#include "HostEntries.h"
#include "InstallFolder.h"
#include "OpenToUsers.h"
#include "TempFolder.h"

using namespace installtrust;

namespace {

std::wstring Wide(const CString& text) { return std::wstring(text.GetString()); }
std::string Narrow(const std::wstring& text) { return std::string(CStringA(text.c_str()).GetString()); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteText(const std::wstring& path, const std::string& text) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << testing::PrintToString(path);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadText(const std::wstring& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(path.c_str());
    return std::string(bytes.begin(), bytes.end());
}

class InstallFolderTest : public testing::Test {
protected:
    void TearDown() override {
        // A link goes before the test folder: removing the tree would follow it.
        for (const std::string& link : m_links) RemoveHostEntry(link);
    }

    // A request for a folder in the test folder, which stands in for a folder Windows
    // keeps for administrators (the user's own temporary folder above it is no such
    // folder, and would refuse every request).
    InstallFolderRequest Request(const std::wstring& folder, bool earlierInstallation = false) const {
        InstallFolderRequest request;
        request.folder = folder;
        request.earlierInstallation = earlierInstallation;
        request.systemFolders = {Base()};
        return request;
    }

    std::wstring Base() const { return Wide(m_base.Path()); }
    std::wstring Elsewhere() const { return Wide(m_elsewhere.Path()); }

    void Link(const std::wstring& link, const std::wstring& target) {
        ASSERT_TRUE(linktest::MakeFolderLink(Narrow(link), Narrow(target))) << testing::PrintToString(link);
        m_links.push_back(Narrow(link));
    }

    CTempFolder m_base;
    CTempFolder m_elsewhere;  // where links lead
    std::vector<std::string> m_links;
};

TEST_F(InstallFolderTest, AFolderThatDoesNotExistIsMadeWithItsAccessListAsAreTheFoldersOnTheWay) {
    const std::wstring maker = Base() + L"\\OSTREL", folder = maker + L"\\Tapdeck";
    ASSERT_EQ(FolderVerdict::Ready, PrepareInstallFolder(Request(folder)));
    for (const std::wstring& made : {maker, folder}) {
        ASSERT_TRUE(Exists(made)) << testing::PrintToString(made);
        EXPECT_EQ(std::vector<std::wstring>(), OpenToUsers(made)) << testing::PrintToString(made);
    }
    // What a folder made without it looks like here: the read-back tells them apart.
    const std::wstring plain = Base() + L"\\Plain";
    ASSERT_TRUE(CreateDirectoryW(plain.c_str(), nullptr));
    EXPECT_NE(std::vector<std::wstring>(), OpenToUsers(plain));
}

// Each of these is refused before anything is made or changed.
TEST_F(InstallFolderTest, AFolderThatIsNoneOfItsOwnIsRefusedAndNothingChanges) {
    const std::wstring existing = Base() + L"\\Existing", linkTarget = Elsewhere() + L"\\Target";
    ASSERT_TRUE(CreateDirectoryW(existing.c_str(), nullptr));
    WriteText(existing + L"\\wininet.dll", "someone else's");
    ASSERT_TRUE(CreateDirectoryW(linkTarget.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(Link(Base() + L"\\Link", linkTarget));
    ASSERT_NO_FATAL_FAILURE(Link(Base() + L"\\LinkAbove", Elsewhere()));
    WriteText(Base() + L"\\AFile", "a file");

    const struct {
        const char* what;
        InstallFolderRequest request;
        std::wstring notMade;  // a folder the request must not have made
    } cases[] = {
        {"a folder that exists and holds no earlier installation", Request(existing), L""},
        {"a link to another folder", Request(Base() + L"\\Link"), L""},
        {"the same, named as the earlier installation", Request(Base() + L"\\Link", true), L""},
        {"a link on a folder on the way", Request(Base() + L"\\LinkAbove\\Tapdeck"), linkTarget + L"\\..\\Tapdeck"},
        {"a file where a folder on the way would be", Request(Base() + L"\\AFile\\Tapdeck"), L""},
        {"a path through \"..\"", Request(Base() + L"\\Existing\\..\\Other"), Base() + L"\\Other"},
        {"a trailing backslash", Request(Base() + L"\\Other\\"), Base() + L"\\Other"},
        {"slashes", Request(Base() + L"/Other"), Base() + L"\\Other"},
        {"a trailing dot", Request(Base() + L"\\Other."), Base() + L"\\Other"},
        {"a path of another form", Request(L"\\\\?\\" + Base() + L"\\Other"), Base() + L"\\Other"},
        {"a relative path", Request(L"Other"), L""},
        {"a drive's root", Request(Base().substr(0, 3)), L""},
        {"a folder under the user's own folders, which the user may move away",
         InstallFolderRequest{Base() + L"\\Other", false, {}}, Base() + L"\\Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FolderVerdict::Refused, PrepareInstallFolder(c.request));
        if (!c.notMade.empty()) EXPECT_FALSE(Exists(c.notMade));
    }
    EXPECT_EQ("someone else's", ReadText(existing + L"\\wininet.dll"));
    EXPECT_NE(std::vector<std::wstring>(), OpenToUsers(existing)) << "the refused folder's list was changed";
    EXPECT_FALSE(Exists(linkTarget + L"\\..\\Tapdeck"));
    EXPECT_NE(std::vector<std::wstring>(), OpenToUsers(linkTarget)) << "the list where the link leads was changed";
}

TEST_F(InstallFolderTest, AnEarlierInstallationGetsItsAccessListBackOnAllItHolds) {
    const std::wstring folder = Base() + L"\\Tapdeck";
    for (const std::wstring& made : {folder, folder + L"\\Lang", folder + L"\\Lang\\More"})
        ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    const std::vector<std::wstring> held = {folder + L"\\Tapdeck.exe", folder + L"\\Lang\\TD_ENG.dat",
                                            folder + L"\\Lang\\More\\Added.txt"};
    for (const std::wstring& file : held) WriteText(file, "earlier");
    ASSERT_NE(std::vector<std::wstring>(), OpenToUsers(held[0]));

    ASSERT_EQ(FolderVerdict::Ready, PrepareInstallFolder(Request(folder, true)));
    for (const std::wstring& path : {folder, folder + L"\\Lang", folder + L"\\Lang\\More", held[0], held[1], held[2]})
        EXPECT_EQ(std::vector<std::wstring>(), OpenToUsers(path)) << testing::PrintToString(path);
    EXPECT_EQ("earlier", ReadText(held[2]));  // the reset changes access, never content
}

// A link an earlier installation holds is never followed: the folder is refused. An
// entry whose list cannot be set (here a socket of the host, see HostEntries.h) makes
// the folder unprotected.
TEST_F(InstallFolderTest, AnEarlierInstallationWhoseContentCannotBeProtectedIsNotUsed) {
    const std::wstring folder = Base() + L"\\Tapdeck", linkTarget = Elsewhere() + L"\\Target";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(linkTarget.c_str(), nullptr));
    WriteText(linkTarget + L"\\Victim.txt", "someone else's");
    ASSERT_NO_FATAL_FAILURE(Link(folder + L"\\Lang", linkTarget));
    EXPECT_EQ(FolderVerdict::Refused, PrepareInstallFolder(Request(folder, true)));
    EXPECT_NE(std::vector<std::wstring>(), OpenToUsers(linkTarget)) << "the reset followed the link";
    EXPECT_NE(std::vector<std::wstring>(), OpenToUsers(linkTarget + L"\\Victim.txt")) << "the reset followed the link";
    ASSERT_TRUE(RemoveHostEntry(Narrow(folder + L"\\Lang")));

    ASSERT_TRUE(MakeHostSocket(Narrow(folder), "Unreachable"));
    EXPECT_EQ(FolderVerdict::Unprotected, PrepareInstallFolder(Request(folder, true)));
    EXPECT_TRUE(RemoveHostEntry(Narrow(folder) + "\\Unreachable"));
}

// Nothing outside the earlier installation has its owner or access list changed,
// whatever the installation holds. A second name of a file elsewhere (a hard link,
// which a user may make to a file of another) is refused, wherever it lies: resetting
// it would reset the file elsewhere.
TEST_F(InstallFolderTest, AnEarlierInstallationHoldingAHardLinkIsRefusedAndTheFileElsewhereKeepsItsList) {
    const std::wstring folder = Base() + L"\\Tapdeck", victim = Elsewhere() + L"\\Victim.txt";
    for (const std::wstring& made : {folder, folder + L"\\Lang"}) ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    WriteText(folder + L"\\Tapdeck.exe", "earlier");
    WriteText(victim, "someone else's");
    ASSERT_NE(std::vector<std::wstring>(), OpenToUsers(victim));
    const std::wstring victimSecurity = SecurityText(victim);

    const struct {
        const char* what;
        std::wstring link;
    } cases[] = {
        {"in the folder itself", folder + L"\\Added.dll"},
        {"in a folder it holds", folder + L"\\Lang\\TD_ENG.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CreateHardLinkW(c.link.c_str(), victim.c_str(), nullptr));
        EXPECT_EQ(FolderVerdict::Refused, PrepareInstallFolder(Request(folder, true)));
        EXPECT_EQ(victimSecurity, SecurityText(victim)) << "the reset changed the file elsewhere";
        EXPECT_EQ("someone else's", ReadText(victim));
        ASSERT_TRUE(DeleteFileW(c.link.c_str()));
    }
}

// A folder of the earlier installation that becomes a link after it was checked is
// never followed: what the link leads to keeps its owner and access list, and the
// folder is refused. Here the host moves the checked folder away and puts a link in
// its place (Windows and Wine let no program rename a folder the installer holds; on
// Windows a user could turn it into a junction in place, which Wine cannot show).
TEST_F(InstallFolderTest, AFolderThatBecomesALinkAfterItsCheckIsNotFollowed) {
    const std::wstring folder = Base() + L"\\Tapdeck", lang = folder + L"\\Lang", target = Elsewhere() + L"\\Target";
    for (const std::wstring& made : {folder, lang, target}) ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    WriteText(lang + L"\\TD_ENG.dat", "earlier");
    WriteText(target + L"\\Victim.txt", "someone else's");
    const std::vector<std::wstring> elsewhere = {target, target + L"\\Victim.txt"};
    std::vector<std::wstring> securityBefore;
    for (const std::wstring& path : elsewhere) {
        ASSERT_NE(std::vector<std::wstring>(), OpenToUsers(path)) << testing::PrintToString(path);
        securityBefore.push_back(SecurityText(path));
    }

    InstallFolderRequest request = Request(folder, true);
    bool turned = false;
    request.folderChecked = [&](const std::wstring& checked) {
        if (checked != lang || turned) return;
        ASSERT_TRUE(MoveOnHost(Narrow(lang), Narrow(Base() + L"\\Moved")));
        ASSERT_NO_FATAL_FAILURE(Link(lang, target));
        turned = true;
    };
    EXPECT_EQ(FolderVerdict::Refused, PrepareInstallFolder(request));
    ASSERT_TRUE(turned) << "the folder was never handed to the test once checked";
    for (size_t i = 0; i < elsewhere.size(); ++i)
        EXPECT_EQ(securityBefore[i], SecurityText(elsewhere[i])) << testing::PrintToString(elsewhere[i]);
}

}  // namespace
