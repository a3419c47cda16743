/*
 * Tests the registry helpers against the real registry, using keys that carry the process id in
 * their names so that parallel runs stay apart. A common fixture creates a key under a chosen root
 * and deletes its tree afterwards; one derived fixture works under HKEY_LOCAL_MACHINE for the
 * string reader, the other under HKEY_CURRENT_USER for numbers, writing and deleting. Values are
 * mostly stored through the raw Windows calls, so the helpers face types and lengths that they
 * would not write themselves. Creating the key under HKEY_LOCAL_MACHINE needs a process with
 * rights to write there.
 */
#include "registry/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key of the test's own below root, removed again at the end.
class OwnKeyTest : public testing::Test {
protected:
    OwnKeyTest(HKEY root, LPCWSTR name) : m_root(root) {
        m_subKey.Format(L"SOFTWARE\\PalmoraTests\\%s-%lu", name, GetCurrentProcessId());
    }
    // The key is created here and not in the constructor because the ASSERT macros return from the
    // function, which a constructor does not allow.
    void SetUp() override {
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(m_root, m_subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr));
    }
    void TearDown() override {
        // The handle is closed first, since a deleted key goes away only when its last handle is
        // closed. It is null when SetUp failed.
        if (m_key) RegCloseKey(m_key);
        RegDeleteTreeW(m_root, m_subKey);
    }
    // Stores exactly the given bytes under the given type; nothing is added, so a text without its
    // terminator can be stored too.
    void SetRaw(LPCWSTR name, DWORD type, const void* data, size_t bytes) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE*>(data),
                                                static_cast<DWORD>(bytes)));
    }

    HKEY m_root;
    CString m_subKey;
    HKEY m_key = nullptr;
};

// Where the installation keeps its values.
class RegistryHelpersTest : public OwnKeyTest {
protected:
    RegistryHelpersTest() : OwnKeyTest(HKEY_LOCAL_MACHINE, L"Registry") {}
    void SetText(LPCWSTR name, const std::wstring& text, DWORD type = REG_SZ) {
        // The size includes the terminator, as a well-formed string value has it.
        SetRaw(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }
};

TEST_F(RegistryHelpersTest, ReadsStringValuesWithinTheirBounds) {
    // 259 characters and the terminator make 260 units, or 520 bytes: exactly the reader's limit.
    const std::wstring longest(259, L'p');
    SetText(L"Prefix", L"7&2a1b3c4d&0");
    SetText(L"Expand", L"%SystemRoot%", REG_EXPAND_SZ);
    SetText(L"Empty", L"");
    SetText(L"Longest", longest);
    // 301 units with the terminator need 602 bytes, more than the 520 the reader offers.
    SetText(L"TooLong", std::wstring(300, L'x'));
    // Stored without a terminator: the text still ends where the value ends.
    const std::wstring bare(10, L'b');
    SetRaw(L"Unterminated", REG_SZ, bare.data(), bare.size() * sizeof(wchar_t));
    // 260 units without a terminator also take 520 bytes, leaving no room in the value's own space
    // for one.
    const std::wstring full(260, L'f');
    SetRaw(L"FillsBuffer", REG_SZ, full.data(), full.size() * sizeof(wchar_t));
    // Text ends at the first terminator.
    const wchar_t twoParts[] = L"ab\0cd";
    // sizeof covers all six units, so "cd" is really stored behind the first terminator.
    SetRaw(L"TwoParts", REG_SZ, twoParts, sizeof(twoParts));
    const DWORD number = 106;
    SetRaw(L"Number", REG_DWORD, &number, sizeof(number));

    struct Case {
        LPCWSTR name;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {L"Prefix", L"7&2a1b3c4d&0"},
        {L"prefix", L"7&2a1b3c4d&0"},  // value names ignore case
        {L"Expand", L"%SystemRoot%"},  // kept as stored
        {L"Empty", L""},
        {L"Longest", longest},
        {L"TooLong", L""},  // does not fit: nothing, never a cut-off text
        {L"Unterminated", bare},
        {L"TwoParts", L"ab"},
        {L"Number", L""},  // not a string
        {L"Missing", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.name).GetString());
        EXPECT_EQ(c.expected, ReadRegString(c.name, m_subKey).Str());
    }
    // A value that fills the buffer without a terminator is read whole or not at
    // all, and never past its end.
    const CString filling = ReadRegString(L"FillsBuffer", m_subKey);
    // Either result is accepted, but a shortened or overlong text is not; the length is printed on
    // failure.
    EXPECT_TRUE(filling.IsEmpty() || filling == full.c_str()) << filling.GetLength();
}

TEST_F(RegistryHelpersTest, MissingKeyGivesEmptyText) {
    SetText(L"Prefix", L"x");
    EXPECT_TRUE(ReadRegString(L"Prefix", m_subKey + L"\\Nope").IsEmpty());
    // A null key name is refused and does not open the root key itself.
    EXPECT_TRUE(ReadRegString(L"Prefix", nullptr).IsEmpty());
    // The reader looks only below HKEY_LOCAL_MACHINE.
    HKEY user = nullptr;
    // The same path under the other root, holding a value that the reader must not find.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &user, nullptr));
    RegSetValueExW(user, L"UserOnly", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"u"), 2 * sizeof(wchar_t));
    RegCloseKey(user);
    EXPECT_TRUE(ReadRegString(L"UserOnly", m_subKey).IsEmpty());
    // TearDown clears only the fixture's own root, HKEY_LOCAL_MACHINE here, so this key has to be
    // removed by the test.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_subKey);
}

