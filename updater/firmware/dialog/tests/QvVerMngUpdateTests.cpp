// A whole firmware update as a user gets it: QvVerMng, started as the manager starts
// it, finds a simulated second-generation touch controller at firmware N, reads the
// publisher's signed version information from nginx on this machine (the test command
// starts it, and runs these tests in a Wine prefix of their own), offers
// the update in the notification area, and once the user clicks the icon and Start,
// downloads and unpacks the signed image, closes the programs that hold the device,
// flashes the image through the controller's boot loader and starts the programs
// again; the controller then reports N+1 (a close sent while it flashes changes
// nothing). The failures leave the device working:
// a bad signature, a tampered or oversized image, a download cut off, a device that
// never enters its boot loader, and one unplugged while flashing, which the next run
// finishes.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EndToEndSupport.h"
#include "FwDialogLooks.h"
#include "FwStubPrograms.h"
#include "MessagePump.h"
#include "QvVerMngProcess.h"
#include "RegistryValues.h"
#include "ScreenCapture.h"
#include "ShellTrayIcons.h"
#include "TempFolder.h"
#include "TestPublisherKey.h"
#include "TestSigner.h"
#include "TestZip.h"
#include "classlib/String.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"
#include "devicesim/FlashableController.h"
#include "framework/signature/PublisherKey.h"
#include "framework/signature/UpdateSignature.h"
#include "sysutil/Folders.h"
#include "updateserver/UpdateServerStandin.h"

