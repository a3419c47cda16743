/*
 * Runs FetchBanners against a fake server and a temporary cache folder, and checks both the
 * returned records and the files left on disk. SetUp gives the server a list of two banners and
 * their pictures. Some tests fetch once to fill the cache before changing the answers; others
 * change them before the first fetch.
 */
#include "framework/banner/BannerFetch.h"

#include <gtest/gtest.h>

#include "FakeBannerServer.h"
#include "TempFolder.h"

using namespace wizet;

namespace {

class BannerFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Answer(kListUrl, TwoBannerList());
        server.Answer("http://up.example/img/one.png", "PNG one");
        server.Answer("http://up.example/img/two.png", "PNG two");
    }
    std::vector<BannerRecord> Fetch() { return FetchBanners(server, kListUrl, cache.Path(), "en", &cancel); }

    FakeBannerServer server;
    CTempFolder cache;
    volatile LONG cancel = 0;
};

TEST_F(BannerFetchTest, ListAndPicturesAreStoredInTheCacheUnderTheirFileNames) {
    const auto records = Fetch();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(cache / L"one.png", records[0].localPath);
    EXPECT_EQ(CStringA("http://one.example/"), records[0].link);
    const auto list = FileBytes(cache / L"bannerinfo_1.xml");
    EXPECT_EQ(TwoBannerList(), std::string(list.begin(), list.end()));
    const auto picture = FileBytes(cache / L"two.png");
    EXPECT_EQ("PNG two", std::string(picture.begin(), picture.end()));
}

TEST_F(BannerFetchTest, AFailedListDownloadUsesTheCacheAndCachedPicturesAreNotFetchedAgain) {
    ASSERT_EQ(2u, Fetch().size());
    server.answers.clear();  // the server answers 404 from now on
    // Reset so the count covers the second fetch alone; both pictures are on disk by then, so it
    // has to stay 0.
    server.fileRequests = 0;
    const auto records = Fetch();
    EXPECT_EQ(2u, records.size());
    EXPECT_EQ(0, server.fileRequests);
    const auto list = FileBytes(cache / L"bannerinfo_1.xml");
    EXPECT_EQ(TwoBannerList(), std::string(list.begin(), list.end()));  // not overwritten
}

TEST_F(BannerFetchTest, APictureThatCannotBeFetchedDropsItsBanner) {
    server.answers.erase("http://up.example/img/one.png");
    const auto records = Fetch();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(CStringA("http://up.example/img/two.png"), records[0].imageUrl);
}

TEST_F(BannerFetchTest, NothingFetchedAndNothingCachedGivesNoBanners) {
    server.answers.clear();
    EXPECT_TRUE(Fetch().empty());
    // Here the cache folder itself does not exist, so there is no stored list to fall back to
    // either.
    CTempFolder other;
    EXPECT_TRUE(FetchBanners(server, kListUrl, other / L"missing\\Banner", "en", &cancel).empty());
}

TEST_F(BannerFetchTest, ACancelDuringTheTransferKeepsTheCachedList) {
    ASSERT_EQ(2u, Fetch().size());
    // Differs from the cached list and is not empty, so storing it despite the cancel would show
    // in the file.
    server.Answer(kListUrl, "<BannerInfo></BannerInfo>");
    server.cancelDuringRequest = true;
    EXPECT_TRUE(Fetch().empty());
    const auto list = FileBytes(cache / L"bannerinfo_1.xml");
    EXPECT_EQ(TwoBannerList(), std::string(list.begin(), list.end()));
}

TEST_F(BannerFetchTest, APictureNameThatLeavesTheCacheFolderIsRefused) {
    // The name is cut after the last slash, which leaves ..\..\evil.png; its backslashes make
    // IsSafeCacheFileName refuse it before the picture is requested.
    server.Answer(kListUrl, "<BannerInfo><banner><lang>en</lang><img>http://up.example/..\\..\\evil.png</img>"
                            "<link>http://x/</link></banner></BannerInfo>");
    EXPECT_TRUE(Fetch().empty());
    EXPECT_EQ(0, server.fileRequests);
}

}  // namespace
