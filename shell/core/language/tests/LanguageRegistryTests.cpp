/*
 * Runs the registry environment against the real HKLM keys of the product, so the process needs
 * the right to write there. Two CMachineValue guards save the present values first and restore
 * them when the test ends, also after a failed ASSERT, which returns from the body. In between,
 * the test writes or removes each value and reads it back through CRegistryLanguageEnvironment.
 */
#include <gtest/gtest.h>

#include "language/LanguageEnvironment.h"
#include "language/LanguageSet.h"

namespace {

const wchar_t kProductKey[] = L"SOFTWARE\\OSTREL\\Tapdeck";
const wchar_t kAppPathsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe";

// Sets (or with null data removes) one HKLM value for the test, and puts the old
// state back afterwards.
class CMachineValue {
public:
    // Keeps both pointers without copying, so the strings must outlive the object.
    CMachineValue(LPCWSTR subKey, LPCWSTR name) : m_subKey(subKey), m_name(name) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            // In and out: the buffer's capacity goes in, the value's size in bytes comes back and
            // is what the destructor writes.
            m_size = sizeof(m_old);
            m_had = RegQueryValueExW(key, name, nullptr, &m_type, m_old, &m_size) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
    }
    ~CMachineValue() {
        if (m_had) Set(m_type, m_old, m_size);
        else Remove();
    }
    bool Set(DWORD type, const void* data, DWORD size) {
        HKEY key;
        // Creates the key if it does not exist; any result other than ERROR_SUCCESS, which is 0,
        // means failure.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr))
            return false;
        const bool ok = RegSetValueExW(key, m_name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    }
    void Remove() {
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_subKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, m_name);
            RegCloseKey(key);
        }
    }

private:
    LPCWSTR m_subKey;
    LPCWSTR m_name;
    bool m_had = false;
    DWORD m_type = 0, m_size = 0;
    BYTE m_old[1024] = {};
};

TEST(LanguageRegistry, InstallerLanguageAndProgramFolder) {
    CMachineValue lang(kProductKey, L"LANG");
    CMachineValue path(kAppPathsKey, L"Path");
    CRegistryLanguageEnvironment registry;

    lang.Remove();
    EXPECT_EQ(101u, registry.ReadInstallerLanguage(L"Tapdeck"));
    const DWORD german = 105;
    ASSERT_TRUE(lang.Set(REG_DWORD, &german, sizeof(german)));
    EXPECT_EQ(105u, registry.ReadInstallerLanguage(L"Tapdeck"));
    // Default arguments, so this set reads the registry: code 105 becomes index 4.
    CLanguageSet set;
    set.LoadFromInstaller();
    EXPECT_EQ(4, set.GetIndex());
    ASSERT_TRUE(lang.Set(REG_BINARY, "\x01", 1));
    EXPECT_EQ(101u, registry.ReadInstallerLanguage(L"Tapdeck")) << "a value of the wrong size";

    path.Remove();
    EXPECT_STREQ(L"", registry.ReadProgramFolder(L"Tapdeck.exe"));
    const wchar_t folder[] = L"C:\\Program Files\\OSTREL\\Tapdeck";
    // sizeof counts bytes and includes the terminator, as REG_SZ data should.
    ASSERT_TRUE(path.Set(REG_SZ, folder, sizeof(folder)));
    EXPECT_STREQ(folder, registry.ReadProgramFolder(L"Tapdeck.exe"));
    // A value without terminator, filling the whole buffer, still reads safely.
    wchar_t longPath[MAX_PATH + 40];
    for (wchar_t& c : longPath) c = L'x';
    path.Set(REG_SZ, longPath, sizeof(longPath));
    EXPECT_STREQ(L"", registry.ReadProgramFolder(L"Tapdeck.exe"));
}

}  // namespace