namespace {

using devicesim::FlashableController;
using devicesim::FlashingBehaviour;

const WORD kProduct = 0x2C80;
const WORD kVersionN = 0x6243;         // 3.010203
const WORD kVersionNext = 0x6244;      // 3.010204
const char kVersionNextText[] = "3.010204";
// The version information's section for the product: the dialog names the product
// after it ("Palmora Touch", cut before "TEST").
const char kSection[] = "Palmora_Touch_TEST";
const char kArchivePath[] = "/Tapdeck/fw/PalmoraTouch_3010204.zip";
const size_t kImageBytes = 2 * 1024 + 300;  // three blocks

const wchar_t kSettingsKey[] = L"Software\\OSTREL\\Tapdeck";
const wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

const int kStartButton = 1004;
// The pages' three pictures (dialog pixels): download, flashing, finished.
const RECT kPictures[3] = {{105, 104, 169, 168}, {218, 104, 282, 168}, {331, 104, 395, 168}};
const int kFinishButton = 1006;
const int kMessageLabel = 1013;

// All the monitors, as a screenshot shows them.
RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// --- the publisher's release of firmware N+1 ---

struct FwRelease {
    std::string image;
    std::string archive;
    std::string versionInfo;
    std::string signature;  // of the version information
};

std::string Sha256Hex(const std::string& bytes) {
    Sha256Digest digest;
    EXPECT_TRUE(ComputeSha256(bytes.data(), bytes.size(), digest));
    return HexText(digest.bytes, sizeof(digest.bytes)).GetString();
}

std::string MakeImage(size_t length) {
    std::string image(length, '\0');
    for (size_t i = 0; i < length; ++i) image[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return image;
}

// The version information names the archive by its URL, digest and size, and the
// publisher signs it.
FwRelease MakeRelease(const std::string& archiveUrl, const std::string& image) {
    FwRelease release;
    release.image = image;
    release.archive = BuildTestZip({{"PalmoraTouch.img", image}});
    release.versionInfo = std::string("<?xml version=\"1.0\"?>\r\n<VERINFO>\r\n<KIND>firmware</KIND>"
                                      "<ISSUED>20250101000000</ISSUED>\r\n<SE><RELEASE_2C80><ENG>") + kSection +
                          "</ENG><LANG_COM>" + kSection + "</LANG_COM></RELEASE_2C80></SE>\r\n<" + kSection +
                          "><DOWNLOAD2><VERSION>" + kVersionNextText + "</VERSION><URL>" + archiveUrl +
                          "</URL><SHA256>" + Sha256Hex(release.archive) + "</SHA256><SIZE>" +
                          std::to_string(release.archive.size()) + "</SIZE></DOWNLOAD2></" + kSection +
                          ">\r\n</VERINFO>\r\n";
    release.signature = TestSignature(release.versionInfo).GetString();
    return release;
}

// The image as the boot loader takes it: whole blocks, 0xFF beyond the file.
std::vector<uint8_t> PaddedImage(const std::string& image) {
    std::vector<uint8_t> padded((image.size() + 1023) / 1024 * 1024, 0xFF);
    std::copy(image.begin(), image.end(), padded.begin());
    return padded;
}

// --- the test ---

class QvVerMngUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests' own prefix, whose product settings they may write, and the update
        // servers the test command started.
        ASSERT_TRUE(e2e::InOwnPrefix()) << "run through the test command (PALMORA_STATE)";
        ASSERT_TRUE(e2e::ReadUpdateServers(nginx)) << "the test command starts the update servers";
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_base = "/firmware/" + test.substr(0, test.find('/'));
        ASSERT_TRUE(devicesim::SimDevice::UnplugEverything());
        ASSERT_TRUE(kelvo.SetMode(devicesim::KelvoDriverSim::Absent));
        m_mainFolder = m_folder / L"Tapdeck";
        m_kelvoFolder = m_folder / L"Kelvo";
        ASSERT_TRUE(CFwStubPrograms::Install(m_mainFolder, L"Tapdeck.exe"));
        ASSERT_TRUE(CFwStubPrograms::Install(m_mainFolder, L"Tapdeck Manager.exe"));
        ASSERT_TRUE(CFwStubPrograms::Install(m_kelvoFolder, L"Kelvo.exe"));

        registry.SetText(HKEY_LOCAL_MACHINE, kSettingsKey, L"AU_PublicKey", CString(kTestPublicKey));
        registry.SetText(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Tapdeck.exe", L"Path", m_mainFolder);
        registry.SetText(HKEY_LOCAL_MACHINE, CString(kAppPaths) + L"Kelvo.exe", L"Path", m_kelvoFolder);
        for (LPCWSTR product : {L"Tapdeck", L"Lumbra", L"Kelvo"})
            registry.SetDword(HKEY_CURRENT_USER, CString(L"Software\\OSTREL\\") + product, L"SKIPAU", 0);
        // No firmware updater's temporary folder is left from before.
        CTempFolder::RemoveTree(TempFolder());
    }

    static CString TempFolder() { return GetAppDataFolder() + L"\\Ostrel\\Tapdeck\\Temp"; }

    // A transfer that breaks off is no fault a real server makes: the project's own
    // server stand-in serves the release instead of nginx.
    void UseServerStandin() {
        CreateDirectoryW(m_folder / L"served", nullptr);
        m_standin = std::make_unique<updserver::UpdateServer>(std::wstring(m_folder / L"served"));
        ASSERT_TRUE(m_standin->Start());
    }
    std::string Url(const std::string& path) const {
        return m_standin ? m_standin->HttpUrl(path) : nginx.Http(m_base + path);
    }
    void Put(const std::string& path, const std::string& content) {
        if (m_standin) return m_standin->PutFile(path, content);
        const std::string local = nginx.Local(m_base + path);
        e2e::MakeFolders(local.substr(0, local.rfind('\\')));
        e2e::WriteFileText(local, content);
    }
    // The release as the publisher puts it on the server; the product is told where.
    void Serve(const FwRelease& release) {
        Put("/Tapdeck/verinfo_hw.xml", release.versionInfo);
        Put("/Tapdeck/verinfo_hw.xml.sig", release.signature);
        Put(kArchivePath, release.archive);
        registry.SetText(HKEY_LOCAL_MACHINE, kSettingsKey, L"FU_UrlVerInfo", CString(Url("/Tapdeck/verinfo_hw.xml").c_str()));
    }
    std::string ArchiveUrl() const { return Url(kArchivePath); }
    // What the server was asked for this test, one request a line.
    std::string Requests() const {
        std::string asked;
        if (m_standin) {
            for (const updserver::Request& r : m_standin->Requests())
                asked += r.method + " " + r.path + " " + std::to_string(r.status) + "\n";
            return asked;
        }
        std::istringstream log(e2e::ReadFileText(nginx.accessLog));
        for (std::string line; std::getline(log, line);)
            if (line.find(m_base + "/") != std::string::npos) asked += line + "\n";
        return asked;
    }

    // The programs that hold the device run when the update starts.
    void StartHolders() {
        ASSERT_TRUE(stubs.Start(m_mainFolder, L"Tapdeck.exe"));
        ASSERT_TRUE(stubs.Start(m_kelvoFolder, L"Kelvo.exe"));
    }

    // Starts the updater, waits for its offer in the notification area and clicks it;
    // the dialog's start page, or null. shotName names a screenshot of the offer.
    HWND AcceptOffer(LPCWSTR shotName = nullptr) {
        const std::vector<HWND> iconsBefore = ShellTrayIconWindows();
        m_updater = StartQvVerMng(L"/se:COMMON /lang:ENG");
        if (!m_updater) return nullptr;
        const HWND icon = WaitForNewShellTrayIcon(iconsBefore, 60000);
        EXPECT_TRUE(icon) << "no offer in the notification area; " << Trace();
        if (!icon) return nullptr;
        if (shotName) {
            // The shell shows the offer's balloon a moment after the icon.
            PumpUntil([] { return false; }, 3000);
            CScreenCapture(VirtualScreen()).Save(shotName);
        }
        ClickShellTrayIcon(icon);
        return WaitForVisibleWindow(m_updater, 30000);
    }

    bool WaitForEnd(DWORD timeoutMs) { return PumpUntilEnded(m_updater, timeoutMs); }

    // The device came back with the new firmware: the finished page waits for Finish,
    // which checks the device once more and ends the program.
    // shotName names a screenshot of the finished page.
    bool FinishAfterSuccess(HWND dialog, DWORD timeoutMs, LPCWSTR shotName = nullptr) {
        const bool finished = PumpUntil(
            [&] { return DialogText(dialog, kMessageLabel) == L"Update completed successfully."; }, timeoutMs);
        EXPECT_TRUE(finished) << CStringA(DialogText(dialog, kMessageLabel)).GetString() << "; " << Trace();
        if (!finished) return false;
        // The finished page shows its third picture.
        if (shotName) EXPECT_TRUE(PageShows(dialog, kPictures[2], true, shotName)) << "the finished page";
        ClickDialogButton(dialog, kFinishButton);
        return WaitForEnd(60000);
    }

    // A run that fails before flashing: the error page begins with `error`, and neither
    // the device nor the programs that hold it were touched.
    void FailsBeforeTheDevice(HWND dialog, const FlashableController& controller, const CString& error) {
        ASSERT_TRUE(PumpUntil([&] { return DialogText(dialog, kMessageLabel).Find(error) == 0; }, 90000))
            << CStringA(DialogText(dialog, kMessageLabel)).GetString();
        EXPECT_EQ(controller.Swaps(), 0u);
        EXPECT_EQ(stubs.Log().find(": quit"), std::string::npos) << stubs.Log();
    }
    // Finish on the error page ends the program; the device keeps firmware N and
    // nothing of the download is left.
    void FinishOnTheErrorPage(HWND dialog, const FlashableController& controller) {
        ClickDialogButton(dialog, kFinishButton);
        ASSERT_TRUE(WaitForEnd(30000));
        EXPECT_EQ(controller.NormalVersion(), kVersionN);
        EXPECT_EQ(GetFileAttributesW(TempFolder()), INVALID_FILE_ATTRIBUTES);
    }

    // Waits until the dialog's page shows the picture at r (dialog pixels) or no longer
    // shows it, and saves a screenshot of the page under shotName; false when it did
    // not come to that.
    static bool PageShows(HWND dialog, const RECT& r, bool shown, LPCWSTR shotName) {
        RECT page = {};
        GetWindowRect(dialog, &page);
        // Pixels unlike the page's own colour beside them: the page shades from top to
        // bottom, so each row is compared with the page between the first two pictures.
        const auto pictureThere = [&](const CScreenCapture& shot) {
            const LONG between = (kPictures[0].right + kPictures[1].left) / 2;
            int other = 0;
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) other += shot.At(x, y) != shot.At(between, y);
            return other * 5 > (r.right - r.left) * (r.bottom - r.top);
        };
        std::unique_ptr<CScreenCapture> shot;
        const bool came = PumpUntil([&] {
            shot = std::make_unique<CScreenCapture>(page);
            return pictureThere(*shot) == shown;
        }, 30000);
        EXPECT_TRUE(shot->Save(shotName));  // also what it showed instead
        return came;
    }

