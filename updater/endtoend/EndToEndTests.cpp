// The updaters end to end: a product installed at one version is brought to the next
// from real servers (nginx over HTTP, an FTP server), through the real download and
// copy managers, and every way the update can go wrong leaves it as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EndToEndSupport.h"
#include "FolderLink.h"
#include "TempFolder.h"
#include "TestSigner.h"
#include "TransferTestSupport.h"
#include "UpdaterResourceIds.h"
#include "framework/transfer/HttpFileObject.h"
#include "updateserver/UpdateServerStandin.h"

using namespace e2e;

namespace {

const char kDownloadManager[] = "QvAUDnldMng.exe";
const char kCopyManager[] = "QvAUCpyMng.exe";

// The copy manager as another process of the user could start it: elevated, on the
// user's own update folder.
std::string CopyManagerByHand() {
    return std::string("\"") + InstalledProduct::kFolder + "\\QvAUCpyMng.exe\" /automode:1 /source:\"" +
           InstalledProduct::UpdateFolder() + "\"";
}

std::string Command(int autoMode) {
    return std::string("\"") + InstalledProduct::kFolder + "\\QvAUDnldMng.exe\" /se:PRO /lang:ENU /automode:" +
           std::to_string(autoMode) + " /quorra:0";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One of the user's shell folders named elsewhere (as folder redirection does) while
// the object lives; the value before comes back at its end.
class ShellFolderScope {
public:
    ShellFolderScope(const char* name, const std::string& path) : m_name(name) {
        RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        char before[MAX_PATH * 2] = {};
        DWORD size = sizeof before - 1;
        m_had = RegQueryValueExA(m_key, name, nullptr, &m_type, reinterpret_cast<BYTE*>(before), &size) == ERROR_SUCCESS;
        m_before = before;
        RegSetValueExA(m_key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
    }
    ~ShellFolderScope() {
        if (m_had)
            RegSetValueExA(m_key, m_name, 0, m_type, reinterpret_cast<const BYTE*>(m_before.c_str()),
                           static_cast<DWORD>(m_before.size() + 1));
        else
            RegDeleteValueA(m_key, m_name);
        RegCloseKey(m_key);
    }
    ShellFolderScope(const ShellFolderScope&) = delete;
    ShellFolderScope& operator=(const ShellFolderScope&) = delete;

private:
    static constexpr char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const char* m_name;
    HKEY m_key = nullptr;
    bool m_had = false;
    DWORD m_type = REG_EXPAND_SZ;
    std::string m_before;
};

class UpdaterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InOwnPrefix()) GTEST_SKIP() << "installs a product: runs only in the test command's own prefix";
        ASSERT_TRUE(ReadUpdateServers(servers)) << "the update servers of the test command are not running";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string("/") + test->name();
        RemoveTree(servers.Local(folder));
        RemoveTree(servers.Local("/slow" + folder));
        ASSERT_TRUE(standin.Start());
    }
    void TearDown() override {
        RemoveLink();
        standin.Stop();
    }

