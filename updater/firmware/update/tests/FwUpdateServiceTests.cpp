// The firmware updater's use of the update framework against the update server
// stand-in: its "FU_" settings and their defaults, a check per device that names the
// product after its section, a second check in the same run, and the download and
// unpacking of a signed image, which stays locked against change until it is flashed.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <thread>

#include "InternetSettingsScope.h"
#include "MessagePump.h"
#include "TempFolder.h"
#include "TestPublisherKey.h"
#include "TestSigner.h"
#include "TestZip.h"
#include "flow/FwUpdateFlow.h"
#include "framework/signature/PublisherKey.h"
#include "update/FwUpdateService.h"
#include "updateserver/UpdateServerStandin.h"

namespace {

const char kArchivePath[] = "/fw/PalmoraTouch_3010204.zip";

// Settings under a key of the test's own (HKEY_LOCAL_MACHINE), removed afterwards.
class SettingsKey {
public:
    SettingsKey() { m_path.Format(L"Software\\PalmoraTests\\FwUpdateService-%lu", GetCurrentProcessId()); }
    ~SettingsKey() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_path);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path);  // the issue time last accepted
    }
    const CString& Path() const { return m_path; }
    void SetText(LPCWSTR name, const CString& text) const {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                       static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

private:
    CString m_path;
};

std::string Sha256Hex(const std::string& bytes) {
    Sha256Digest digest;
    ComputeSha256(bytes.data(), bytes.size(), digest);
    return HexText(digest.bytes, sizeof(digest.bytes)).GetString();
}

class FwUpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        internet.Direct();
        CreateDirectoryW(m_served.Path(), nullptr);
        ASSERT_TRUE(server.Start());
        registry.SetText(L"FU_UrlVerInfo", CString(server.HttpUrl("/verinfo_hw.xml").c_str()));
        registry.SetText(L"AU_PublicKey", CString(kTestPublicKey));
    }

    // The publisher's release: the image in an archive that the signed version
    // information (of the kind given) names with its digest and size.
    void Serve(const std::string& image, const char* kind = "firmware") {
        const std::string archive = BuildTestZip({{"PalmoraTouch.img", image}});
        const std::string info = std::string("<VERINFO><KIND>") + kind +
                                 "</KIND><ISSUED>20250101000000</ISSUED><SE><RELEASE_2C80><LANG_COM>Palmora_Touch_TEST</LANG_COM></RELEASE_2C80>"
                                 "</SE><Palmora_Touch_TEST><DOWNLOAD2><VERSION>3.010204</VERSION><URL>" +
                                 server.HttpUrl(kArchivePath) + "</URL><SHA256>" + Sha256Hex(archive) +
                                 "</SHA256><SIZE>" + std::to_string(archive.size()) +
                                 "</SIZE></DOWNLOAD2></Palmora_Touch_TEST></VERINFO>";
        server.PutFile("/verinfo_hw.xml", info);
        server.PutFile("/verinfo_hw.xml.sig", TestSignature(info).GetString());
        server.PutFile(kArchivePath, archive);
    }

    FwWorkerEnd WaitForWorker(CFwUpdateService& service) {
        FwWorkerEnd end;
        PumpUntil([&] { return !(end = service.PollWorker()).running; }, 60000);
        return end;
    }

    std::unique_ptr<CFwUpdateService> Service() {
        auto service = std::make_unique<CFwUpdateService>(nullptr, MakeFwUpdateSettings(registry.Path()));
        service->SetTempFolder(m_temp.Path());
        return service;
    }

    SettingsKey registry;
    InternetSettingsScope internet;
    CTempFolder m_served, m_temp;
    updserver::UpdateServer server{std::wstring(m_served.Path())};
};

TEST(FwUpdateSettings, DefaultsWhenTheValuesAreMissing) {
    SettingsKey registry;
    auto settings = MakeFwUpdateSettings(registry.Path());
    EXPECT_EQ(settings->GetVersionInfoUrl(), "http://update.ostrel.com/Tapdeck/verinfo_hw.xml");
    EXPECT_EQ(settings->GetVersionInfoFileName(), "verinfo_hw_tf.xml");
    registry.SetText(L"FU_UrlVerInfo", L"https://example.test/fw.xml");
    registry.SetText(L"FU_Tempfile", L"fw_info.xml");
    settings = MakeFwUpdateSettings(registry.Path());
    EXPECT_EQ(settings->GetVersionInfoUrl(), "https://example.test/fw.xml");
    EXPECT_EQ(settings->GetVersionInfoFileName(), "fw_info.xml");
}

