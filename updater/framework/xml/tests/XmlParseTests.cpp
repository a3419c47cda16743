#include <gtest/gtest.h>

#include <string>

#include "XmlTestDump.h"
#include "framework/xml/XmlDoc.h"

namespace {

struct ParseCase {
    const char* name;
    const char* text;
    bool wellFormed;
    const char* error;     // first error kept by the parse
    const char* elements;  // what the index holds afterwards
};

const ParseCase kParseCases[] = {
    {"empty", "", false, "Empty document", ""},
    {"declarationOnly", "<?xml version=\"1.0\"?>\r\n", false, "No root element", ""},
    {"plain", "<?xml version=\"1.0\"?><A><B>1</B><C/></A>", true, "", "A{B[1],C}"},
    {"twoRoots", "<A/><B>x</B>", false, "Root element has sibling", "A,B[x]"},
    {"endTagOfOuter", "<A><B><C/></A>", false,
     "End tag 'A' at offset 11 does not match start tag 'B' at offset 3", "A{B,C}"},
    {"neverClosed", "<A>text<!-- c -->", false, "Element 'A' at offset 0 not ended", "A"},
    {"strayEndTag", "<A><B></X></B></A>", false, "No start tag for end tag 'X' at offset 6", "A{B[</X>]}"},
    {"digitAfterLess", "<A>x <1 y</A>", false, "Incorrect tag name character at offset 5", "A[x <1 y]"},
    {"digitWithoutRoot", "<1>", false, "No root element", ""},
    {"badBang", "<A><!x></A>", false, "Incorrect ! tag at offset 3", "A[<!x>]"},
    {"singleHyphen", "<A><!-x--></A>", false, "Incorrect comment tag at offset 3", "A[<!-x-->]"},
    {"bracketNotCData", "<A><![X[y]]></A>", false, "Incorrect tag at offset 3", "A[<![X[y]]>]"},
    {"unterminatedTag", "<A><B x='1'", false, "Element tag at offset 3 unterminated", "A"},
    {"unterminatedEndTag", "<A></A", false, "Element end tag at offset 3 unterminated", "A"},
    {"unterminatedComment", "<A><!-- x", false, "Comment at offset 3 unterminated", "A"},
    {"unterminatedCData", "<A><![CDATA[x", false, "CDATA Section at offset 3 unterminated", "A"},
    {"unterminatedPI", "<A/><?pi x", false, "Processing instruction at offset 4 unterminated", "A"},
    {"unterminatedDoctype", "<A/><!DOCTYPE A [ <!ELEMENT A ANY>", false, "Doctype at offset 4 unterminated", "A"},
    // Anything wrong inside a document type declaration leaves it open to the end.
    {"badInsideDoctype", "<A/><!DOCTYPE A [ <!X> ]><B/>", false, "Doctype at offset 4 unterminated", "A"},
    {"loneLess", "<A/><", false, "tag at offset 4 unterminated", "A"},
    // Markup that is only text between the elements.
    {"commentsAndCData", "<A><!-- <B> --><![CDATA[<C>]]><!--><D/></A>", true, "",
     "A{D}"},
    {"doctypeWithSubset",
     "<!DOCTYPE A [ <!ELEMENT A (#PCDATA)> <!ATTLIST A x CDATA \">\"> <!-- > --> ]><A>t</A>", true, "", "A[t]"},
    {"quotedGreaterThan", "<A x=\"a>b\" y='c\"d'><B/></A>", true, "", "A{B}"},
    // A slash ends an element after the name, a blank or a quote, not after an
    // unquoted value.
    {"slashAfterQuote", "<A><B x='1'/><C/></A>", true, "", "A{B,C}"},
    {"slashAfterBlank", "<A><B x='1' /><C/></A>", true, "", "A{B,C}"},
    {"slashInUnquotedValue", "<A><B x=1/><C/></B></A>", true, "", "A{B{C}}"},
    {"caseOfEndTag", "<Item><url>u</URL></ITEM>", true, "", "Item{url[u]}"},
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.text; }

class XmlParse : public testing::TestWithParam<ParseCase> {};

TEST_P(XmlParse, ErrorsAndIndex) {
    const ParseCase& c = GetParam();
    CXmlDoc doc;
    EXPECT_EQ(c.wellFormed, doc.SetDoc(c.text));
    EXPECT_EQ(c.wellFormed, doc.IsWellFormed());
    EXPECT_STREQ(c.error, doc.GetError());
    EXPECT_EQ(c.elements, DumpDocument(doc));
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlParse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(XmlParse, NotEndedElementLeavesItsChildrenAsSiblings) {
    CXmlDoc doc;
    // B has no end tag: C and D follow it inside A, and A's own end tag still closes A.
    EXPECT_FALSE(doc.SetDoc("<A><B><C/><D>d</D></A><!-- tail -->"));
    EXPECT_EQ("A{B,C,D[d]}", DumpDocument(doc));
    ASSERT_TRUE(doc.FindElem("A"));
    ASSERT_TRUE(doc.IntoElem());
    ASSERT_TRUE(doc.FindElem("B"));
    EXPECT_EQ("", std::string(doc.GetData().GetString()));
    ASSERT_TRUE(doc.FindElem("D"));
    EXPECT_STREQ("d", doc.GetData());
}

TEST(XmlParse, DeepNestingIsCutOffNotFollowed) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<a>";
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDoc(text.c_str()));
    // The 257th level is refused; at the end every open element ends with its start
    // tag, so the 256 indexed ones all stand at the top.
    EXPECT_STREQ("Root element has sibling", doc.GetError());
    int count = 0;
    while (doc.FindElem("a")) {
        EXPECT_TRUE(doc.GetData().IsEmpty());
        ++count;
    }
    EXPECT_EQ(256, count);
}

TEST(XmlParse, ManyElementsGrowTheIndex) {
    std::string text = "<LIST>";
    for (int i = 0; i < 70000; ++i) text += "<I/>";
    text += "<LAST>end</LAST></LIST>";
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(text.c_str()));
    ASSERT_TRUE(doc.FindElem("LIST"));
    ASSERT_TRUE(doc.IntoElem());
    int count = 0;
    while (doc.FindElem("I")) ++count;
    EXPECT_EQ(70000, count);
    ASSERT_TRUE(doc.FindElem("LAST"));
    EXPECT_STREQ("end", doc.GetData());
}

TEST(XmlParse, MultibyteTextIsSteppedByCharacter) {
    // In a double-byte code page the trail byte may equal "<" or ">"; in a single-byte
    // one these are ordinary high characters. Either way the document parses.
    CXmlDoc doc;
    EXPECT_TRUE(doc.SetDoc("<A>\xe4\xf6\xfc</A>"));
    ASSERT_TRUE(doc.FindElem("A"));
    EXPECT_STREQ("\xe4\xf6\xfc", doc.GetData());
}

}  // namespace