    // What the product must look like when an update left it alone.
    void ExpectUnchanged(const char* what) {
        EXPECT_EQ("1.20", product.VersionFile()) << what;
        EXPECT_EQ("1.20", product.RegisteredVersion()) << what;
        EXPECT_FALSE(Exists(std::string(InstalledProduct::kFolder) + "\\Added-1.30.txt")) << what;
        const auto started = product.Started();
        EXPECT_EQ(started.end(), std::find(started.begin(), started.end(), "QvAuMng.exe")) << what;
    }
public:
    // The ways a published update is spoilt.
    void ChangeArchive(VersionStep&, const std::string& archive) {
        std::string bytes = ReadFileText(archive);
        bytes[bytes.size() / 2] ^= 0x20;
        WriteFileText(archive, bytes);
    }
    void BreakTransfers(VersionStep& step, const std::string& archive) {
        MakeFolders(StandinFile("/pub"));
        WriteFileText(StandinFile("/pub/Update130.zip"), ReadFileText(archive));
        updserver::Fault drop;
        drop.dropAfter = 3000;  // every time
        standin.SetFault("/pub/Update130.zip", drop);
        step.url = standin.HttpUrl("/pub/Update130.zip");
    }
    void ForgePatchSignature(VersionStep& step, const std::string&) {
        step.archive.patchSignature = TestSignature("another library").GetString();
    }
    // The publisher's firmware version information, served where the software's is.
    void ServeFirmwareInformation(VersionStep& step, const std::string&) { step.kind = "firmware"; }
    // The newest version information names the step before it (1.28, which the 1.30
    // release was made on); another release the publisher signed (1.25) is served in its
    // place, which would have 1.30 applied on 1.25.
    void SpliceAnotherReleaseIntoTheChain(VersionStep& step, const std::string&) {
        VersionStep other{"1.25", servers.Http(folder + "/Update125.zip"),
                          PublishArchive(servers.Local(folder + "/Update125.zip"), "e2e_step_125.dll", "1.25")};
        PublishSigned(servers.Local(folder + "/v128.xml"), VersionInfoXml(other));
        step.minVersion = "1.28";
        step.infoFile = servers.Http(folder + "/v128.xml");
    }
    // A version information the publisher issued before the newest one this user's
    // updaters have accepted, served again.
    void ReplayOlderInformation(VersionStep& step, const std::string&) {
        product.SetUserText("AU_LastIssued", "20250301000000");
        step.issued = "20250201000000";
    }
    // Another process of the user lists an older library the publisher signed (for the
    // release 1.10) and starts the elevated copy manager on it.
    void ListOlderSignedLibrary(VersionStep&, const std::string&) {
        const std::string folder = InstalledProduct::UpdateFolder();
        MakeFolders(folder);
        const std::string library = ReadFileText(BuildFolder() + "\\e2e_step_125.dll");
        WriteFileText(folder + "\\Old.dll", library);
        WriteFileText(folder + "\\LocalUpdateInfo.xml",
                      "<?xml version=\"1.0\" ?>\r\n<LocalUpdateInfo><ITEM version=\"1.10\"><SEQ></SEQ>"
                      "<PCH size=\"0\" path=\"Old.dll\" name=\"Update.dll\" sig=\"" +
                          std::string(TestPatchSignature("1.10", "Update.dll", library).GetString()) +
                          "\"/></ITEM></LocalUpdateInfo>");
    }
    // Another process of the user makes the folder above its update folder lead to
    // another folder (as if to "C:\Windows"), whose "Temp" holds a list naming a file
    // there, and starts the elevated copy manager on the user's update folder.
    void LinkAParentOfTheUpdateFolder(VersionStep&, const std::string&) {
        const std::string parent = InstalledProduct::UpdateFolder().substr(0, InstalledProduct::UpdateFolder().rfind('\\'));
        RemoveTree(parent);
        RemoveTree(kVictimFolder);
        MakeFolders(std::string(kVictimFolder) + "\\Temp");
        WriteFileText(std::string(kVictimFolder) + "\\Temp\\Victim.dll", "someone else's");
        WriteFileText(std::string(kVictimFolder) + "\\Temp\\LocalUpdateInfo.xml",
                      "<?xml version=\"1.0\" ?>\r\n<LocalUpdateInfo><ITEM version=\"1.30\"><SEQ></SEQ>"
                      "<PCH size=\"0\" path=\"Victim.dll\" name=\"Update.dll\" sig=\"\"/></ITEM></LocalUpdateInfo>");
        ASSERT_TRUE(linktest::MakeFolderLink(parent, kVictimFolder));
        linked = parent;
    }
    void RemoveLink() {
        if (!linked.empty()) linktest::RemoveFolderLink(linked);
        linked.clear();
    }
    static constexpr char kVictimFolder[] = "C:\\e2e-someone-elses";
    // Where a link on the user's banner folder leads.
    static constexpr char kBannerTarget[] = "C:\\e2e-banner-target";
    static std::vector<std::string> FilesIn(const std::string& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }
    std::string linked;
    // A file of the product that cannot be replaced: held open by a program that has
    // not let go of it. (A read-only attribute would not stop the tests' process,
    // which runs as the machine's superuser.)
    void HoldProductFile(VersionStep&, const std::string&) {
        held = CreateFileA((std::string(InstalledProduct::kFolder) + "\\Version.txt").c_str(), GENERIC_READ, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    HANDLE held = INVALID_HANDLE_VALUE;
protected:
    std::string StandinFile(const std::string& path) const {
        std::string local = std::string(CStringA(standinFolder.Path()));
        for (char c : path) local += c == '/' ? '\\' : c;
        return local;
    }

    UpdateServers servers;
    std::string folder;  // this test's files on the servers
    InstalledProduct product;
    CTempFolder standinFolder;
    updserver::UpdateServer standin{std::wstring(standinFolder.Path())};
};

// Version 1.20 becomes 1.30 in three steps, as a user in automatic mode gets it: the
// newest version information comes from nginx and names the step before it on the
// FTP server, which names the first step on the project's stand-in (whose archive
// transfer breaks off once and is taken up where it broke). Each step is checked,
// downloaded with progress, unpacked, handed to the copy manager and installed; the
// last step also updates the copy manager, which puts its new copy in place itself;
// the copy manager starts the further updater the last step asks for, and the
// download manager starts the manager again.
TEST_F(UpdaterEndToEnd, AProductIsUpdatedFromTheServersToTheNextVersion) {
    VersionStep first{"1.25", standin.HttpUrl("/pub/Update125.zip"),
                      PublishArchive(StandinFile("/pub/Update125.zip"), "e2e_step_125.dll", "1.25")};
    updserver::Fault dropOnce;
    dropOnce.dropAfter = 4000;
    dropOnce.times = 2;  // the size query fetches it once before the download
    standin.SetFault("/pub/Update125.zip", dropOnce);
    PublishSigned(StandinFile("/pub/v125.xml"), VersionInfoXml(first));

    VersionStep second{"1.28", servers.Ftp(folder + "/Update128.zip"),
                       PublishArchive(servers.Local(folder + "/Update128.zip"), "e2e_step_128.dll", "1.28"), "1.25",
                       standin.HttpUrl("/pub/v125.xml")};
    PublishSigned(servers.Local(folder + "/v128.xml"), VersionInfoXml(second));

    // Large enough, and served slowly enough, to be watched on its way.
    VersionStep last{"1.30", servers.Http("/slow" + folder + "/Update130.zip"),
                     PublishArchive(servers.Local("/slow" + folder + "/Update130.zip"), "e2e_step_130.dll", "1.30",
                                    500000),
                     "1.28", servers.Ftp(folder + "/v128.xml"), 1};
    PublishSigned(servers.Local(folder + "/verinfo.xml"), VersionInfoXml(last));

    product.Install("1.20", servers.Http(folder + "/verinfo.xml"));
    RunningUpdater run(Command(1));
    ASSERT_TRUE(run.Started());
    std::set<std::string> shown;
    std::string offered;
    bool copyManagerSeen = false;
    const bool ended = run.WaitUntil(
        [&] {
            if (HWND window = UpdaterWindow(kDownloadManager)) {
                shown.insert(ControlText(window, IDC_AU_UPPER_TEXT));
                const std::string version = ControlText(window, IDC_AU_VERSION);
                if (Contains(version, "Tapdeck ")) offered = version;
            }
            copyManagerSeen |= UpdaterWindow(kCopyManager) != nullptr;
            return run.Ended();
        },
        180000);
    ASSERT_TRUE(ended) << "the run did not end";

    EXPECT_EQ("Tapdeck 1.30", offered);
    const bool partway = std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
        return Contains(text, "Current file ") && !Contains(text, " 0%") && !Contains(text, "100%");
    });
    EXPECT_TRUE(partway) << "no download was seen on its way";
    EXPECT_TRUE(copyManagerSeen);

