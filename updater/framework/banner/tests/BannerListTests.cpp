#include "framework/banner/BannerList.h"

#include <gtest/gtest.h>

#include <string>

using namespace wizet;

namespace {

std::string Urls(const std::vector<BannerEntry>& banners) {
    std::string out;
    for (const auto& b : banners) out += std::string(b.imageUrl) + "|" + std::string(b.link) + ";";
    return out;
}

TEST(BannerListParse, BannersOfTheLanguageWithPictureAndLinkElementAreKept) {
    const CStringA list =
        "<banner><lang>en</lang><img>http://s/ignored.png</img><link>x</link></banner>"  // before the list
        "<BannerInfo>"
        "<banner><lang> EN </lang><img> http://s/a.png </img><link> http://a </link></banner>"
        "<banner><link></link><img>http://s/b.png</img><lang>fr</lang><lang>en</lang></banner>"  // any order
        "<banner><img>http://s/c.png</img><link>http://c</link></banner>"                     // no language
        "<banner><lang>de</lang><img>http://s/d.png</img><link>http://d</link></banner>"       // another one
        "<banner><lang>en</lang><link>http://e</link></banner>"                               // no picture
        "<banner><lang>en</lang><img> </img><link>http://f</link></banner>"                   // empty picture
        "<banner><lang>en</lang><img>http://s/g.png</img></banner>"                           // no link element
        "<banner><lang>en</lang><img>http://s/h.png</img><link>http://h</link>"               // never closed
        "</BannerInfo>";
    EXPECT_EQ("http://s/a.png|http://a;http://s/b.png|;", Urls(ParseBannerList(list, "en")));
    EXPECT_EQ("http://s/b.png|;", Urls(ParseBannerList(list, "fr")));
    EXPECT_EQ("", Urls(ParseBannerList("<banner><lang>en</lang><img>a</img><link/></banner>", "en")));
}

// A list from the server is read in a time that grows with its length alone: 200,000
// banners without a picture, and a banner of 100,000 language tags before their one
// close tag, each of which a search through the rest of the list would take hours to
// read; the banners of the language are still found, and a language tag inside
// another's value still names one.
TEST(BannerListParse, AListOfManyBannersOrTagsIsReadInOnePass) {
    std::string list = "<BannerInfo>";
    for (int i = 0; i < 200000; ++i) list += "<banner><lang>en</lang></banner>";
    list += "<banner><lang>en</lang><img>http://s/last.png</img><link>http://l</link></banner><banner><lang>";
    for (int i = 0; i < 100000; ++i) list += "<lang> ";
    list += "fr </lang><img>http://s/fr.png</img><link></link></banner><banner><lang><lang>de</lang><img>d</img><link>"
            "</link></banner></BannerInfo>";
    const CStringA text(list.c_str());
    EXPECT_EQ("http://s/last.png|http://l;", Urls(ParseBannerList(text, "en")));
    EXPECT_EQ("http://s/fr.png|;", Urls(ParseBannerList(text, "fr")));
    EXPECT_EQ("d|;", Urls(ParseBannerList(text, "de")));
}

TEST(BannerListRules, LanguageCodesAddressesAndCacheNames) {
    struct Case {
        DWORD lang;
        const char* code;
    } codes[] = {{100, "ko"}, {101, "en"}, {102, "fr"}, {103, "jp"}, {104, "ch"}, {105, "de"},
                 {106, "en"}, {108, "tw"}, {111, "it"}, {112, "sp"}, {0, "en"}};
    for (const Case& c : codes) EXPECT_STREQ(c.code, BannerLanguageCode(c.lang)) << c.lang;

    EXPECT_EQ(CStringA("http://up.example/Tapdeck/banner/bannerinfo_1.xml"),
              BannerListFetchUrl("http://up.example/Tapdeck/banner/bannerinfo.xml"));
    EXPECT_EQ(CStringA("bannerinfo_1.xml"), UrlFileName("http://up.example/Tapdeck/banner/bannerinfo_1.xml"));
    EXPECT_EQ(CString(L"C:\\Users\\u\\AppData\\Ostrel\\Tapdeck\\Banner"), BannerCacheFolder(L"C:\\Users\\u\\AppData\\"));
    EXPECT_EQ(CString(), BannerCacheFolder(L""));

    for (const char* bad : {"", ".", "..", "..\\..\\evil.png", "c:evil.png", "a*.png"})
        EXPECT_FALSE(IsSafeCacheFileName(bad)) << bad;
    EXPECT_TRUE(IsSafeCacheFileName("banner_01.png"));
}

TEST(BannerListRules, TheListTextEndsAtItsEndTagOrItsFirstZero) {
    const std::string raw = "junk<BannerInfo><banner/></BannerInfo>trailing";
    std::vector<BYTE> bytes(raw.begin(), raw.end());
    EXPECT_EQ(CStringA("junk<BannerInfo><banner/></BannerInfo>"), BannerListText(bytes));
    bytes.insert(bytes.begin() + 4, 0);
    EXPECT_EQ(CStringA("junk"), BannerListText(bytes));
}

}  // namespace
