/*
 * Checks that registry reads accept a value only when its type and size fit, and otherwise give an
 * empty text or the caller's default. The fixture writes values through the open handle m_key, and
 * the functions under test find them again by the path in m_subKey. SetUp has to create a key
 * under HKEY_LOCAL_MACHINE, which normally takes administrator rights.
 */
#include "sysutil/RegistryRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key of its own under HKEY_LOCAL_MACHINE for each test, removed afterwards.
class RegistryRead : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps simultaneous runs apart and the test name keeps tests apart. %hs is
        // needed because that name is a narrow string in a wide format.
        m_subKey.Format(L"SOFTWARE\\PalmoraTests\\RegistryRead-%lu-%hs", GetCurrentProcessId(),
                        testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_subKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &m_key, nullptr));
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, so m_key may still be null. The handle is closed
        // first because a deleted key lingers until its last handle is closed.
        if (m_key) RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_subKey);
    }
    void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        // A failed assertion here leaves only this helper; the test is marked as failed but
        // continues.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE*>(data), bytes));
    }
    // A text stored with its terminator, or without when terminated is false.
    void SetText(const wchar_t* name, DWORD type, const std::wstring& text, bool terminated = true) {
        // The size is in bytes: "Ver 1.2" takes (7 + 1) * 2 = 16, and "abcde" without terminator
        // takes 10. Counting the terminator stays in bounds because c_str() supplies one.
        SetRaw(name, type, text.c_str(), static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t)));
    }
    void SetDword(const wchar_t* name, DWORD value) { SetRaw(name, REG_DWORD, &value, sizeof(value)); }

    CString m_subKey;
    HKEY m_key = nullptr;
};

TEST_F(RegistryRead, StringValues) {
    // 259 characters and a terminator make exactly MAX_PATH. One character more is expected to
    // give an empty text, not a shortened one. The 260 unterminated characters take 520 bytes, the
    // same as 259 with a terminator, so the size alone cannot tell them apart.
    const std::wstring chars259(259, L'x');
    const std::wstring chars260(260, L'y');
    SetText(L"short", REG_SZ, L"Ver 1.2");
    SetText(L"empty", REG_SZ, L"");
    SetText(L"len259", REG_SZ, chars259);
    SetText(L"len260", REG_SZ, chars260);
    SetText(L"expand", REG_EXPAND_SZ, L"%SystemRoot%\\x");
    SetText(L"unterminated", REG_SZ, L"abcde", false);
    SetText(L"unterminated259", REG_SZ, chars259, false);
    SetText(L"unterminated260", REG_SZ, chars260, false);
    // Five characters and the terminator are stored, but the text is expected to end at the first
    // null, giving "ab".
    SetRaw(L"inner", REG_SZ, L"ab\0cd", 6 * sizeof(wchar_t));
    // The first two bytes form the character a; the third is half a character and must be dropped.
    SetRaw(L"oddbytes", REG_SZ, "a\0b", 3);
    // Values that are not texts, whatever their bytes look like.
    SetDword(L"dword", 0x00410041);
    SetRaw(L"binary", REG_BINARY, L"text", 5 * sizeof(wchar_t));
    SetRaw(L"multi", REG_MULTI_SZ, L"one\0two\0", 9 * sizeof(wchar_t));

    struct Case {
        const wchar_t* name;
        std::wstring expected;
    } cases[] = {
        {L"short", L"Ver 1.2"},
        {L"empty", L""},
        {L"len259", chars259},
        {L"len260", L""},
        {L"expand", L"%SystemRoot%\\x"},
        {L"unterminated", L"abcde"},
        {L"unterminated259", chars259},
        {L"unterminated260", L""},
        {L"inner", L"ab"},
        {L"oddbytes", L"a"},
        {L"dword", L""},
        {L"binary", L""},
        {L"multi", L""},
        {L"missing", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.name).GetString());
        EXPECT_STREQ(c.expected.c_str(), ReadRegistryString(m_subKey, c.name));
    }
    EXPECT_STREQ(L"", ReadRegistryString(m_subKey + L"\\NoSuchKey", L"short"));
}

TEST_F(RegistryRead, DwordValues) {
    SetDword(L"cmpnid", 14);
    SetDword(L"zero", 0);
    SetText(L"text", REG_SZ, L"1");  // four bytes, but a text
    // This has the size of a DWORD, so only its type can rule it out; the value "short" below has
    // the right type but a single byte. The default 99 differs from what is stored, and "zero"
    // shows that a stored 0 is not mistaken for a missing value.
    SetRaw(L"binary4", REG_BINARY, "\x01\x02\x03\x04", 4);
    SetRaw(L"binary8", REG_BINARY, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    SetRaw(L"short", REG_DWORD, "\x07", 1);

    struct Case {
        const wchar_t* name;
        DWORD expected;
    } cases[] = {
        {L"cmpnid", 14}, {L"zero", 0}, {L"text", 99}, {L"binary4", 99}, {L"binary8", 99}, {L"short", 99}, {L"missing", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.name).GetString());
        EXPECT_EQ(c.expected, ReadRegistryDword(m_subKey, c.name, 99));
    }
    EXPECT_EQ(7u, ReadRegistryDword(m_subKey + L"\\NoSuchKey", L"cmpnid", 7));
}

}  // namespace
