#include <gtest/gtest.h>

#include "framework/xml/XmlDoc.h"

namespace {

const char kVersionInfo[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    "<VERINFO>\r\n"
    "  <SE><PRO><ENU>COMMON_EN</ENU><LANG_COM>COMMON</LANG_COM></PRO></SE>\r\n"
    "  <COMMON>\r\n"
    "    <DOWNLOAD2 kind='zip' note=\"a &lt; b &amp; &#65;&#x42; &bogus; &#0; &#x110000;\">\r\n"
    "      <VERSION>1.051</VERSION>\r\n"
    "      <URL>http://h/p?a=1&amp;b=2</URL>\r\n"
    "      <EMPTY></EMPTY><SELF/>\r\n"
    "    </DOWNLOAD2>\r\n"
    "  </COMMON>\r\n"
    "</VERINFO>\r\n";

TEST(XmlNavigation, WalksByNameInAnyLetterCase) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(kVersionInfo)) << doc.GetError();
    EXPECT_FALSE(doc.IntoElem());  // nothing current yet
    EXPECT_FALSE(doc.OutOfElem());
    ASSERT_TRUE(doc.FindElem("verinfo"));
    EXPECT_STREQ("VERINFO", doc.GetTagName());
    ASSERT_TRUE(doc.IntoElem());
    // Siblings are searched forward from the current element.
    ASSERT_TRUE(doc.FindElem("COMMON"));
    EXPECT_FALSE(doc.FindElem("SE"));
    EXPECT_STREQ("COMMON", doc.GetTagName());
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("Download2"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("URL"));
    // Content comes back as written: references stay.
    EXPECT_STREQ("http://h/p?a=1&amp;b=2", doc.GetData());
    ASSERT_TRUE(doc.FindElem("EMPTY"));
    EXPECT_STREQ("", doc.GetData());
    ASSERT_TRUE(doc.FindElem());  // any name: the next sibling
    EXPECT_STREQ("SELF", doc.GetTagName());
    EXPECT_STREQ("", doc.GetData());
    EXPECT_FALSE(doc.FindElem());
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_STREQ("DOWNLOAD2", doc.GetTagName());
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.OutOfElem());
    EXPECT_STREQ("VERINFO", doc.GetTagName());
    // Back in: the element left last is current again, so the search goes on after it.
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_STREQ("COMMON", doc.GetTagName());
    EXPECT_FALSE(doc.FindElem("COMMON"));
}

TEST(XmlNavigation, SoughtNameMayGoOnAfterTheElementName) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc("<R><ITEMS/><ITEM>x</ITEM></R>"));
    ASSERT_TRUE(doc.FindElem("R"));
    ASSERT_TRUE(doc.IntoElem());
    // "ITEM" is not a prefix match for ITEMS; "ITEM/URL" and "item[1]" find ITEM.
    ASSERT_TRUE(doc.FindElem("item"));
    EXPECT_STREQ("x", doc.GetData());
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem("R"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("ITEM/URL"));
    EXPECT_STREQ("ITEM", doc.GetTagName());
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElem("R"));
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_FALSE(doc.FindElem("ITEMX"));
    EXPECT_FALSE(doc.FindElem("ITE"));
}

TEST(XmlNavigation, AttributesAreDecoded) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(kVersionInfo));
    ASSERT_TRUE(doc.FindElem("VERINFO") && doc.IntoElem() && doc.FindElem("COMMON") && doc.IntoElem() &&
                doc.FindElem("DOWNLOAD2"));
    EXPECT_STREQ("zip", doc.GetAttrib("kind"));
    EXPECT_STREQ("zip", doc.GetAttrib("KIND"));
    // Named and numeric references decode; unknown ones, code 0 and codes beyond
    // Unicode stay as written.
    EXPECT_STREQ("a < b & AB &bogus; &#0; &#x110000;", doc.GetAttrib("note"));
    EXPECT_STREQ("", doc.GetAttrib("missing"));
    EXPECT_STREQ("", doc.GetAttrib("DOWNLOAD2"));  // the tag name is no attribute
}

TEST(XmlNavigation, AttributeTokens) {
    const struct {
        const char* tag;
        const char* name;
        const char* value;
    } cases[] = {
        {"<E a=1 b = \"two words\" c/>", "a", "1"},
        {"<E a=1 b = \"two words\" c/>", "b", "two words"},
        {"<E a=1 b = \"two words\" c/>", "c", ""},
        {"<E a='it\"s'/>", "a", "it\"s"},
        {"<E a=x/y></E>", "a", "x/y"},
        {"<E\ta=\"1\"\r\nb='2'></E>", "b", "2"},
    };
    for (const auto& c : cases) {
        CXmlDoc doc;
        doc.SetDoc(c.tag);
        ASSERT_TRUE(doc.FindElem("E")) << c.tag;
        EXPECT_STREQ(c.value, doc.GetAttrib(c.name)) << c.tag << " " << c.name;
    }
}

}  // namespace
