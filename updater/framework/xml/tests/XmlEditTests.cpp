/*
 * Checks what adding elements and attributes does to a CXmlDoc, both to its text and to the
 * element index kept beside it. The tests move to a place with FindElem and IntoElem, edit there,
 * and compare GetDoc with the literal text expected. ExpectIndexMatchesText then parses the edited
 * text afresh and compares the two dumps. It resets the positions, so checks that depend on the
 * current element have to come first. The last test compares saved bytes instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "XmlTestDump.h"
#include "framework/xml/XmlDoc.h"

namespace {

// The edited index must describe the edited text exactly as a fresh parse does.
void ExpectIndexMatchesText(CXmlDoc& edited) {
    // The dump reads names and data through the index, so an offset that an edit failed to shift
    // shows up as wrong data. Attributes are not in the dump and need their own checks.
    CXmlDoc fresh;
    fresh.SetDoc(edited.GetDoc());
    EXPECT_EQ(DumpDocument(fresh), DumpDocument(edited)) << edited.GetDoc().GetString();
}

TEST(XmlEdit, BuildsAListDocumentLineByLine) {
    CXmlDoc doc;
    // The result is not asserted: a declaration without a root element is not well formed yet.
    doc.SetDoc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    ASSERT_TRUE(doc.AddElem("UPDATELIST"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem("ITEM"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.AddElem("URL", "http://a/b?x<y&z"));
    ASSERT_TRUE(doc.AddElem("SEQ", "1.0"));
    // Makes the first ITEM current again, so the next AddElem puts its sibling after it instead of
    // a third child inside.
    ASSERT_TRUE(doc.OutOfElem());
    ASSERT_TRUE(doc.AddElem("ITEM"));
    ASSERT_TRUE(doc.SetAttrib("n", 2));
    EXPECT_STREQ(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UPDATELIST>\r\n"
        "<ITEM>\r\n"
        "<URL>http://a/b?x&lt;y&amp;z</URL>\r\n"
        "<SEQ>1.0</SEQ>\r\n"
        "</ITEM>\r\n"
        "<ITEM n=\"2\"/>\r\n"
        "</UPDATELIST>\r\n",
        doc.GetDoc());
    EXPECT_TRUE(doc.IsWellFormed());
    ExpectIndexMatchesText(doc);
    EXPECT_EQ("UPDATELIST{ITEM{URL[http://a/b?x&lt;y&amp;z],SEQ[1.0]},ITEM}", DumpDocument(doc));
}

TEST(XmlEdit, InsertionPointsInAParent) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        // An empty parent is opened.
        {"<R><P/><Q>q</Q></R>", "<R><P>\r\n<NEW>d</NEW>\r\n</P><Q>q</Q></R>"},
        // An end tag right after the start tag: the element goes on its own line.
        {"<R><P></P><Q>q</Q></R>", "<R><P>\r\n<NEW>d</NEW>\r\n</P><Q>q</Q></R>"},
        // After the parent's last content, before its end tag.
        {"<R><P>text<A/>\r\n</P><Q>q</Q></R>", "<R><P>text<A/>\r\n<NEW>d</NEW>\r\n</P><Q>q</Q></R>"},
    };
    for (const auto& c : cases) {
        CXmlDoc doc;
        doc.SetDoc(c.text);
        // No child of P is current after IntoElem, so AddElem has only the parent to go by: in the
        // last case NEW still lands after A.
        ASSERT_TRUE(doc.FindElem("R") && doc.IntoElem() && doc.FindElem("P") && doc.IntoElem()) << c.text;
        ASSERT_TRUE(doc.AddElem("NEW", "d"));
        EXPECT_STREQ(c.expected, doc.GetDoc()) << c.text;
        EXPECT_STREQ("d", doc.GetData());
        // Elements after the insertion moved with it.
        ASSERT_TRUE(doc.OutOfElem()) << c.text;
        ASSERT_TRUE(doc.FindElem("Q")) << c.text;
        // In the first case the 4 characters of <P/> grow to 23, so Q moves from offset 7 to 26.
        EXPECT_STREQ("q", doc.GetData());
        ExpectIndexMatchesText(doc);
    }
}

TEST(XmlEdit, AfterTheCurrentElementPastItsLineBreak) {
    CXmlDoc doc;
    doc.SetDoc("<R>\r\n<A/>\r\n<B>b</B>\r\n</R>");
    ASSERT_TRUE(doc.FindElem("R") && doc.IntoElem() && doc.FindElem("A"));
    // A ends at offset 9 and its line break at 11; MID goes in at 11 and brings a line break of
    // its own.
    ASSERT_TRUE(doc.AddElem("MID"));
    EXPECT_STREQ("<R>\r\n<A/>\r\n<MID/>\r\n<B>b</B>\r\n</R>", doc.GetDoc());
    ASSERT_TRUE(doc.FindElem("B"));
    EXPECT_STREQ("b", doc.GetData());
    ExpectIndexMatchesText(doc);  // (leaves the positions at the top)
}

TEST(XmlEdit, SetAttribReplacesOrAdds) {
    // A new or replaced value is written in double quotes, while the other attributes and the
    // blanks before the tag's end stay as they were. Names match in any letter case, and the
    // spelling in the text is kept.
    const struct {
        const char* text;
        const char* name;
        const char* value;
        const char* expected;
    } cases[] = {
        {"<R><E/><F>f</F></R>", "k", "say \"hi\" & <go>'", "<R><E k=\"say &quot;hi&quot; &amp; &lt;go&gt;&apos;\"/><F>f</F></R>"},
        {"<R><E a='1' ><F>f</F></E></R>", "b", "2", "<R><E a='1' b=\"2\" ><F>f</F></E></R>"},
        {"<R><E a='1' b=\"old\"></E><F>f</F></R>", "B", "new", "<R><E a='1' b=\"new\"></E><F>f</F></R>"},
        {"<R><E a=1 c></E><F>f</F></R>", "a", "long value", "<R><E a=\"long value\" c></E><F>f</F></R>"},
        {"<R><E a=1 c></E><F>f</F></R>", "c", "3", "<R><E a=1 c=\"3\"></E><F>f</F></R>"},
    };
    for (const auto& c : cases) {
        CXmlDoc doc;
        doc.SetDoc(c.text);
        ASSERT_TRUE(doc.FindElem("R") && doc.IntoElem() && doc.FindElem("E")) << c.text;
        ASSERT_TRUE(doc.SetAttrib(c.name, c.value));
        EXPECT_STREQ(c.expected, doc.GetDoc());
        // GetAttrib decodes references, so the escaped first value must come back as it was passed
        // in.
        EXPECT_STREQ(c.value, doc.GetAttrib(c.name));
        ExpectIndexMatchesText(doc);
    }
}

TEST(XmlEdit, NothingToEditWithoutCurrentElement) {
    CXmlDoc doc;
    doc.SetDoc("<R/>");
    // SetDoc leaves no element current, even with a root present.
    EXPECT_FALSE(doc.SetAttrib("a", "1"));
    EXPECT_FALSE(doc.AddElem(""));
    EXPECT_STREQ("<R/>", doc.GetDoc());
}

TEST(XmlEdit, SaveWritesTheTextUnchanged) {
    CTempFolder folder;
    CXmlDoc doc;
    doc.SetDoc("<?xml version=\"1.0\"?><L/>");
    ASSERT_TRUE(doc.FindElem("L"));
    doc.IntoElem();
    doc.AddElem("I", "x");
    ASSERT_TRUE(doc.Save(folder / L"list.xml"));
    const std::string expected = "<?xml version=\"1.0\"?><L>\r\n<I>x</I>\r\n</L>";
    // After a successful save GetError holds the size, here 40 bytes, so a text there does not by
    // itself mean failure.
    EXPECT_EQ(std::to_string(expected.size()) + " bytes", doc.GetError().GetString());
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(folder / L"list.xml");
    EXPECT_EQ(expected, std::string(bytes.begin(), bytes.end()));

    CXmlDoc empty;
    EXPECT_TRUE(empty.Save(folder / L"empty.xml"));
    EXPECT_STREQ("0 bytes", empty.GetError());
    EXPECT_TRUE(CTempFolder::ReadBytes(folder / L"empty.xml").empty());

    EXPECT_FALSE(doc.Save(folder / L"missing\\list.xml"));
    EXPECT_FALSE(doc.GetError().IsEmpty());
    // The byte count of the earlier save must have been replaced by the failure's text.
    EXPECT_EQ(std::string::npos, std::string(doc.GetError().GetString()).find("bytes"));
}

}  // namespace
