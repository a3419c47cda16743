// The program folder as the installer prepares it, on folders of a test folder:
// made with its access list, refused when it is no folder of the product's own
// (nothing changed then), and an earlier installation protected again with all it
// holds, or not used when that cannot be done, or moved aside as a whole when users
// could change it.
#include <gtest/gtest.h>

#include <functional>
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

// The running user's account, as SID text.
std::wstring RunningUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
    std::vector<BYTE> user(256);
    DWORD size = 0;
    const BOOL read = GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
    CloseHandle(token);
    return read ? SidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) : L"";
}

// A list that lets everyone do anything, passed on to what is made inside.
bool OpenToEveryone(HANDLE entry) {
    PSECURITY_DESCRIPTOR open = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open, nullptr))
        return false;
    const bool set = SetKernelObjectSecurity(entry, DACL_SECURITY_INFORMATION, open) != FALSE;
    LocalFree(open);
    return set;
}

HANDLE OpenWithBackupSemantics(const std::wstring& path, ACCESS_MASK access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The list an elevated setup gives what it writes (administrators and the system may
// change it, users read and run), its owner left as it is.
bool SetOnlyAdministratorsMayChange(const std::wstring& path) {
    const wchar_t* const administratorsOnly = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
    PSECURITY_DESCRIPTOR list = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(administratorsOnly, SDDL_REVISION_1, &list, nullptr))
        return false;
    const HANDLE entry = OpenWithBackupSemantics(path, WRITE_DAC);
    const SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    const bool set = entry != INVALID_HANDLE_VALUE && SetKernelObjectSecurity(entry, parts, list);
    if (entry != INVALID_HANDLE_VALUE) CloseHandle(entry);
    LocalFree(list);
    return set;
}

bool MakeOpenToEveryone(const std::wstring& path) {
    const HANDLE entry = OpenWithBackupSemantics(path, WRITE_DAC);
    if (entry == INVALID_HANDLE_VALUE) return false;
    const bool set = OpenToEveryone(entry);
    CloseHandle(entry);
    return set;
}

// What the setup does with the folder before it installs: prepares it and, when it is
// an earlier installation users could change, moves that aside.
FolderVerdict PrepareAsSetupDoes(const InstallFolderRequest& request, MoveAsideOutcome* outcome) {
    *outcome = MoveAsideOutcome();
    const FolderVerdict verdict = PrepareInstallFolder(request);
    return verdict == FolderVerdict::MoveAside ? MoveAsideEarlierInstallation(request, outcome) : verdict;
}

// Runs work on a thread of its own with only about bytes of the thread's stack left
// for it: how deep the work's calls nest is then bounded well below any stack Windows
// gives a program's thread.
void RunWithStackLeft(size_t bytes, const std::function<void()>& work) {
    struct Job {
        size_t bytes;
        const std::function<void()>& work;
    } job{bytes, work};
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* parameter) WINAPI -> DWORD {
            const Job& job = *static_cast<const Job*>(parameter);
            // The bounds of the thread's own stack (Windows 8 and later; Wine has it).
            using StackLimitsFn = void(WINAPI*)(PULONG_PTR, PULONG_PTR);
            const auto stackLimits = reinterpret_cast<StackLimitsFn>(reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits")));
            ULONG_PTR lowest = 0, highest = 0;
            if (!stackLimits) return 1;
            stackLimits(&lowest, &highest);
            const size_t spare = reinterpret_cast<ULONG_PTR>(&lowest) - lowest;
            volatile BYTE* taken = static_cast<BYTE*>(__builtin_alloca(spare - job.bytes));
            taken[0] = 0;
            job.work();
            return taken[0];
        },
        &job, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    ASSERT_EQ(0u, code) << "the thread's stack could not be told";
}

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
    // folder, and would refuse every request). What the running user owns stands in for
    // what administrators own on Windows: Wine makes that user the owner of everything.
    InstallFolderRequest Request(const std::wstring& folder, bool earlierInstallation = false) const {
        InstallFolderRequest request;
        request.folder = folder;
        request.earlierInstallation = earlierInstallation;
        request.systemFolders = {Base()};
        request.alsoAdministrative = {RunningUser()};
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

// Access is checked when a handle is opened: a user who could change an earlier
// installation may keep a handle to it (or to anything it holds) that no list the
// setup gives it takes back, and change it through that handle after the setup. So
// such an installation is never protected again where it is: it is moved aside as a
// whole, nothing in it opened or taken over, and the folder is made afresh with its
// list in one call. What the kept handle changes afterwards is the moved folder.
TEST_F(InstallFolderTest, AnEarlierInstallationUsersCouldChangeIsMovedAsideAndAHandleKeptOnItChangesNothingNew) {
    const std::wstring folder = Base() + L"\\Tapdeck", lang = folder + L"\\Lang";
    const std::wstring aside = folder + L" (earlier installation 1)";
    const struct {
        const char* what;
        std::wstring openToEveryone;  // the entry users may change
        std::wstring kept;            // what the user keeps a handle with WRITE_DAC to
    } cases[] = {
        {"the folder itself", folder, folder},
        {"a folder it holds", lang, lang},
        {"a file it holds", lang + L"\\TD_ENG.dat", folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::wstring& made : {folder, lang}) ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
        for (const std::wstring& file : {folder + L"\\QvAUCpyMng.exe", lang + L"\\TD_ENG.dat"}) WriteText(file, "earlier");
        ASSERT_TRUE(MakeOpenToEveryone(c.openToEveryone));
        const HANDLE kept = OpenWithBackupSemantics(c.kept, WRITE_DAC);
        ASSERT_NE(INVALID_HANDLE_VALUE, kept);

        MoveAsideOutcome moved;
        EXPECT_EQ(FolderVerdict::Ready, PrepareAsSetupDoes(Request(folder, true), &moved));
        EXPECT_TRUE(OpenToEveryone(kept));
        CloseHandle(kept);
        EXPECT_EQ(std::vector<std::wstring>(), OpenToUsers(folder)) << "the kept handle changed the new folder";
        EXPECT_FALSE(Exists(folder + L"\\QvAUCpyMng.exe")) << "the new folder took over what users could change";
        EXPECT_FALSE(Exists(lang));
        EXPECT_EQ(aside, moved.movedTo);
        EXPECT_EQ("earlier", ReadText(aside + L"\\QvAUCpyMng.exe"));
        EXPECT_EQ("earlier", ReadText(aside + L"\\Lang\\TD_ENG.dat"));
        CTempFolder::RemoveTree(aside.c_str());
        CTempFolder::RemoveTree(folder.c_str());
    }
}

// Earlier installations moved aside before stay where they are: the next one goes
// beside them. A handle kept without delete sharing keeps the installation from
// being moved: the setup refuses it, says so, and the installation stays as it was.
// So it does when every name beside it is taken, or when a folder above it is one
// users may replace.
TEST_F(InstallFolderTest, AnEarlierInstallationIsMovedBesideThoseMovedBeforeOrLeftWhereItIsWithTheCause) {
    const std::wstring folder = Base() + L"\\Tapdeck";
    for (const std::wstring& earlier : {folder + L" (earlier installation 1)", folder + L" (earlier installation 2)",
                                        folder})
        ASSERT_TRUE(CreateDirectoryW(earlier.c_str(), nullptr));
    WriteText(folder + L"\\QvAUCpyMng.exe", "earlier");
    ASSERT_TRUE(MakeOpenToEveryone(folder));
    MoveAsideOutcome moved;

    const HANDLE held = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(FolderVerdict::Refused, PrepareAsSetupDoes(Request(folder, true), &moved));
    EXPECT_EQ(MoveAsideCause::InUse, moved.cause);
    CloseHandle(held);
    EXPECT_EQ("earlier", ReadText(folder + L"\\QvAUCpyMng.exe"));
    EXPECT_FALSE(Exists(folder + L" (earlier installation 3)"));

    // Outside the folders Windows keeps for administrators, below the user's own.
    InstallFolderRequest usersOwn = Request(folder, true);
    usersOwn.systemFolders.clear();
    EXPECT_EQ(FolderVerdict::Refused, MoveAsideEarlierInstallation(usersOwn, &moved));
    EXPECT_EQ(MoveAsideCause::ReplaceableAbove, moved.cause);
    EXPECT_EQ("earlier", ReadText(folder + L"\\QvAUCpyMng.exe"));

    EXPECT_EQ(FolderVerdict::Ready, PrepareAsSetupDoes(Request(folder, true), &moved));
    EXPECT_EQ(MoveAsideCause::None, moved.cause);
    EXPECT_EQ(folder + L" (earlier installation 3)", moved.movedTo);
    EXPECT_EQ("earlier", ReadText(moved.movedTo + L"\\QvAUCpyMng.exe"));
    EXPECT_EQ(std::vector<std::wstring>(), OpenToUsers(folder));

    // Every name beside it taken.
    for (int number = 4; number <= 999; ++number) {
        const std::wstring name = folder + L" (earlier installation " + std::to_wstring(number) + L")";
        ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
    }
    ASSERT_TRUE(MakeOpenToEveryone(folder));
    WriteText(folder + L"\\QvAUCpyMng.exe", "second");
    EXPECT_EQ(FolderVerdict::Refused, PrepareAsSetupDoes(Request(folder, true), &moved));
    EXPECT_EQ(MoveAsideCause::NoFreeName, moved.cause);
    EXPECT_EQ(L"", moved.movedTo);
    EXPECT_EQ("second", ReadText(folder + L"\\QvAUCpyMng.exe"));
}

// Before Vista, what a direct member of the computer's Administrators group owns counts
// as the administrators': there the member's own account owns what the setup and the
// copy manager write. From Vista on the group owns that, and an administrator's own
// programs run without elevation: as the owner of what the account owns they may
// re-permission it, so an installation the account owns is moved aside. Here the running
// user owns the installation (Wine makes it the owner of everything) under a list only
// administrators may change; the test decides the system's version and the group's
// members.
TEST_F(InstallFolderTest, AnInstallationAMemberOfTheAdministratorsOwnsIsTheirsOnlyBeforeVista) {
    const std::wstring folder = Base() + L"\\Tapdeck";
    const std::wstring member = RunningUser();
    ASSERT_NE(L"", member);
    const std::vector<std::wstring> otherMember = {L"S-1-5-21-1004336348-1177238915-682003330-500"};
    const struct {
        const char* what;
        DWORD version;
        std::vector<std::wstring> members;
        FolderVerdict verdict;
    } systems[] = {
        {"Windows XP, the owner a member", 5, {otherMember[0], member}, FolderVerdict::Ready},
        {"Windows XP, the owner no member", 5, otherMember, FolderVerdict::MoveAside},
        {"Windows XP, the members unknown", 5, {}, FolderVerdict::MoveAside},
        {"Windows Vista, the owner a member", 6, {member}, FolderVerdict::MoveAside},
        {"Windows 10, the owner a member", 10, {member}, FolderVerdict::MoveAside},
        {"a version that could not be read, the owner a member", 0, {member}, FolderVerdict::MoveAside},
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.what);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteText(folder + L"\\QvAUCpyMng.exe", "earlier");
        for (const std::wstring& entry : {folder, folder + L"\\QvAUCpyMng.exe"})
            ASSERT_TRUE(SetOnlyAdministratorsMayChange(entry)) << testing::PrintToString(entry);
        InstallFolderRequest request = Request(folder, true);
        request.alsoAdministrative.clear();
        request.administrators = {system.version, [&] { return system.members; }};
        EXPECT_EQ(system.verdict, PrepareInstallFolder(request));
        CTempFolder::RemoveTree(folder.c_str());
    }
    // The setup asks this system: its true version, and its group's members.
    const AdministratorsOwnership thisSystem = ThisSystemsAdministrators();
    EXPECT_GE(thisSystem.systemMajorVersion, 5u);
    using MembersFn = std::vector<std::wstring> (*)();
    ASSERT_NE(nullptr, thisSystem.members.target<MembersFn>());
    EXPECT_EQ(&LocalAdministrators, *thisSystem.members.target<MembersFn>());
}

// The product loads components of other products from its own folder, which no setup
// of ours brings. Moved aside with the earlier installation, they are never carried
// over (users could have changed them): the setup tells which ones the moved folder
// holds, from its listing alone.
TEST_F(InstallFolderTest, TheOutsideComponentsAMovedInstallationHoldsAreTold) {
    const std::wstring folder = Base() + L"\\Tapdeck";
    for (const std::wstring& made : {folder, folder + L"\\PalmoUITextInput.exe"})
        ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    for (const wchar_t* file : {L"\\uQRVA.dll", L"\\WIRELET.DLL", L"\\Tapdeck.exe"}) WriteText(folder + file, "earlier");
    ASSERT_TRUE(MakeOpenToEveryone(folder));
    InstallFolderRequest request = Request(folder, true);
    request.outsideComponents = {L"Wirelet.dll", L"Palmora_Varu_w7.dll", L"uQRVA.dll", L"PalmoUITextInput.exe"};
    MoveAsideOutcome moved;
    ASSERT_EQ(FolderVerdict::Ready, PrepareAsSetupDoes(request, &moved));
    EXPECT_EQ((std::vector<std::wstring>{L"Wirelet.dll", L"uQRVA.dll"}), moved.outsideLeft);
    EXPECT_FALSE(Exists(folder + L"\\uQRVA.dll"));
    EXPECT_EQ("earlier", ReadText(moved.movedTo + L"\\uQRVA.dll"));
}

// Between the earlier installation's move and the new folder's making, another
// program may put a folder, a file or a link at the path: a user may make folders in
// a drive's root. What took the path is moved aside as well, as itself, and the folder
// is made anew; when it cannot be moved (a program holds it without sharing its
// delete) or comes back every time, the setup refuses with the path taken and the
// earlier installation moved: what the setup registers must never name a folder it did
// not make.
TEST_F(InstallFolderTest, WhatTakesThePathAfterTheMoveIsMovedAsideTooOrTheSetupSaysThePathIsTaken) {
    const std::wstring folder = Base() + L"\\Tapdeck", target = Elsewhere() + L"\\Target";
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    WriteText(target + L"\\Victim.txt", "someone else's");
    const std::wstring targetSecurity = SecurityText(target);
    enum Taker { kFolder, kFile, kLink };
    const struct {
        const char* what;
        Taker taker;
        int rounds;  // how often the path is taken
        bool held;   // kept open without delete sharing
        FolderVerdict verdict;
        size_t takenAside;
    } cases[] = {
        {"a folder", kFolder, 1, false, FolderVerdict::Ready, 1},
        {"a file", kFile, 1, false, FolderVerdict::Ready, 1},
        // Wine opens what the link leads to, never the link: the setup leaves it (Windows
        // opens the link itself, and moves it aside as the folder above).
        {"a link to a folder elsewhere", kLink, 1, false, FolderVerdict::Refused, 0},
        {"a folder, three times", kFolder, 3, false, FolderVerdict::Ready, 3},
        {"a folder held open", kFolder, 1, true, FolderVerdict::Refused, 0},
        {"a folder every time", kFolder, 100, false, FolderVerdict::Refused, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteText(folder + L"\\QvAUCpyMng.exe", "earlier");
        ASSERT_TRUE(MakeOpenToEveryone(folder));
        InstallFolderRequest request = Request(folder, true);
        int planted = 0;
        HANDLE held = INVALID_HANDLE_VALUE;
        request.pathFreed = [&] {
            if (planted == c.rounds) return;
            ++planted;
            if (c.taker == kFile) {
                WriteText(folder, "someone else's");
            } else if (c.taker == kLink) {
                ASSERT_NO_FATAL_FAILURE(Link(folder, target));
            } else {
                ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
                WriteText(folder + L"\\QvAUCpyMng.exe", "someone else's");
            }
            if (c.held)
                held = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        };
        MoveAsideOutcome moved;
        EXPECT_EQ(c.verdict, PrepareAsSetupDoes(request, &moved));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        const std::wstring earlier = folder + L" (earlier installation 1)";
        EXPECT_EQ(earlier, moved.movedTo) << "the earlier installation went back onto what took its path";
        EXPECT_EQ("earlier", ReadText(earlier + L"\\QvAUCpyMng.exe"));
        EXPECT_EQ(c.takenAside, moved.takenAside.size());
        for (size_t i = 0; i < moved.takenAside.size(); ++i)
            EXPECT_EQ(folder + L" (found in its place " + std::to_wstring(i + 1) + L")", moved.takenAside[i]);
        if (c.verdict == FolderVerdict::Ready) {
            EXPECT_EQ(MoveAsideCause::None, moved.cause);
            EXPECT_FALSE(Exists(folder + L"\\QvAUCpyMng.exe"));
            EXPECT_EQ(std::vector<std::wstring>(), OpenToUsers(folder));
            const std::wstring taken = moved.takenAside[0] + (c.taker == kFolder ? L"\\QvAUCpyMng.exe" : L"");
            if (c.taker != kLink) {
                EXPECT_EQ("someone else's", ReadText(taken));
            }
        } else {
            EXPECT_EQ(MoveAsideCause::PathTaken, moved.cause);
            const std::wstring taken = c.taker == kLink ? folder + L"\\Victim.txt" : folder + L"\\QvAUCpyMng.exe";
            EXPECT_EQ("someone else's", ReadText(taken)) << "what took the path was changed";
        }
        EXPECT_EQ(targetSecurity, SecurityText(target)) << "the link was followed";
        EXPECT_EQ("someone else's", ReadText(target + L"\\Victim.txt"));
        for (const std::wstring& aside : moved.takenAside) {
            if (c.taker == kFile) DeleteFileW(aside.c_str());
            else CTempFolder::RemoveTree(aside.c_str());
        }
        if (c.taker == kLink) {
            EXPECT_TRUE(RemoveHostEntry(Narrow(folder)));
        }
        CTempFolder::RemoveTree(earlier.c_str());
        CTempFolder::RemoveTree(folder.c_str());
        ASSERT_FALSE(Exists(folder));
    }
}

// A user who could write into an earlier installation may nest folders in it far
// deeper than any path can name. The walk over what it holds keeps no stack for each
// level and goes no deeper than any installation's folders lie: such an installation
// is refused (the setup's exit code 6) before anything is changed, and one as deep as
// the deepest accepted is protected again. It runs here with little stack left.
TEST_F(InstallFolderTest, AnEarlierInstallationNestedDeeperThanAnyIsRefusedWithoutAStackForEachLevel) {
    const std::wstring folder = Base() + L"\\Tapdeck";
    const struct {
        int depth;
        FolderVerdict verdict;
    } nests[] = {{32, FolderVerdict::Ready}, {33, FolderVerdict::Refused}, {3000, FolderVerdict::Refused}};
    for (const auto& nest : nests) {
        SCOPED_TRACE(nest.depth);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        const std::wstring done = Elsewhere() + L"\\nested-" + std::to_wstring(nest.depth);
        ASSERT_TRUE(MakeHostNest(Narrow(folder), nest.depth, Narrow(done)));
        const std::wstring security = SecurityText(folder);
        FolderVerdict verdict = FolderVerdict::Unprotected;
        RunWithStackLeft(64 * 1024, [&] { verdict = PrepareInstallFolder(Request(folder, true)); });
        EXPECT_EQ(nest.verdict, verdict);
        if (nest.verdict != FolderVerdict::Ready) EXPECT_EQ(security, SecurityText(folder)) << "something was changed";
        ASSERT_TRUE(RemoveHostTree(Narrow(folder)));
    }
}

}  // namespace