    // What the updater said and asked, for a failure's message.
    std::string Trace() const {
        std::string text = "heard:";
        for (const FwBroadcast& b : CFwBroadcastListener::Heard())
            text += " (" + std::to_string(b.first) + "," + std::to_string(b.second) + ")";
        return text + "; asked:\n" + Requests();
    }

    void TearDown() override { EndQvVerMng(m_updater); }

    CTempFolder m_folder;
    devicesim::KelvoDriverSim kelvo;  // absent: only the simulated HID devices count
    e2e::UpdateServers nginx;
    std::string m_base;  // this test's folder on the server
    std::unique_ptr<updserver::UpdateServer> m_standin;
    CRegistryValues registry;
    CFwStubPrograms stubs{m_folder / L"programs.log"};
    CFwBroadcastListener listener;
    HANDLE m_updater = nullptr;
    CString m_mainFolder, m_kelvoFolder;
};

TEST_F(QvVerMngUpdateTest, BringsTheControllerFromNToNextEndToEnd) {
    FlashableController controller;
    ASSERT_TRUE(controller.PlugNormal(kVersionN));
    controller.Run();
    const FwRelease release = MakeRelease(ArchiveUrl(), MakeImage(kImageBytes));
    Serve(release);
    StartHolders();

    const HWND dialog = AcceptOffer(L"firmware_offer_balloon");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(DialogText(dialog, 1010), L"Palmora Touch   FW Version 3.01.0204");
    EXPECT_EQ(DialogText(dialog, kMessageLabel).Find(L"Click"), 0);
    RECT shown = {};
    GetWindowRect(dialog, &shown);
    PumpUntil([&] { return fwlooks::FootSetOff(CScreenCapture(shown)); }, 10000);  // its first drawing
    {
        CScreenCapture page(shown);
        page.Save(L"firmware_offer_page");
        // The skin's title bar and the white page below it.
        EXPECT_NE(page.At(100, 12), page.At(100, 200));
        fwlooks::ExpectFinishedDialog(page);
    }

    ClickDialogButton(dialog, kStartButton);
    // The programs are asked to quit before the device is touched.
    ASSERT_TRUE(stubs.WaitForLine("Tapdeck.exe: quit", 60000)) << stubs.Log();
    ASSERT_TRUE(stubs.WaitForLine("Kelvo.exe: quit", 30000)) << stubs.Log();
    ASSERT_TRUE(PumpUntil([&] { return controller.InBootLoader(); }, 30000));
    // The transfer starts once the boot loader has been quiet for a while.
    ASSERT_TRUE(PumpUntil([&] { return !controller.FlashedImage().empty(); }, 40000));
    // A close while flashing (the installer sends one to every updater) is no cut-off:
    // the flashing goes on to its end below.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    {
        // The total bar is filled from its left end and not yet at its right end; a busy
        // machine may draw the page a little after the transfer started.
        const int barY = 270 + 6;
        const auto barPartlyFilled = [&] {
            CScreenCapture page(shown);
            page.Save(L"firmware_progress_page");
            return page.At(76, barY) != page.At(424, barY);
        };
        EXPECT_TRUE(PumpUntil(barPartlyFilled, 10000));
    }

    ASSERT_TRUE(FinishAfterSuccess(dialog, 90000, L"firmware_finished_page"));
    EXPECT_EQ(controller.NormalVersion(), kVersionNext);
    EXPECT_TRUE(controller.IsPlugged());
    EXPECT_FALSE(controller.InBootLoader());
    EXPECT_EQ(controller.FlashedImage(), PaddedImage(release.image));
    // Checked for the offer, and again for Start: newer both times; after Finish the
    // device is up to date; the check is over at the end.
    EXPECT_EQ(CFwBroadcastListener::Heard(), (std::vector<FwBroadcast>{{2000, 1}, {2001, 0}, {2000, 1}, {2001, 0},
                                                                         {2002, 0}, {1002, 0}}))
        << Trace();
    // The manager and the remote-control program run again; only Kelvo heard 0xF001.
    EXPECT_TRUE(stubs.WaitForLine("Tapdeck Manager.exe: started ", 30000)) << stubs.Log();
    EXPECT_TRUE(PumpUntil([&] { return stubs.Count("Kelvo.exe: ready") == 2; }, 30000)) << stubs.Log();
    EXPECT_EQ(stubs.Log().find("Tapdeck.exe: heard f001"), std::string::npos);
    // Nothing of the download is left.
    EXPECT_EQ(GetFileAttributesW(TempFolder()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(QvVerMngUpdateTest, ChecksEveryDeviceInOneRun) {
    // The first device is up to date; the second one must still be checked (the
    // download engine serves a second check after the first one's end).
    FlashableController upToDate;
    ASSERT_TRUE(upToDate.PlugNormal(kVersionNext));
    std::string error;
    auto other = devicesim::SimDevice::Plug(devicesim::SecondGenTouchController(0x3480, 0x0120), &error);
    ASSERT_TRUE(other) << error;
    Serve(MakeRelease(ArchiveUrl(), MakeImage(kImageBytes)));

    m_updater = StartQvVerMng(L"/se:COMMON /lang:ENG");
    ASSERT_TRUE(m_updater);
    ASSERT_TRUE(WaitForEnd(60000));
    EXPECT_EQ(CFwBroadcastListener::Heard(), (std::vector<FwBroadcast>{{2000, 2}, {2002, 0}, {2002, 1}, {1002, 0}}));
}

TEST_F(QvVerMngUpdateTest, OffersNothingWhenTheVersionInformationIsNotThePublishers) {
    FlashableController controller;
    ASSERT_TRUE(controller.PlugNormal(kVersionN));
    controller.Run();
    FwRelease release = MakeRelease(ArchiveUrl(), MakeImage(kImageBytes));
    release.signature = TestSignature(release.versionInfo + " ").GetString();
    Serve(release);
    const std::vector<HWND> iconsBefore = ShellTrayIconWindows();

    m_updater = StartQvVerMng(L"/se:COMMON /lang:ENG");
    ASSERT_TRUE(m_updater);
    ASSERT_TRUE(WaitForEnd(60000));
    // Checked and found wanting, silently: no offer, nothing fetched beyond the file.
    EXPECT_EQ(CFwBroadcastListener::Heard(), (std::vector<FwBroadcast>{{2000, 1}, {2003, 0}, {1002, 0}}));
    EXPECT_EQ(ShellTrayIconWindows().size(), iconsBefore.size());
    EXPECT_NE(Requests().find("verinfo_hw.xml.sig"), std::string::npos) << Requests();
    EXPECT_EQ(Requests().find(kArchivePath), std::string::npos) << Requests();
    EXPECT_EQ(controller.Swaps(), 0u);
    EXPECT_EQ(controller.NormalVersion(), kVersionN);
}

struct RefusedRelease {
    const char* name;
    void (*spoil)(FwRelease& release, const std::string& archiveUrl);
    int error;
};

void PrintTo(const RefusedRelease& c, std::ostream* os) { *os << c.name; }

class QvVerMngRefusalTest : public QvVerMngUpdateTest, public ::testing::WithParamInterface<RefusedRelease> {};

// The user accepted; the image turns out unusable. The error page says so, the device
// and the programs that hold it are never touched, and Finish ends the program.
TEST_P(QvVerMngRefusalTest, RefusesTheImageAndLeavesTheDeviceAlone) {
    FlashableController controller;
    ASSERT_TRUE(controller.PlugNormal(kVersionN));
    controller.Run();
    FwRelease release = MakeRelease(ArchiveUrl(), MakeImage(kImageBytes));
    GetParam().spoil(release, ArchiveUrl());
    Serve(release);
    StartHolders();

    const HWND dialog = AcceptOffer();
    ASSERT_TRUE(dialog);
    ClickDialogButton(dialog, kStartButton);
    CString expected;
    expected.Format(L"Fail to update. (Error : %d).\n", GetParam().error);
    FailsBeforeTheDevice(dialog, controller, expected);
    EXPECT_NE(DialogText(dialog, kMessageLabel).Find(L"could not be verified"), -1);
    FinishOnTheErrorPage(dialog, controller);
}

const RefusedRelease kRefusedReleases[] = {
    {"TamperedArchive",
     [](FwRelease& release, const std::string&) { release.archive[release.archive.size() / 2] ^= 0x01; }, 31},
    {"OversizedImage",
     [](FwRelease& release, const std::string& url) { release = MakeRelease(url, MakeImage(34 * 1024 + 1)); }, 204},
};

INSTANTIATE_TEST_SUITE_P(Images, QvVerMngRefusalTest, ::testing::ValuesIn(kRefusedReleases),
                         [](const ::testing::TestParamInfo<RefusedRelease>& info) { return info.param.name; });

TEST_F(QvVerMngUpdateTest, ADownloadCutOffFailsCleanly) {
    UseServerStandin();
    FlashableController controller;
    ASSERT_TRUE(controller.PlugNormal(kVersionN));
    controller.Run();
    const FwRelease release = MakeRelease(ArchiveUrl(), MakeImage(kImageBytes));
    Serve(release);
    updserver::Fault cut;
    cut.dropAfter = 100;  // every fetch, resumed ones too: the download cannot complete
    cut.delayPerKbMs = 500;  // slowly: the download page stays a while
    m_standin->SetFault(kArchivePath, cut);
    StartHolders();

    const HWND dialog = AcceptOffer();
    ASSERT_TRUE(dialog);
    ClickDialogButton(dialog, kStartButton);
    EXPECT_TRUE(PageShows(dialog, kPictures[0], true, L"firmware_download_page")) << "the download page";
    FailsBeforeTheDevice(dialog, controller, L"Fail to update. (Error : ");
    // The error page: no picture, the failure in words and Retry.
    EXPECT_TRUE(PageShows(dialog, kPictures[0], false, L"firmware_error_page")) << "the error page";
    EXPECT_EQ(DialogText(dialog, kStartButton), L"Retry");
    FinishOnTheErrorPage(dialog, controller);
}

TEST_F(QvVerMngUpdateTest, ADeviceThatNeverEntersItsBootLoaderKeepsItsFirmware) {
    FlashingBehaviour silent;
    silent.entersBootLoader = false;
    FlashableController controller(silent);
    ASSERT_TRUE(controller.PlugNormal(kVersionN));
    controller.Run();
    Serve(MakeRelease(ArchiveUrl(), MakeImage(kImageBytes)));
    StartHolders();

    const HWND dialog = AcceptOffer();
    ASSERT_TRUE(dialog);
    ClickDialogButton(dialog, kStartButton);
    // Fifty seconds of waiting for the mode change.
    ASSERT_TRUE(PumpUntil([&] { return DialogText(dialog, kMessageLabel).Find(L"Fail to update. (Error : 306).") == 0; },
                          120000));
    EXPECT_TRUE(controller.IsPlugged());
    EXPECT_FALSE(controller.InBootLoader());
    ClickDialogButton(dialog, kFinishButton);
    ASSERT_TRUE(WaitForEnd(30000));
    EXPECT_EQ(controller.NormalVersion(), kVersionN);
    // What was closed for the update runs again.
    EXPECT_TRUE(stubs.WaitForLine("Tapdeck Manager.exe: started ", 30000)) << stubs.Log();
    EXPECT_TRUE(PumpUntil([&] { return stubs.Count("Kelvo.exe: ready") == 2; }, 30000)) << stubs.Log();
}

TEST_F(QvVerMngUpdateTest, AControllerUnpluggedWhileFlashingIsFinishedByTheNextRun) {
    FlashingBehaviour unplugged;
    unplugged.unplugAfterPackets = 20;
    FlashableController controller(unplugged);
    ASSERT_TRUE(controller.PlugNormal(kVersionN));
    controller.Run();
    const FwRelease release = MakeRelease(ArchiveUrl(), MakeImage(kImageBytes));
    Serve(release);

    HWND dialog = AcceptOffer();
    ASSERT_TRUE(dialog);
    ClickDialogButton(dialog, kStartButton);
    // No acknowledgement after the controller left: the run gives up.
    ASSERT_TRUE(PumpUntil([&] { return DialogText(dialog, kMessageLabel).Find(L"Fail to update. (Error : 303).") == 0; },
                          120000));
    EXPECT_FALSE(controller.IsPlugged());
    ClickDialogButton(dialog, kFinishButton);
    ASSERT_TRUE(WaitForEnd(30000));
    EndQvVerMng(m_updater);
    m_updater = nullptr;

    // The controller comes back as its boot loader; the next run flashes it.
    ASSERT_TRUE(controller.PlugBootLoader());
    CFwBroadcastListener::Heard().clear();
    dialog = AcceptOffer();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(CFwBroadcastListener::Count({2001, 0}), 1u);
    ClickDialogButton(dialog, kStartButton);
    ASSERT_TRUE(FinishAfterSuccess(dialog, 150000));
    EXPECT_EQ(controller.NormalVersion(), kVersionNext);
    EXPECT_FALSE(controller.InBootLoader());
    EXPECT_EQ(controller.FlashedImage(), PaddedImage(release.image));
}

}  // namespace
