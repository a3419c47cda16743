/*
 * Checks the shared DWORD that tells other programs the network state. The tests create the block,
 * write to it, and look at it through plain Win32 calls as a separate program would. The last test
 * goes through the manager's own functions and its fixed name instead of a name made for the test.
 */
#include "sysinfo/CommonIpcMemory.h"

#include <gtest/gtest.h>
#include <aclapi.h>

#include "classlib/String.h"

namespace {

// The process id keeps two test runs in one session apart; the word passed in keeps the tests of
// one run apart.
CString UniqueName(LPCWSTR what) {
    CString name;
    name.Format(L"Local\\PalmoraTest_%s_%lu", what, GetCurrentProcessId());
    return name;
}

// What a main program that sends code 3000 reads afterwards.
DWORD ReadAsMainProgram(LPCWSTR name) {
    // 0xFFFFFFFF reports a block that cannot be opened or mapped, so a failed read never passes
    // for state 0 or 1.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (!mapping) return 0xFFFFFFFF;
    DWORD value = 0xFFFFFFFF;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
        value = *static_cast<const volatile DWORD*>(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return value;
}

TEST(CommonIpcMemory, OthersReadTheNetworkStateAsWritten) {
    const CString name = UniqueName(L"Common");
    CCommonIpcMemory block;
    ASSERT_TRUE(block.Create(name));
    EXPECT_EQ(0u, ReadAsMainProgram(name));  // not connected until the first question

    ASSERT_TRUE(block.WriteNetworkConnected(TRUE));
    EXPECT_EQ(1u, ReadAsMainProgram(name));
    // The cable is pulled before the next question.
    ASSERT_TRUE(block.WriteNetworkConnected(FALSE));
    EXPECT_EQ(0u, ReadAsMainProgram(name));
}

TEST(CommonIpcMemory, AnyProcessOfTheSessionMayOpenTheBlock) {
    CCommonIpcMemory block;
    ASSERT_TRUE(block.Create(UniqueName(L"Dacl")));
    // Starts as a non-null value, so the null check below proves that GetSecurityInfo itself wrote
    // the pointer.
    PACL dacl = reinterpret_cast<PACL>(1);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              GetSecurityInfo(block.GetMapping(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor));
    EXPECT_EQ(nullptr, dacl);  // no DACL: full access for everyone
    LocalFree(descriptor);
}

TEST(CommonIpcMemory, ANameTakenByAnotherObjectLeavesNothingMapped) {
    const CString name = UniqueName(L"Taken");
    // Named mutexes and file mappings share one namespace, so while this mutex lives no mapping
    // can be created under the name.
    HANDLE squatter = CreateMutexW(nullptr, FALSE, name);
    ASSERT_NE(nullptr, squatter);
    CCommonIpcMemory block;
    EXPECT_FALSE(block.Create(name));
    EXPECT_FALSE(block.IsMapped());
    EXPECT_EQ(nullptr, block.GetMapping());
    EXPECT_FALSE(block.WriteNetworkConnected(TRUE));
    CloseHandle(squatter);
}

TEST(CommonIpcMemory, TheManagersBlockCarriesThePublishedState) {
    ASSERT_TRUE(CreateCommonIpcMemory());
    ASSERT_TRUE(CreateCommonIpcMemory());  // once per process; a second call keeps it
    ASSERT_TRUE(PublishNetworkConnected(TRUE));
    EXPECT_EQ(1u, ReadAsMainProgram(kCommonIpcName));
    ASSERT_TRUE(PublishNetworkConnected(FALSE));
    EXPECT_EQ(0u, ReadAsMainProgram(kCommonIpcName));
}

}  // namespace