    // The new version is in place.
    EXPECT_EQ("1.30", product.VersionFile());
    EXPECT_EQ("1.30", product.RegisteredVersion());
    for (const char* step : {"1.25", "1.28", "1.30"})
        EXPECT_TRUE(Exists(std::string(InstalledProduct::kFolder) + "\\Added-" + step + ".txt")) << step;
    EXPECT_EQ((std::vector<std::string>{"QvAuMng.exe", "Tapdeck Manager.exe"}), product.Started());
    EXPECT_EQ(0u, product.UserFlag("AUWAITCOPYER"));
    EXPECT_EQ(1u, product.UserFlag("UP_AU_COPY"));
    EXPECT_EQ(1u, product.UserFlag("SKIPAU"));
    EXPECT_FALSE(Exists(InstalledProduct::UpdateFolder()));
    EXPECT_FALSE(Exists(std::string(InstalledProduct::kFolder) + "\\UpdateStaging"));
    // The copy manager's new copy is in place (no manager of the user's rights could
    // replace an installation's file under UAC).
    const std::string copyManager = ReadFileText(std::string(InstalledProduct::kFolder) + "\\QvAUCpyMng.exe");
    EXPECT_TRUE(copyManager.size() > 16 && copyManager.compare(copyManager.size() - 16, 16, "NEW COPY MANAGER") == 0);
    EXPECT_FALSE(Exists(std::string(InstalledProduct::kFolder) + "\\_QvAUCpyMng.exe"));