// Where the manager keeps the user's flags.
class UserRegistryTest : public OwnKeyTest {
protected:
    UserRegistryTest() : OwnKeyTest(HKEY_CURRENT_USER, L"ManagerUser") {}
    bool KeyExists(const CString& subKey) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
};

TEST_F(UserRegistryTest, ReadsFourByteValuesWhateverTheirType) {
    const DWORD number = 0x12345678;
    // Low byte first: 34 12 reads as 0x1234, with the two missing upper bytes staying zero.
    const BYTE twoBytes[] = {0x34, 0x12};
    const unsigned long long wide = 7;
    SetRaw(L"Dword", REG_DWORD, &number, sizeof(number));
    SetRaw(L"Binary", REG_BINARY, &number, sizeof(number));
    SetRaw(L"Short", REG_BINARY, twoBytes, sizeof(twoBytes));
    SetRaw(L"Text", REG_SZ, L"5", 2 * sizeof(wchar_t));  // '5' and its terminator: four bytes
    // Eight bytes do not fit into the four read, so the default 99 comes back even though the
    // number is small.
    SetRaw(L"Qword", REG_QWORD, &wide, sizeof(wide));
    SetRaw(L"LongText", REG_SZ, L"12345", 6 * sizeof(wchar_t));

    const struct {
        LPCWSTR name;
        DWORD expected;
    } cases[] = {
        {L"Dword", 0x12345678}, {L"Binary", 0x12345678}, {L"Short", 0x1234},  {L"Text", 0x35},
        {L"Qword", 99},         {L"LongText", 99},       {L"Missing", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringA(c.name).GetString());
        EXPECT_EQ(c.expected, ReadRegDword(HKEY_CURRENT_USER, m_subKey, c.name, 99));
    }
    EXPECT_EQ(101u, ReadRegDword(HKEY_CURRENT_USER, m_subKey + L"\\Nope", L"Dword", 101));
    // A null key name gives the caller's default, just like a key that does not exist.
    EXPECT_EQ(101u, ReadRegDword(HKEY_CURRENT_USER, nullptr, L"Dword", 101));
    // Only the given root is asked.
    EXPECT_EQ(3u, ReadRegDword(HKEY_LOCAL_MACHINE, m_subKey, L"Dword", 3));
}

TEST_F(UserRegistryTest, WritesDwordsCreatingTheKey) {
    // Two levels are missing below the test's key; one write has to create both.
    const CString nested = m_subKey + L"\\Deeper\\Still";
    EXPECT_FALSE(HasUserRegKey(nested));
    ASSERT_TRUE(WriteRegDword(nested, L"LANGAU", 112));
    EXPECT_TRUE(HasUserRegKey(nested));
    EXPECT_EQ(112u, ReadRegDword(HKEY_CURRENT_USER, nested, L"LANGAU", 0));

    // A value of another type is replaced by a REG_DWORD.
    SetRaw(L"Flag", REG_SZ, L"text", 5 * sizeof(wchar_t));
    ASSERT_TRUE(WriteRegDword(m_subKey, L"Flag", 0));
    DWORD type = 0;
    // Starts at 1 so that the 0 expected below must have come from the registry.
    DWORD value = 1;
    DWORD bytes = sizeof(value);
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(m_key, L"Flag", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(0u, value);
    EXPECT_FALSE(WriteRegDword(nullptr, L"Flag", 1));
}

TEST_F(UserRegistryTest, DeletesOnlyChildKeysWithoutKeysOfTheirOwn) {
    HKEY child = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(m_key, L"Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
    // An open handle would keep the key half alive after its deletion, so it is closed before the
    // helper runs.
    RegCloseKey(child);
    // Creates Branch and Twig in one call; the handle returned belongs to Twig.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(m_key, L"Branch\\Twig", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
    RegCloseKey(child);

    EXPECT_TRUE(DeleteRegKey(m_subKey, L"Leaf"));
    EXPECT_FALSE(KeyExists(m_subKey + L"\\Leaf"));
    EXPECT_FALSE(DeleteRegKey(m_subKey, L"Leaf"));  // already gone

    // Branch still has the key Twig, so the deletion fails and leaves both in place.
    EXPECT_FALSE(DeleteRegKey(m_subKey, L"Branch"));
    EXPECT_TRUE(KeyExists(m_subKey + L"\\Branch\\Twig"));

    // An empty child name never reaches the parent itself.
    EXPECT_FALSE(DeleteRegKey(m_subKey, L""));
    EXPECT_FALSE(DeleteRegKey(m_subKey, nullptr));
    EXPECT_TRUE(KeyExists(m_subKey));
    // Here the parent is missing, so the call fails before any child is looked for.
    EXPECT_FALSE(DeleteRegKey(m_subKey + L"\\Nope", L"Leaf"));
}

}  // namespace
