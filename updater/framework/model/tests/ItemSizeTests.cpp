/*
 * Asks a local HTTP and FTP server for the sizes of listed items and checks each size, the total
 * and the state the items end in.
 */
#include <gtest/gtest.h>

#include <memory>

#include "InternetSettingsScope.h"
#include "TempFolder.h"
#include "framework/model/UpdateInfo.h"
#include "framework/transfer/Internet.h"
#include "updateserver/UpdateServerStandin.h"

namespace {

std::unique_ptr<CUpdateItem> ItemAt(const std::string& url) {
    auto item = std::make_unique<CUpdateItem>();
    item->m_strUrl = url.c_str();
    // A size query starts from parsed items, so the move to kItemSizeKnown can be seen.
    item->m_nState = kItemParsed;
    return item;
}

TEST(ItemSizes, RemoteSizesAndTheirTotal) {
    CTempFolder served;
    updserver::UpdateServer server(std::wstring(served.Path()));
    ASSERT_TRUE(server.Start());
    InternetSettingsScope settings;
    settings.Direct();
    server.PutFile("/pub/a.zip", std::string(3000, 'a'));
    server.PutFile("/pub/b.zip", std::string(5000, 'b'));

    CUpdateInfo info(L"Software\\PalmoraTests\\NoSuchKey");
    CInternet engine;
    info.QueryItemSizes(&engine);  // no items: nothing happens
    EXPECT_EQ(0, info.GetTotalDownloadSize());

    info.AddItem(ItemAt(server.HttpUrl("/pub/a.zip")));
    info.AddItem(ItemAt(server.FtpUrl("/pub/b.zip")));
    info.AddItem(ItemAt(server.FtpUrl("/pub/missing.zip")));
    info.QueryItemSizes(nullptr);  // no engine: nothing happens
    EXPECT_EQ(kItemParsed, info.GetItem(0)->m_nState);

    info.QueryItemSizes(&engine);
    EXPECT_EQ(3000, info.GetItemSize(0));
    EXPECT_EQ(5000, info.GetItemSize(1));
    // The server has no such file. Adding this -1 as it stands would make the total 7999 instead
    // of 8000.
    EXPECT_EQ(-1, info.GetItemSize(2));
    // The unknown size does not lower the total.
    EXPECT_EQ(8000, info.GetTotalDownloadSize());
    // The missing file moves on too: the state tells that the query was made, not that it found a
    // size.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kItemSizeKnown, info.GetItem(i)->m_nState);
}

}  // namespace