    // Each server saw its part: nginx the newest file, its signature and the watched
    // archive; the FTP server the step before; the stand-in the first step, resumed.
    const std::string log = ReadFileText(servers.accessLog);
    for (const std::string& request : {"GET " + folder + "/verinfo.xml 200", "GET " + folder + "/verinfo.xml.sig 200",
                                       "GET /slow" + folder + "/Update130.zip 200"})
        EXPECT_TRUE(Contains(log, request)) << request;
    bool resumed = false;
    for (const auto& r : standin.Requests()) resumed |= r.path == "/pub/Update125.zip" && r.range == "bytes=4000-";
    EXPECT_TRUE(resumed);
}

// nginx sends the rest of a file whose transfer broke off: a transfer continues from
// the partial file with a range request, which nginx answers with the rest (206).
TEST_F(UpdaterEndToEnd, NginxSendsTheRestOfAFileWhoseTransferBrokeOff) {
    const std::string path = "/slow" + folder + "/Update130.zip";
    const std::string content = Content(600000, 7);
    MakeFolders(servers.Local("/slow" + folder));
    WriteFileText(servers.Local(path), content);
    CTempFolder downloads;
    const std::string target = std::string(CStringA(downloads.Path())) + "\\Update130.zip";
    TransferTestOwner owner;
    RunningTransfer<CHttpFileObject> http;
    http->SetOwner(&owner);
    HANDLE cancel = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    ASSERT_TRUE(http->Open(servers.Http(path).c_str(), "", "", "", ""));
    http->Download(target.c_str(), true, cancel, 1);
    // nginx sends it slowly: stop it on its way.
    const DWORD start = GetTickCount();
    while (ReadFileText(target).size() < 100000 && GetTickCount() - start < 30000) Sleep(20);
    SetEvent(cancel);
    owner.Collect(http.Busy());
    const size_t partial = ReadFileText(target).size();
    ASSERT_GE(partial, 100000u);
    ASSERT_LT(partial, content.size());

    ASSERT_TRUE(http->Open(servers.Http(path).c_str(), "", "", "", ""));
    http->Download(target.c_str(), true, cancel, 1);
    const auto reports = owner.Collect(http.Busy(), 60000);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_TRUE(ReadFileText(target) == content);
    CloseHandle(cancel);
    EXPECT_TRUE(Contains(ReadFileText(servers.accessLog),
                         "GET " + path + " 206 range=[bytes=" + std::to_string(partial) + "-]"));
}

