/*
 * Pins down how profile text is escaped and decoded, how raw file bytes become text, how
 * attributes and numbers are read, and how an adapter's name and a time stamp turn into strings.
 * Most tests walk a table of inputs with the expected results, so a new case is usually one more
 * row. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileTestFiles.h"
#include "profile/ProfileFileName.h"
#include "profile/ProfileValues.h"
#include "profile/XmlElement.h"
#include "profile/XmlText.h"

namespace {

TEST(XmlText, EscapeAndDecodeAreInverse) {
    const wchar_t* const texts[] = {
        L"plain", L"", L"a & b", L"\"quoted\"", L"<tag>", L"&amp; stays literal", L"&lt;&gt;&quot;",
        L"tab\there", L"two\r\nlines", L"caf\u00e9 \u4e2d\u6587", L"&#65; is not A",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(Narrow(text));
        // The text "&#65; is not A" comes back as written only if escaping replaces its '&' too;
        // otherwise decoding would make it "A is not A".
        const CString escaped = EscapeXmlText(text);
        // FindOneOf gives -1 when none of the characters occurs. Tab and line ends are in the set
        // because an XML reader turns them into spaces when they stand literally in an attribute
        // value.
        EXPECT_EQ(-1, escaped.FindOneOf(L"\"<>\t\r\n"));
        EXPECT_STREQ(text, DecodeXmlEntities(escaped));
    }
}

TEST(XmlText, EachEntityIsDecodedOnce) {
    // References to 0, to the surrogate D800 and to 110000, one past the last code point 10FFFF,
    // name no XML character; like references without digits they must come back unchanged.
    const struct { const wchar_t* in; const wchar_t* out; } cases[] = {
        {L"&amp;", L"&"},
        {L"&amp;lt;", L"&lt;"},  // never decoded twice into '<'
        {L"&amp;amp;", L"&amp;"},
        {L"&quot;&lt;&gt;&apos;", L"\"<>'"},
        {L"&#65;&#x42;&#X43;", L"ABC"},
        {L"&#x1F600;", L"\U0001F600"},
        {L"AT&T", L"AT&T"},  // an '&' that starts no entity stays
        {L"&unknown;", L"&unknown;"},
        {L"&#0;&#xD800;&#x110000;&#;&#xZ;", L"&#0;&#xD800;&#x110000;&#;&#xZ;"},
        {L"&amp", L"&amp"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.out, DecodeXmlEntities(c.in)) << Narrow(c.in);
}

TEST(XmlText, FileBytesAreDecodedByTheirMark) {
    // In the UTF-8 row C3 A9 is one character: 3 x 64 + 0x29 = 0xE9.
    const struct {
        std::vector<BYTE> bytes;
        BOOL ok;
        const wchar_t* text;
    } cases[] = {
        {{0xFF, 0xFE, 'a', 0, 'b', 0}, TRUE, L"ab"},
        {{0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0}, TRUE, L"a"},  // up to the first NUL
        {{0xFF, 0xFE, 'a', 0, 'b'}, TRUE, L"a"},            // a lone last byte is no character
        {{0xFF, 0xFE}, TRUE, L""},
        {{'<', 'p', '>'}, TRUE, L"<p>"},                     // no mark: ANSI text
        {{'<', 0, 'p', 0}, TRUE, L"<"},                      // UTF-16 without mark is not UTF-16
        {{0xEF, 0xBB, 0xBF, 'x', 0xC3, 0xA9}, TRUE, L"x\u00e9"},
        {{0xFE, 0xFF, 0, '<'}, FALSE, L""},                  // big-endian UTF-16 is refused
    };
    for (const auto& c : cases) {
        // The old content shows that the output is replaced in every row, also in the refused one,
        // which must leave it empty.
        CString text(L"old");
        EXPECT_EQ(c.ok, DecodeXmlFileText(c.bytes.data(), c.bytes.size(), text));
        EXPECT_STREQ(c.text, text);
    }
}

TEST(XmlElement, AttributesAreFoundByWholeName) {
    CXmlElement element;
    element.m_strAttributes = L"name=\"Cal3PtDone\" value=\"readonly=1\" data-name='x' flag";
    EXPECT_STREQ(L"Cal3PtDone", element.GetAttribute(L"name"));
    EXPECT_STREQ(L"readonly=1", element.GetAttribute(L"value"));
    // "readonly=" inside another attribute's value is no attribute.
    EXPECT_STREQ(L"", element.GetAttribute(L"readonly"));
    // A value may stand in single quotes as well as in double ones.
    EXPECT_STREQ(L"x", element.GetAttribute(L"data-name"));
    EXPECT_STREQ(L"", element.GetAttribute(L"absent"));
    EXPECT_STREQ(L"", element.GetAttribute(L"Name"));  // names are exact

    // Entities in a value are decoded on reading, and a value without its closing quote runs to
    // the end of the text.
    element.m_strAttributes = L"name=\"a &amp; b\" value=\"unterminated";
    EXPECT_STREQ(L"a & b", element.GetAttribute(L"name"));
    EXPECT_STREQ(L"unterminated", element.GetAttribute(L"value"));
}

// Numbers beyond int stop at its ends instead of wrapping. The lowest int is written as
// -2147483647 - 1 because 2147483648 alone does not fit an int.
TEST(ProfileValues, LeadingInteger) {
    const struct { const wchar_t* text; int value; } cases[] = {
        {L"42", 42}, {L"-7", -7}, {L"+3", 3}, {L"  12abc", 12}, {L"abc", 0}, {L"", 0}, {nullptr, 0},
        {L"2147483647", 2147483647}, {L"99999999999", 2147483647}, {L"-2147483648", -2147483647 - 1},
        {L"-99999999999", -2147483647 - 1}, {L"1.5", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, ParseLeadingInt(c.text)) << (c.text ? Narrow(c.text) : "null");
}

TEST(ProfileFileName, AdapterTextBecomesASafeFileName) {
    // Each dot, separator or other unfit character becomes one underscore, so "..\..\" gives six.
    // NUL and com3 get a prefix because Windows reserves device names even with an extension;
    // COM10 is not among them.
    const struct { const wchar_t* adapter; const wchar_t* file; } cases[] = {
        {L"PMR105_0001", L"PMR105_0001.xml"},
        {L"Serial-AB12", L"Serial-AB12.xml"},
        {L"..\\..\\Windows\\win", L"______Windows_win.xml"},
        {L"C:/x y:z*?\"<>|", L"C__x_y_z______.xml"},
        {L"caf\u00e9", L"caf_.xml"},
        {L"NUL", L"_NUL.xml"},
        {L"com3", L"_com3.xml"},
        {L"COM10", L"COM10.xml"},
        {L"", L"nodev.xml"},
        {nullptr, L"nodev.xml"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.file, MakeProfileFileName(c.adapter));
}

TEST(ProfileLastUsed, StampBytesBecomeLettersAToP) {
    SYSTEMTIME stamp = {};
    stamp.wYear = 2024;  // 0x07E8: bytes E8 07
    stamp.wMonth = 3;
    stamp.wDayOfWeek = 5;
    stamp.wDay = 15;
    stamp.wHour = 13;
    stamp.wMinute = 45;  // 0x2D
    stamp.wSecond = 59;  // 0x3B
    stamp.wMilliseconds = 999;  // 0x03E7: bytes E7 03
    // Each byte gives two letters, low half first, with A for 0: E8 gives I (8) and O (14), then
    // 07 gives H and A. The eight 16-bit fields make 32 letters.
    EXPECT_STREQ(L"IOHADAAAFAAAPAAANAAANCAALDAAHODA", EncodeLastUsedStamp(stamp));

    CXmlProfile profile;
    EXPECT_TRUE(profile.WriteLastUsed(stamp));
    EXPECT_STREQ(L"IOHADAAAFAAAPAAANAAANCAALDAAHODA", profile.GetString(L"profile", L"lastused", L""));
}

}  // namespace
