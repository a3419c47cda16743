#include "registry/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key of its own under HKEY_LOCAL_MACHINE, removed again at the end.
class RegistryHelpersTest : public testing::Test {
protected:
    void SetUp() override {
        m_subKey.Format(L"SOFTWARE\\PalmoraTests\\Registry-%lu", GetCurrentProcessId());
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_subKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &m_key, nullptr));
    }
    void TearDown() override {
        if (m_key) RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_subKey);
    }
    void SetRaw(LPCWSTR name, DWORD type, const void* data, size_t bytes) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE*>(data),
                                                static_cast<DWORD>(bytes)));
    }
    void SetText(LPCWSTR name, const std::wstring& text, DWORD type = REG_SZ) {
        SetRaw(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }

    CString m_subKey;
    HKEY m_key = nullptr;
};

TEST_F(RegistryHelpersTest, ReadsStringValuesWithinTheirBounds) {
    const std::wstring longest(259, L'p');
    SetText(L"Prefix", L"7&2a1b3c4d&0");
    SetText(L"Expand", L"%SystemRoot%", REG_EXPAND_SZ);
    SetText(L"Empty", L"");
    SetText(L"Longest", longest);
    SetText(L"TooLong", std::wstring(300, L'x'));
    // Stored without a terminator: the text still ends where the value ends.
    const std::wstring bare(10, L'b');
    SetRaw(L"Unterminated", REG_SZ, bare.data(), bare.size() * sizeof(wchar_t));
    const std::wstring full(260, L'f');
    SetRaw(L"FillsBuffer", REG_SZ, full.data(), full.size() * sizeof(wchar_t));
    // Text ends at the first terminator.
    const wchar_t twoParts[] = L"ab\0cd";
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
    EXPECT_TRUE(filling.IsEmpty() || filling == full.c_str()) << filling.GetLength();
}

TEST_F(RegistryHelpersTest, MissingKeyGivesEmptyText) {
    SetText(L"Prefix", L"x");
    EXPECT_TRUE(ReadRegString(L"Prefix", m_subKey + L"\\Nope").IsEmpty());
    EXPECT_TRUE(ReadRegString(L"Prefix", nullptr).IsEmpty());
    // The reader looks only below HKEY_LOCAL_MACHINE.
    HKEY user = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &user, nullptr));
    RegSetValueExW(user, L"UserOnly", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"u"), 2 * sizeof(wchar_t));
    RegCloseKey(user);
    EXPECT_TRUE(ReadRegString(L"UserOnly", m_subKey).IsEmpty());
    RegDeleteTreeW(HKEY_CURRENT_USER, m_subKey);
}

}  // namespace