// Whatever goes wrong, the installed product stays as it was, the user's update folder
// goes, and the further updater is not started: each case shows its error on the page
// of the program that found it, and Finish ends the run. Among them the attacks on an
// update's trust: the firmware's signed file served as the software's, a replayed
// older version information, another signed release put in a chain in place of the
// step a release was made on, and, with the copy manager started elevated by another
// process of the user, an older library the publisher signed and a link on a folder
// above the user's update folder.
TEST_F(UpdaterEndToEnd, UpdatesThatGoWrongLeaveTheProductAsItWas) {
    struct Case {
        const char* what;
        const char* finder;   // the program that shows the error
        int error;
        std::string entry;    // the library's name in the archive
        void (UpdaterEndToEnd::*spoil)(VersionStep& step, const std::string& archive);
        bool copyManagerByHand = false;  // another process starts the copy manager itself
    };
    const Case cases[] = {
        {"a version information the publisher did not sign", kDownloadManager, 30, "", nullptr},
        {"an archive changed on the server", kDownloadManager, 31, "", &UpdaterEndToEnd::ChangeArchive},
        {"an archive entry that leaves the folder", kDownloadManager, 17, "..\\..\\Update.dll", nullptr},
        {"a transfer that keeps breaking off", kDownloadManager, 22, "", &UpdaterEndToEnd::BreakTransfers},
        {"a patch library the publisher did not sign", kCopyManager, 32, "", &UpdaterEndToEnd::ForgePatchSignature},
        {"a product file that cannot be replaced", kCopyManager, 9, "", &UpdaterEndToEnd::HoldProductFile},
        {"the firmware's version information served as the software's", kDownloadManager, 35, "",
         &UpdaterEndToEnd::ServeFirmwareInformation},
        {"a replayed older version information", kDownloadManager, 36, "", &UpdaterEndToEnd::ReplayOlderInformation},
        {"another signed release served as the step before", kDownloadManager, 38, "",
         &UpdaterEndToEnd::SpliceAnotherReleaseIntoTheChain},
        {"an older signed library listed", kCopyManager, 37, "", &UpdaterEndToEnd::ListOlderSignedLibrary, true},
        {"a link on a folder above the update folder", kCopyManager, 27, "",
         &UpdaterEndToEnd::LinkAParentOfTheUpdateFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = servers.Local(folder + "/Update130.zip");
        VersionStep step{"1.30", servers.Http(folder + "/Update130.zip"),
                         PublishArchive(archive, "e2e_step_130.dll", "1.30", 0, c.entry)};
        product.Install("1.20", servers.Http(folder + "/verinfo.xml"));
        if (c.spoil) (this->*c.spoil)(step, archive);
        PublishSigned(servers.Local(folder + "/verinfo.xml"), VersionInfoXml(step));
        if (c.error == 30) WriteFileText(servers.Local(folder + "/verinfo.xml.sig"), std::string(128, 'a'));

        RunningUpdater run(c.copyManagerByHand ? CopyManagerByHand() : Command(1));
        ASSERT_TRUE(run.Started());
        const std::string expected = "(error : " + std::to_string(c.error) + ").";
        HWND page = nullptr;
        std::string upper;
        const bool shown = run.WaitUntil(
            [&] {
                page = UpdaterWindow(c.finder);
                upper = page ? ControlText(page, IDC_AU_UPPER_TEXT) : "";
                return Contains(upper, expected) || run.Ended();
            },
            120000);
        EXPECT_TRUE(shown && Contains(upper, expected)) << "shown: " << upper;
        if (page) Press(page, IDC_AU_FINISH);
        EXPECT_TRUE(run.WaitUntil([&] { return run.Ended(); }, 60000)) << "the run did not end";
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        ExpectUnchanged(c.what);
        if (!linked.empty()) {
            // Nothing where the link led was touched.
            EXPECT_EQ("someone else's", ReadFileText(std::string(kVictimFolder) + "\\Temp\\Victim.dll"));
            EXPECT_TRUE(Exists(std::string(kVictimFolder) + "\\Temp\\LocalUpdateInfo.xml"));
            RemoveLink();
            RemoveTree(kVictimFolder);
        } else {
            EXPECT_FALSE(Exists(InstalledProduct::UpdateFolder()));
        }
        EXPECT_FALSE(Exists(InstalledProduct::UpdateFolder() + "\\..\\..\\Update.dll"));
        standin.ClearFaults();
    }
}

// The elevated copy manager never reads or writes the user's profile by path. Another
// process of the user plants a cached banner list naming a library to fetch, makes the
// banner folder a link into another folder (the installation folder, in the attack),
// and starts the copy manager on an update it prepared: the update goes through, no
// banner is fetched and nothing is written where the link leads.
TEST_F(UpdaterEndToEnd, TheCopyManagerLeavesTheUsersBannerFolderAlone) {
    product.Install("1.20", servers.Http(folder + "/verinfo.xml"));
    const std::string updateFolder = InstalledProduct::UpdateFolder();
    MakeFolders(updateFolder);
    const std::string library = ReadFileText(BuildFolder() + "\\e2e_step_128.dll");
    WriteFileText(updateFolder + "\\Update128.dll", library);
    WriteFileText(updateFolder + "\\LocalUpdateInfo.xml",
                  "<?xml version=\"1.0\" ?>\r\n<LocalUpdateInfo><ITEM version=\"1.28\"><SEQ></SEQ>"
                  "<PCH size=\"0\" path=\"Update128.dll\" name=\"Update.dll\" sig=\"" +
                      std::string(TestPatchSignature("1.28", "Update.dll", library).GetString()) +
                      "\"/></ITEM></LocalUpdateInfo>");

    MakeFolders(StandinFile("/pub"));
    WriteFileText(StandinFile("/pub/wininet.dll"), "a library of the user's choosing");
    RemoveTree(kBannerTarget);
    MakeFolders(kBannerTarget);
    WriteFileText(std::string(kBannerTarget) + "\\bannerinfo_1.xml",
                  "<BannerInfo><banner><lang>en</lang><img>" + standin.HttpUrl("/pub/wininet.dll") +
                      "</img><link></link></banner></BannerInfo>");
    const std::string banner = updateFolder.substr(0, updateFolder.rfind('\\')) + "\\Banner";
    RemoveTree(banner);
    ASSERT_TRUE(linktest::MakeFolderLink(banner, kBannerTarget));
    linked = banner;

    RunningUpdater run(CopyManagerByHand());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitUntil([&] { return run.Ended(); }, 120000)) << "the run did not end";
    EXPECT_EQ("1.28", product.VersionFile());
    EXPECT_EQ("1.28", product.RegisteredVersion());
    EXPECT_FALSE(Exists(std::string(kBannerTarget) + "\\wininet.dll"));
    EXPECT_TRUE(standin.Requests().empty()) << standin.Requests().front().path;
    EXPECT_EQ((std::vector<std::string>{"bannerinfo_1.xml"}), FilesIn(kBannerTarget));
    RemoveLink();
    RemoveTree(kBannerTarget);
}