TEST_F(FwUpdateServiceTest, ChecksEachDeviceDownloadsAndUnpacksTheImage) {
    const std::string image(3000, '\x5A');
    Serve(image);
    auto owned = Service();
    CFwUpdateService& service = *owned;

    // Up to date, then newer: one run checks device after device.
    EXPECT_EQ(service.CheckVersion(L"RELEASE_2C80", L"ENG", L"3.010204"), 2);
    EXPECT_EQ(service.ItemCount(), 0);
    ASSERT_EQ(service.CheckVersion(L"RELEASE_2C80", L"ENG", L"3.010203"), 1);
    ASSERT_EQ(service.ItemCount(), 1);
    EXPECT_EQ(service.ItemVersion(0), L"3.010204");
    EXPECT_EQ(service.ProductDisplayText(), L"Palmora_Touch_TEST");
    EXPECT_GT(service.MeasureItems(), 0);

    ASSERT_TRUE(service.StartDownload());
    FwWorkerEnd end = WaitForWorker(service);
    ASSERT_EQ(end.exitCode, 0) << end.error;
    ASSERT_TRUE(service.StartUnpack());
    end = WaitForWorker(service);
    ASSERT_EQ(end.exitCode, 0) << end.error;
    const CString imageFile = service.ItemImageFile(0);
    EXPECT_EQ(imageFile, m_temp / L"PalmoraTouch_3010204.bin");
    const std::vector<BYTE> unpacked = CTempFolder::ReadBytes(imageFile);
    EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), image);

    // Held for flashing: nothing can change or delete it meanwhile.
    ASSERT_TRUE(service.HoldImage(imageFile));
    EXPECT_FALSE(DeleteFileW(imageFile));
    EXPECT_EQ(CreateFileW(imageFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    service.ReleaseImage();
    // An image changed after unpacking is not flashed.
    CTempFolder::WriteBytes(imageFile, "changed", 7);
    EXPECT_FALSE(service.HoldImage(imageFile));
    EXPECT_FALSE(service.HoldImage(m_temp / L"other.bin"));
}

// The software's version information, signed by the same publisher, is no firmware
// version information: it is never read as one.
TEST_F(FwUpdateServiceTest, TheSoftwaresVersionInformationIsRefused) {
    Serve(std::string(3000, '\x5A'), "software");
    auto service = Service();
    EXPECT_EQ(service->CheckVersion(L"RELEASE_2C80", L"ENG", L"0.000000"), -1);
    EXPECT_EQ(service->ItemCount(), 0);
}

TEST_F(FwUpdateServiceTest, AnImageTooLargeForTheDeviceIsRefused) {
    Serve(std::string(34 * 1024 + 1, '\x01'));
    auto owned = Service();
    CFwUpdateService& service = *owned;
    ASSERT_EQ(service.CheckVersion(L"RELEASE_2C80", L"ENG", L"0.000000"), 1);
    ASSERT_TRUE(service.StartDownload());
    ASSERT_EQ(WaitForWorker(service).exitCode, 0);
    ASSERT_TRUE(service.StartUnpack());
    const FwWorkerEnd end = WaitForWorker(service);
    EXPECT_EQ(end.exitCode, -1);
    EXPECT_EQ(end.error, kFwErrorImageUnusable);
    EXPECT_TRUE(end.imageRefused);
}

// While the check waits for a slow server, the dialog's thread still answers what
// other programs send its windows (device changes, broadcasts, the end of the session).
TEST_F(FwUpdateServiceTest, ASlowCheckStillAnswersMessagesSentToTheWindow) {
    Serve(std::string(3000, '\x5A'));
    updserver::Fault slow;
    slow.delayPerKbMs = 3000;
    server.SetFault("/verinfo_hw.xml", slow);
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    auto service = Service();

    // Sent while the check waits for its 9 s of answer: a thread that pumped nothing
    // meanwhile would answer only after the check, long after the sender gave up.
    bool answered = false;
    std::thread sender([&] {
        Sleep(500);
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 4000, &result) != 0;
    });
    EXPECT_EQ(service->CheckVersion(L"RELEASE_2C80", L"ENG", L"3.010203"), 1);
    sender.join();
    EXPECT_TRUE(answered);
    DestroyWindow(window);
}

}  // namespace
