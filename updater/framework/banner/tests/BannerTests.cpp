/*
 * Runs the banner control inside a dialog against a server held in memory, and checks what it
 * shows, when it rotates and which links it opens. The fixture makes the pictures and the dialog;
 * a test then registers a list, calls FetchAndWait and reads the control's state after the
 * download has ended. Timer ticks and clicks are sent as window messages, so no test waits for a
 * rotation to fall due. Links the control decides to open land in a list instead of being
 * launched.
 */
#include "framework/banner/QVWizetBanner.h"

#include <gtest/gtest.h>

#include "FakeBannerServer.h"
#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "framework/wizetdlg/QVWizetDlg.h"

using namespace wizet;

namespace {

class TestBanner : public CQVWizetBanner {
public:
    TestBanner(const CString& cache, std::shared_ptr<FakeBannerServer> server)
        : CQVWizetBanner(101, cache, server) {}
    std::vector<std::string> opened;

protected:
    // Records the link in place of the base class's opening, so a test sees exactly what got past
    // the control's own checks.
    void OpenLink(const CStringA& link) override { opened.push_back(std::string(link)); }
};

class BannerDialog : public CQVWizetDlg {
public:
    BannerDialog(const CString& cache, std::shared_ptr<FakeBannerServer> server)
        : CQVWizetDlg(301, nullptr), banner(cache, server) {}
    BOOL OnInitDialog() override {
        CQVWizetDlg::OnInitDialog();
        // The dialog's child controls exist by the time of WM_INITDIALOG, so the banner can take
        // over control 1016 here. Messages sent to the banner before this would have no window to
        // reach.
        banner.SubclassWindow(GetDlgItem(1016));
        // Starts out disabled, so a test that later finds the enabled look knows that the fetched
        // list caused it.
        banner.SetEnabledLook(FALSE);
        return TRUE;
    }
    TestBanner banner;
};

class BannerTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        server = std::make_shared<FakeBannerServer>();
        // The picture is written to disk to get PNG bytes for the server, then deleted again, so
        // it cannot be mistaken for a file the download has cached. Its width and colour are read
        // back by the rotation test.
        ASSERT_TRUE(SolidPng(cache / L"picture.png", 48, 10, 0xFF00FF00));
        png = FileBytes(cache / L"picture.png");
        DeleteFileW(cache / L"picture.png");
        server->Answer("http://up.example/img/one.png", png);
        server->Answer("http://up.example/img/two.png", png);
        dialog = std::make_unique<BannerDialog>(cache.Path(), server);
        ASSERT_TRUE(dialog->Create(301));
    }
    // Destroys the dialog, and the banner in it, while the server and the cache folder still
    // exist.
    void TearDown() override { dialog.reset(); }
    // Waits as the download manager does: pumping messages while the fetch runs.
    void FetchAndWait(const char* url = "http://up.example/Tapdeck/banner/bannerinfo.xml") {
        dialog->banner.StartDownload(url);
        // The wait is bounded: 1002 rounds of 10 ms are a little over 10 seconds, after which a
        // stuck download shows up as failed expectations instead of a hanging test.
        for (int round = 0; round < 1002 && dialog->banner.IsDownloading(); ++round) {
            Pump();
            Sleep(10);
        }
        // Handles messages that arrived during the last sleep, when the loop ended before pumping
        // again.
        Pump();
    }
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    TestBanner& banner() { return dialog->banner; }

    CTempFolder cache;
    std::shared_ptr<FakeBannerServer> server;
    std::vector<BYTE> png;
    std::unique_ptr<BannerDialog> dialog;
};

// The address passed in ends in bannerinfo.xml, but the server answers only for bannerinfo_1.xml.
// The cached file therefore shows that the name was changed before the request.
TEST_F(BannerTest, TheListIsFetchedUnderItsFirstVariantsName) {
    server->Answer(kListUrl, TwoBannerList());
    FetchAndWait();
    EXPECT_EQ(CStringA(kListUrl), banner().GetListUrl());
    EXPECT_EQ(1, server->requests[kListUrl]);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(cache / L"bannerinfo_1.xml"));
}

TEST_F(BannerTest, TwoBannersShowTheFirstEnabledAndRotate) {
    server->Answer(kListUrl, TwoBannerList(""));
    FetchAndWait();
    ASSERT_EQ(2u, banner().GetBannerCount());
    EXPECT_EQ(0, banner().GetCurrentIndex());
    EXPECT_TRUE(banner().IsEnabledLook());
    EXPECT_TRUE(banner().IsRotating());
    ASSERT_NE(nullptr, banner().GetBannerImage());
    EXPECT_EQ(48, banner().GetBannerImage()->GetWidth());

    SurfaceDC target(100, 20);
    // The point (50, 10) lies outside a 48 x 10 picture drawn unscaled at the origin, so finding
    // green there needs more than a plain copy.
    banner().Draw(target.dc(), 0, 0, 100, 20, 255);
    EXPECT_EQ(0xFF00FF00u, target.At(50, 10));

    // SendMessage returns after the tick has been handled, so the new index can be read at once.
    banner().SendMessage(WM_TIMER, kBannerRotationTimerId, 0);
    EXPECT_EQ(1, banner().GetCurrentIndex());
    EXPECT_FALSE(banner().IsEnabledLook());  // the second has no link
    // The second tick wraps from the last banner, index 1, back to index 0.
    banner().SendMessage(WM_TIMER, kBannerRotationTimerId, 0);
    EXPECT_EQ(0, banner().GetCurrentIndex());
}

TEST_F(BannerTest, OneBannerDoesNotRotate) {
    server->Answer(kListUrl, "<BannerInfo><banner><lang>en</lang><img>http://up.example/img/one.png</img>"
                             "<link>http://one.example/</link></banner></BannerInfo>");
    FetchAndWait();
    EXPECT_EQ(1u, banner().GetBannerCount());
    EXPECT_FALSE(banner().IsRotating());
}

TEST_F(BannerTest, AClickOpensTheWebLinkOnceAndNothingElse) {
    server->Answer(kListUrl, TwoBannerList("file:///C:/Windows/notepad.exe"));
    FetchAndWait();
    banner().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    banner().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ((std::vector<std::string>{"http://one.example/"}), banner().opened);

    // Moves on to the second banner, whose link is the file address.
    banner().SendMessage(WM_TIMER, kBannerRotationTimerId, 0);
    banner().SetEnabledLook(TRUE);  // even when clickable, a link that is no web address stays shut
    banner().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    banner().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // The count is still the 1 from the first click, so the second click added nothing.
    EXPECT_EQ(1u, banner().opened.size());
}

// No list is registered, so the request fails and the banner keeps the disabled look its dialog
// gave it.
TEST_F(BannerTest, NothingFetchedLeavesTheStripEmptyAndDisabled) {
    FetchAndWait();
    EXPECT_EQ(0u, banner().GetBannerCount());
    EXPECT_FALSE(banner().IsEnabledLook());
    EXPECT_EQ(nullptr, banner().GetBannerImage());
}

TEST(BannerLinks, OnlyWebAddressesAreOpened) {
    EXPECT_TRUE(IsWebLink("http://example.com/"));
    EXPECT_TRUE(IsWebLink("HTTPS://example.com/"));
    EXPECT_FALSE(IsWebLink("file:///C:/x.exe"));
    EXPECT_FALSE(IsWebLink("C:\\Windows\\notepad.exe"));
    EXPECT_FALSE(IsWebLink(""));
}

}  // namespace