// A user whose application-data folder is reached through a link (a profile moved to
// another drive, say) is updated as any other: the copy manager follows a link on that
// folder or above it, which leads to a folder as much the user's own as one the
// user's settings name directly (a link below it is still refused, see above).
TEST_F(UpdaterEndToEnd, AUserWhoseApplicationDataIsReachedThroughALinkIsUpdated) {
    const std::string moved = "C:\\e2e-moved-profile", linkedProfile = "C:\\e2e-linked-profile";
    RemoveTree(moved);
    MakeFolders(moved + "\\Roaming");
    ASSERT_TRUE(linktest::MakeFolderLink(linkedProfile, moved));
    linked = linkedProfile;
    {
        ShellFolderScope appData("AppData", linkedProfile + "\\Roaming");
        ASSERT_EQ(linkedProfile + "\\Roaming\\Ostrel\\Tapdeck\\Temp", InstalledProduct::UpdateFolder());
        VersionStep step{"1.28", servers.Http(folder + "/Update128.zip"),
                         PublishArchive(servers.Local(folder + "/Update128.zip"), "e2e_step_128.dll", "1.28")};
        PublishSigned(servers.Local(folder + "/verinfo.xml"), VersionInfoXml(step));
        product.Install("1.20", servers.Http(folder + "/verinfo.xml"));

        RunningUpdater run(Command(1));
        ASSERT_TRUE(run.Started());
        std::string copyManagerSaid;
        const bool ended = run.WaitUntil(
            [&] {
                if (HWND page = UpdaterWindow(kCopyManager)) copyManagerSaid = ControlText(page, IDC_AU_UPPER_TEXT);
                return run.Ended();
            },
            180000);
        EXPECT_TRUE(ended) << "the run did not end; the copy manager said: " << copyManagerSaid;
        EXPECT_EQ("1.28", product.VersionFile());
        EXPECT_EQ("1.28", product.RegisteredVersion());
        EXPECT_EQ((std::vector<std::string>{"Tapdeck Manager.exe"}), product.Started());
        EXPECT_FALSE(Exists(InstalledProduct::UpdateFolder()));
    }
    RemoveLink();
    RemoveTree(moved);
}

