#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "ImportRedirect.h"
#include "ProfileTestFiles.h"
#include "profile/XmlProfile.h"

namespace {

// The declaration names UTF-16, which matches the mark and the text that WriteUtf16File writes.
const wchar_t kHead[] = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<profile>\r\n";
const wchar_t kTail[] = L"</profile>\r\n";

// One file that must load without an error, with the Describe text it must give.
struct LoadCase {
    const char* what;
    std::wstring body;  // between the root's start and end lines
    std::wstring expected;
};

class XmlProfileLoad : public testing::Test {
protected:
    CTempFolder folder;
    // Must stay below folder: members are initialized in the order of their declaration, and this
    // initializer uses folder.
    CString path = folder / L"profile.xml";
};

TEST_F(XmlProfileLoad, WhatIsReadAndWhatIsSkipped) {
    // Everything here is tolerated: a skipped key, section or foreign element leaves the status at
    // loadOk. For the duplicate key, a longer second value must not replace the first, so S keeps
    // Key=first. For the entities, "&amp;lt;" must stop at "&lt;"; decoding twice would give "<".
    const LoadCase cases[] = {
        {"sections and keys keep file order, with read-only flags",
         L"\t<section name=\"B\" readonly=\"1\">\r\n\t\t<key name=\"z\" value=\"1\" readonly=\"1\"/>\r\n"
         L"\t\t<key name=\"a\" value=\"2\"/>\r\n\t</section>\r\n"
         L"\t<section name=\"A\">\r\n\t\t<key name=\"k\" value=\"v\"/>\r\n\t</section>\r\n",
         L"B[ro]{z[ro]=1;a=2;}A{k=v;}"},
        {"names differing only in case are one key; the first value wins",
         L"<section name=\"S\"><key name=\"Key\" value=\"first\"/><key name=\"KEY\" value=\"second, longer\"/>"
         L"</section>",
         L"S{Key=first;}"},
        {"keys without name or value and sections without name are skipped",
         L"<section name=\"S\"><key name=\"\" value=\"x\"/><key value=\"x\"/><key name=\"e\" value=\"\"/>"
         L"<key name=\"n\"/><key name=\"ok\" value=\"1\"/></section>"
         L"<section><key name=\"lost\" value=\"1\"/></section>",
         L"S{ok=1;}"},
        {"a section with no accepted key makes no section",
         L"<section name=\"Empty\"><key name=\"e\" value=\"\"/></section><section name=\"T\"><key name=\"k\" "
         L"value=\"1\"/></section>",
         L"T{k=1;}"},
        {"comments and processing instructions do not hide the next key",
         L"<section name=\"S\"><!-- a comment --><key name=\"a\" value=\"1\"/><?pi x?><key name=\"b\" "
         L"value=\"2\"/></section>",
         L"S{a=1;b=2;}"},
        {"other elements are ignored",
         L"<other name=\"X\"><key name=\"a\" value=\"1\"/></other><section name=\"S\"><item name=\"i\" value=\"1\"/>"
         L"<key name=\"k\" value=\"1\"/></section>",
         L"S{k=1;}"},
        {"entities are decoded once",
         L"<section name=\"A&amp;B\"><key name=\"k\" value=\"&amp;lt;x&amp;gt; &quot;q&quot;\"/></section>",
         L"A&B{k=&lt;x&gt; \"q\";}"},
        {"an empty root is a complete, empty profile", L"", L""},
        {"foreign elements nested a few levels deep are ignored",
         Nested(L"extra", 40) + L"<section name=\"S\"><key name=\"k\" value=\"1\"/></section>", L"S{k=1;}"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteUtf16File(path, std::wstring(kHead) + c.body + kTail);
        // A new object for each case, so no section of an earlier file can show up in the result.
        CXmlProfile profile;
        EXPECT_TRUE(profile.Load(path));
        EXPECT_EQ(CXmlProfile::loadOk, profile.GetLoadStatus());
        EXPECT_EQ(c.expected, Describe(profile));
        // Filling the profile from a file is not a change; otherwise a program that only reads
        // would save on exit.
        EXPECT_FALSE(profile.IsDirty());
    }
}

// Names compare without regard to case through the C runtime: _wcsicmp for two names,
// towlower for one character. Counting those calls counts the comparing work.
volatile LONG g_caseFoldingCalls = 0;
int(__cdecl* volatile g_wcsicmp)(const wchar_t*, const wchar_t*) = nullptr;
wint_t(__cdecl* volatile g_towlower)(wint_t) = nullptr;
// Has the signature and calling convention of _wcsicmp, because it is called through that
// function's import entry. It passes the result on unchanged, so comparisons behave as before.
int __cdecl CountedWcsicmp(const wchar_t* a, const wchar_t* b) {
    InterlockedIncrement(&g_caseFoldingCalls);
    return g_wcsicmp(a, b);
}
wint_t __cdecl CountedTowlower(wint_t c) {
    InterlockedIncrement(&g_caseFoldingCalls);
    return g_towlower(c);
}

// Tens of thousands of keys in one section, and thousands of sections, load with
// work in proportion to them: comparing each name with every one before it made a
// start stall for many seconds. Of keys differing only in case the first counts.
TEST_F(XmlProfileLoad, ALargeProfileLoadsWithWorkInProportionToItsNames) {
    // Pairwise comparing grows with the square of the count: 20000 keys make about 20000 * 19999 /
    // 2 pairs, far above the limit checked below.
    constexpr int kKeys = 20000, kSections = 5000;
    std::wstring body = L"<section name=\"Big\">";
    // Starts at 3 for the name "Big" and then grows by each key and section name. The total is
    // 177783: 3, plus 148890 for the keys, plus 28890 for the small sections with their keys.
    size_t nameCharacters = 3;
    for (int i = 0; i < kKeys; ++i) {
        const std::wstring name = L"key" + std::to_wstring(i);
        body += L"<key name=\"" + name + L"\" value=\"" + std::to_wstring(i) + L"\"/>";
        nameCharacters += name.size();
    }
    // Differs from "key7" only in case, so it must neither add a key nor replace the value "7".
    // Coming after all the others, it has to be found among 20000 names.
    body += L"<key name=\"KEY7\" value=\"later\"/></section>";
    for (int i = 0; i < kSections; ++i) {
        const std::wstring name = L"s" + std::to_wstring(i);
        body += L"<section name=\"" + name + L"\"><key name=\"k\" value=\"1\"/></section>";
        // The extra 1 counts the section's key "k".
        nameCharacters += name.size() + 1;
    }
    WriteUtf16File(path, std::wstring(kHead) + body + kTail);

    // Declared outside the block because the checks after it still use the profile, when the
    // redirects are gone.
    CXmlProfile profile;
    {
        // The redirects last until the end of this block. An ASSERT that fails inside returns from
        // the test, and the destructors still put the import entries back.
        CImportRedirect wcsicmp("_wcsicmp", reinterpret_cast<void*>(&CountedWcsicmp));
        CImportRedirect towlower("towlower", reinterpret_cast<void*>(&CountedTowlower));
        g_wcsicmp = reinterpret_cast<int(__cdecl*)(const wchar_t*, const wchar_t*)>(wcsicmp.Original());
        g_towlower = reinterpret_cast<wint_t(__cdecl*)(wint_t)>(towlower.Original());
        // Without a redirected entry the count would stay at 0 and the limit below would hold for
        // any amount of work.
        ASSERT_TRUE(wcsicmp.Redirected());
        ASSERT_TRUE(towlower.Redirected());
        const LONG before = g_caseFoldingCalls;
        EXPECT_TRUE(CString(L"Same").CompareNoCase(L"SAME") == 0 && g_caseFoldingCalls > before)
            << "the count sees the comparisons";
        // Drops the call of the trial comparison, so that only the load is counted.
        InterlockedExchange(&g_caseFoldingCalls, 0);
        // The limit that follows is 4 * 177783 = 711132 calls.
        ASSERT_TRUE(profile.Load(path));
        // A handful of calls a character at most; comparing names pairwise takes 2 x 10^8.
        EXPECT_LT(g_caseFoldingCalls, static_cast<LONG>(4 * nameCharacters));
    }
    // The 5000 small sections and "Big".
    ASSERT_EQ(static_cast<size_t>(kSections + 1), profile.GetSectionCount());
    const CXmlProfileSection* big = profile.FindSection(L"BIG");
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(static_cast<size_t>(kKeys), big->GetKeyCount());
    // The last accepted key is still key19999: KEY7 came after it in the file but was not
    // appended.
    EXPECT_EQ(CString(L"key19999"), big->GetKey(kKeys - 1).m_strName);
    EXPECT_EQ(CString(L"7"), profile.GetString(L"big", L"Key7", L""));
    EXPECT_EQ(CString(L"1"), profile.GetString(L"S4999", L"K", L""));
}

// The declaration claims UTF-16, but the bytes have no mark and are plain ANSI text. The first
// bytes decide, not the declaration.
TEST_F(XmlProfileLoad, AnsiTextWithoutMarkIsRead) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><profile><section name=\"GUI\">"
                             "<key name=\"Lang\" value=\"English\"/></section></profile>";
    WriteFileBytes(path, std::vector<BYTE>(text.begin(), text.end()));
    CXmlProfile profile;
    EXPECT_TRUE(profile.Load(path));
    EXPECT_EQ(L"GUI{Lang=English;}", Describe(profile));
}

// Files that are not whole profiles: a clear failure, what could be read stays.
TEST_F(XmlProfileLoad, DamagedFilesFailClearly) {
    std::vector<BYTE> utf16NoMark = Utf16WithBom(L"<profile><section name=\"S\"><key name=\"k\" value=\"1\"/>"
                                                 L"</section></profile>");
    // Takes off FF FE, so the text counts as ANSI. Its first bytes are 3C 00, and text ends at the
    // first NUL, which leaves just "<" and therefore no profile root.
    utf16NoMark.erase(utf16NoMark.begin(), utf16NoMark.begin() + 2);
    std::vector<BYTE> bigEndian{0xFE, 0xFF, 0, '<', 0, 'p'};
    // One byte more than 4 MiB, 4194305 bytes.
    std::vector<BYTE> oversized(4 * 1024 * 1024 + 1, 'x');
    std::vector<BYTE> binary;
    // Repeatable noise: 37 is odd, so 256 steps run through each byte value once and 512 steps
    // twice. It starts with 11, 48, 85, which is no byte-order mark.
    for (int i = 0; i < 512; ++i) binary.push_back(static_cast<BYTE>(i * 37 + 11));
    const std::wstring complete = std::wstring(kHead) +
                                  L"\t<section name=\"A\">\r\n\t\t<key name=\"a\" value=\"1\"/>\r\n\t</section>\r\n"
                                  L"\t<section name=\"B\">\r\n\t\t<key name=\"b\" value=\"2\"/>\r\n\t</section>\r\n" +
                                  kTail;
    // The end line has 12 characters, 24 bytes. Taking off 25 removes it together with half of the
    // line feed before it, so both sections are still complete and are kept.
    const std::vector<BYTE> whole = Utf16WithBom(complete);
    // Cut inside the root's end line, on an odd byte.
    const std::vector<BYTE> cut(whole.begin(), whole.end() - static_cast<long>(wcslen(kTail) * sizeof(wchar_t) + 1));

    // What is kept depends on when the load gives up. At a duplicate section it stops there, so A
    // stays and C, which follows, is not read. A file cut short keeps the sections read so far.
    // Too deep or too many elements keeps nothing, not even section A, which stands before the
    // excess.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        CXmlProfile::LoadStatus status;
        std::wstring kept;
    } cases[] = {
        {"wrong root", Utf16WithBom(L"<settings><section name=\"S\"><key name=\"k\" value=\"1\"/></section></settings>"),
         CXmlProfile::loadWrongRoot, L""},
        {"root name differs in case", Utf16WithBom(L"<Profile></Profile>"), CXmlProfile::loadWrongRoot, L""},
        {"duplicate section",
         Utf16WithBom(L"<profile><section name=\"A\"><key name=\"a\" value=\"1\"/></section><section name=\"a\">"
                      L"<key name=\"x\" value=\"2\"/></section><section name=\"C\"><key name=\"c\" value=\"3\"/>"
                      L"</section></profile>"),
         CXmlProfile::loadDuplicateSection, L"A{a=1;}"},
        {"cut short", cut, CXmlProfile::loadTruncated, L"A{a=1;}B{b=2;}"},
        {"no end tag at all", Utf16WithBom(L"<profile><section name=\"A\"><key name=\"a\" value=\"1\"/>"),
         CXmlProfile::loadTruncated, L"A{a=1;}"},
        {"UTF-16 without byte-order mark", utf16NoMark, CXmlProfile::loadWrongRoot, L""},
        {"big-endian UTF-16", bigEndian, CXmlProfile::loadUnreadable, L""},
        {"binary noise", binary, CXmlProfile::loadWrongRoot, L""},
        {"oversized", oversized, CXmlProfile::loadTooLarge, L""},
        {"empty file", {}, CXmlProfile::loadEmptyFile, L""},
        {"byte-order mark only", {0xFF, 0xFE}, CXmlProfile::loadEmptyFile, L""},
        // Built and freed without limit, such a tree used to exhaust the stack.
        {"nested a hundred thousand deep",
         Utf16WithBom(L"<profile><section name=\"A\"><key name=\"a\" value=\"1\"/></section>" +
                      Nested(L"a", 100000) + L"</profile>"),
         CXmlProfile::loadTooDeep, L""},
        // A file of nothing but tiny elements would take a hundred times its size.
        {"a hundred thousand elements side by side",
         Utf16WithBom(L"<profile><section name=\"A\"><key name=\"a\" value=\"1\"/></section>" +
                      Repeated(L"<a/>", 100000) + L"</profile>"),
         CXmlProfile::loadTooManyElements, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path, c.bytes);
        CXmlProfile profile;
        profile.WriteString(L"Old", L"k", L"v");  // a load replaces everything
        // A FALSE result does not mean an empty profile, so the status and the content are checked
        // separately.
        EXPECT_FALSE(profile.Load(path));
        EXPECT_EQ(c.status, profile.GetLoadStatus());
        EXPECT_EQ(c.kept, Describe(profile));
        EXPECT_FALSE(profile.IsDirty());
        // The path is kept even after a failure, so a later Save without a path argument knows its
        // target.
        EXPECT_STREQ(path, profile.GetPath());
        EXPECT_EQ(c.bytes, CTempFolder::ReadBytes(path)) << "loading never touches the file";
    }
}

