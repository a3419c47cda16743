// The banner's own HTTP fetch against the update-server stand-in, which can announce
// lengths a real server would not.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "framework/banner/BannerDownload.h"
#include "updateserver/UpdateServerStandin.h"

namespace {

class BannerDownload : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    void TearDown() override { server.Stop(); }
    bool Fetch(const std::string& path, std::vector<BYTE>& bytes) {
        return wizet::DownloadBannerUrl(server.HttpUrl(path).c_str(), wizet::BannerRequestKind::file, nullptr, bytes);
    }

    CTempFolder served;
    updserver::UpdateServer server{std::wstring(served.Path())};
};

TEST_F(BannerDownload, APictureComesWhole) {
    server.PutFile("/banner/a.png", std::string(70000, 'p'));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(Fetch("/banner/a.png", bytes));
    EXPECT_EQ(70000u, bytes.size());
}

// The strip runs on a thread of its own without a handler: whatever a server claims,
// nothing larger than a banner is allocated or kept.
TEST_F(BannerDownload, LengthsNoBannerHasAreRefused) {
    server.PutFile("/banner/a.png", std::string(1000, 'p'));
    updserver::Fault huge;
    huge.declaredLength = 0xFFFFFFF0LL;
    server.SetFault("/banner/a.png", huge);
    std::vector<BYTE> bytes;
    EXPECT_FALSE(Fetch("/banner/a.png", bytes));
    EXPECT_TRUE(bytes.empty());

    // Without a length, the body itself is cut off at the limit.
    server.PutFile("/banner/big.png", std::string(wizet::kMaxBannerBytes + 10000, 'b'));
    updserver::Fault noLength;
    noLength.noLength = true;
    server.SetFault("/banner/big.png", noLength);
    EXPECT_FALSE(Fetch("/banner/big.png", bytes));
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