// Cancel stops the run while it downloads and while it unpacks; nothing is installed.
TEST_F(UpdaterEndToEnd, CancelWhileDownloadingOrUnpackingLeavesTheProductAsItWas) {
    struct Case {
        const char* what;
        const char* path;   // where the archive is served (slowly or at full speed)
        size_t padding;
        bool (*when)(HWND dialog);
    } cases[] = {
        {"while downloading", "/slow", 2000000,
         [](HWND dialog) {
             const std::string upper = ControlText(dialog, IDC_AU_UPPER_TEXT);
             return Contains(upper, "Current file ") && !Contains(upper, " 0%");
         }},
        {"while unpacking", "", 24000000,
         [](HWND dialog) {
             // The total bar's second half belongs to the unpacking.
             const std::string lower = ControlText(dialog, IDC_AU_LOWER_TEXT);
             const size_t at = lower.find("Total progress ");
             return at != std::string::npos && atoi(lower.c_str() + at + 15) > 50 && !Contains(lower, "100%");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = std::string(c.path) + folder + "/Update130.zip";
        VersionStep step{"1.30", servers.Http(path),
                         PublishArchive(servers.Local(path), "e2e_step_130.dll", "1.30", c.padding)};
        PublishSigned(servers.Local(folder + "/verinfo.xml"), VersionInfoXml(step));
        product.Install("1.20", servers.Http(folder + "/verinfo.xml"));
        RunningUpdater run(Command(1));
        ASSERT_TRUE(run.Started());
        HWND dialog = nullptr;
        const bool reached = run.WaitUntil(
            [&] {
                dialog = UpdaterWindow(kDownloadManager);
                return (dialog && c.when(dialog)) || run.Ended();
            },
            120000);
        ASSERT_TRUE(reached && dialog && !run.Ended()) << "the moment to cancel was not seen";
        Press(dialog, IDC_AU_CANCEL);
        EXPECT_TRUE(run.WaitUntil([&] { return run.Ended(); }, 60000)) << "the run did not end";
        ExpectUnchanged(c.what);
        EXPECT_FALSE(Exists(InstalledProduct::UpdateFolder()));
        EXPECT_TRUE(product.Started().empty());  // nothing was closed, so nothing is restarted
    }
}

}  // namespace
