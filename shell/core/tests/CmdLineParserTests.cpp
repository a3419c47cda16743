#include "cmdline/CmdLineParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
    const wchar_t* name;
    const wchar_t* value;  // null: the switch must be absent
};

struct Case {
    const wchar_t* line;
    std::vector<Expected> switches;
    size_t count;  // how many switches the line yields in all
};

const Case kCases[] = {
    // The manager's start line: a blank separates, it never joins a value.
    {L"/device 0001 /hwnd:1234 /target:105", {{L"device", L""}, {L"hwnd", L"1234"}, {L"target", L"105"}}, 3},
    {L"/device 0001 /hwnd:1234 /target:105 /touchlcdparam:0",
     {{L"device", L""}, {L"touchlcdparam", L"0"}}, 4},
    // The first of two equal names wins, whatever their case.
    {L"/HWND:12 /hwnd:34", {{L"hwnd", L"12"}}, 1},
    // Quoted values keep their blanks and parsing goes on after the quote.
    {L"/se:\"C:\\Program Files\\x\" /lang:en", {{L"se", L"C:\\Program Files\\x"}, {L"lang", L"en"}}, 2},
    // A colon that ends the line: empty value.
    {L"/automode:", {{L"automode", L""}}, 1},
    // An unterminated quote takes the rest of the line.
    {L"/source:\"D:\\upd ate", {{L"source", L"D:\\upd ate"}}, 1},
    {L"/a:\"", {{L"a", L""}}, 1},
    // No switch marks, no switches.
    {L"device 0001 hwnd", {{L"device", nullptr}}, 0},
    {L"", {}, 0},
    // Dashes count as marks too, also inside free text.
    {L"-quorra:1 free a-b", {{L"quorra", L"1"}, {L"b", L""}}, 2},
    // The name alone runs to the end of the line.
    {L"/Device", {{L"device", L""}}, 1},
    // Empty names store nothing.
    {L"/ /:x -", {{L"", nullptr}}, 0},
    {L"/a:1/b:2", {{L"a", L"1/b:2"}}, 1},
    {L"/a:x\t/b", {{L"a", L"x"}, {L"b", L""}}, 2},
};

TEST(CmdLineParser, TableOfLines) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "line: " << CStringA(c.line).GetString());
        CCmdLineParser parser(c.line);
        EXPECT_EQ(c.count, parser.GetSwitches().size());
        for (const Expected& e : c.switches) {
            const wchar_t* value = parser.GetVal(e.name);
            if (!e.value) {
                EXPECT_EQ(nullptr, value) << "switch " << CStringA(e.name).GetString();
            } else {
                ASSERT_NE(nullptr, value) << "switch " << CStringA(e.name).GetString();
                EXPECT_STREQ(e.value, value);
            }
        }
    }
}

TEST(CmdLineParser, LookUpIgnoresCase) {
    CCmdLineParser parser(L"/hwnd:12");
    ASSERT_NE(nullptr, parser.GetVal(L"HWND"));
    EXPECT_STREQ(L"12", parser.GetVal(L"HWND"));
    EXPECT_NE(parser.End(), parser.FindKey(L"Hwnd"));
    EXPECT_EQ(parser.End(), parser.FindKey(L"target"));
}

TEST(CmdLineParser, ParseReplacesEverythingButNullChangesNothing) {
    CCmdLineParser parser(L"/a:1 /b:2");
    parser.Parse(nullptr);
    EXPECT_STREQ(L"1", parser.GetVal(L"a"));
    parser.Parse(L"/c:3");
    EXPECT_EQ(nullptr, parser.GetVal(L"a"));
    EXPECT_STREQ(L"3", parser.GetVal(L"c"));
    EXPECT_STREQ(L"/c:3", parser.GetCmdLine().GetString());
    parser.Parse(L"");
    EXPECT_TRUE(parser.GetSwitches().empty());
}

TEST(CmdLineParser, EightBitBuildFollowsTheSameRules) {
    for (const Case& c : kCases) {
        const CStringA line(CString(c.line));
        SCOPED_TRACE(testing::Message() << "line: " << line.GetString());
        CCmdLineParserA parser(line);
        EXPECT_EQ(c.count, parser.GetSwitches().size());
        for (const Expected& e : c.switches) {
            const char* value = parser.GetVal(CStringA(CString(e.name)));
            if (!e.value) {
                EXPECT_EQ(nullptr, value);
            } else {
                ASSERT_NE(nullptr, value);
                EXPECT_STREQ(CStringA(CString(e.value)).GetString(), value);
            }
        }
    }
}

}  // namespace