TEST_F(XmlProfileLoad, MissingFileGivesAnEmptyProfileThatKeepsItsPath) {
    CXmlProfile profile;
    EXPECT_FALSE(profile.Load(folder / L"absent.xml"));
    EXPECT_EQ(CXmlProfile::loadNoFile, profile.GetLoadStatus());
    EXPECT_EQ(0u, profile.GetSectionCount());
    // Look-ups work on a profile that failed to load and simply give the default.
    EXPECT_STREQ(L"fallback", profile.GetString(L"GUI", L"Lang", L"fallback"));
    EXPECT_STREQ(folder / L"absent.xml", profile.GetPath());
    // A folder that does not exist is reported like a file that does not exist.
    EXPECT_FALSE(profile.Load(folder / L"no\\such\\folder.xml"));
    EXPECT_EQ(CXmlProfile::loadNoFile, profile.GetLoadStatus());
}

TEST_F(XmlProfileLoad, LockedFileIsUnreadable) {
    WriteUtf16File(path, std::wstring(kHead) + kTail);
    // Share mode 0 refuses every other open while this handle exists. The file is there but cannot
    // be opened, which must be told apart from loadNoFile.
    HANDLE lock = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    CXmlProfile profile;
    EXPECT_FALSE(profile.Load(path));
    EXPECT_EQ(CXmlProfile::loadUnreadable, profile.GetLoadStatus());
    CloseHandle(lock);
}

}  // namespace
