// Which folders a user who is no administrator could move away or re-permission, and
// which folders and files of an installation a user could change in any way, read from
// the access lists Windows gives its own folders and those users make.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "AccessRules.h"

using namespace installtrust;

namespace {

OwnedDescriptor Described(const wchar_t* text) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr))
        << testing::PrintToString(std::wstring(text));
    return OwnedDescriptor(descriptor);
}

#define TRUSTED_INSTALLER L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
#define A_USER L"S-1-5-21-1004336348-1177238915-682003330-1001"

TEST(AccessRules, OnlyFoldersNoUserMayMoveOrRePermissionAreTrusted) {
    const struct {
        const char* what;
        const wchar_t* descriptor;
        bool usersMayReplace;
        bool usersMayChange;
    } folders[] = {
        // Windows' drive root: users may make folders in it and own what they make, but
        // may neither rename nor delete what others made there.
        {"the drive root", L"O:" TRUSTED_INSTALLER L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"
                           L"(A;OICIIO;SDGXGWGR;;;AU)(A;;LC;;;AU)", false, true},
        {"the program files folder",
         L"O:" TRUSTED_INSTALLER L"D:PAI(A;;FA;;;" TRUSTED_INSTALLER L")(A;CIIO;GA;;;" TRUSTED_INSTALLER
         L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
         L"(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;OICIIO;GXGR;;;AC)", false, false},
        {"the system's own folder", L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false, false},
        {"users may add files and folders, but not rename any", L"O:BAD:(A;;FA;;;BA)(A;;0x1201bf;;;BU)", false, true},
        {"the owner's own rights", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;OW)", false, false},
        {"users may write into a file", L"O:BAD:(A;;FA;;;BA)(A;;0x120116;;;BU)", false, true},
        {"users may set a file's attributes", L"O:BAD:(A;;FA;;;BA)(A;;0x120189;;;BU)", false, true},
        {"a program an elevated setup wrote", L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)", false,
         false},
        // What users made, or may change.
        {"a folder a user made", L"O:" A_USER L"D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)",
         true, true},
        {"a folder an administrator made under the drive root (it takes the users' right to change it)",
         L"O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;OICIID;0x1301bf;;;AU)", true, true},
        {"a user's own profile folder", L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" A_USER L")", true, true},
        {"users may delete what it holds", L"O:BAD:(A;;FA;;;BA)(A;;0x1200e9;;;BU)", true, true},
        {"everyone may change its access list", L"O:SYD:(A;;FA;;;SY)(A;;WD;;;WD)", true, true},
        {"users may take it over", L"O:BAD:(A;;FA;;;BA)(A;;WO;;;BU)", true, true},
        {"users may do anything (generic)", L"O:BAD:(A;;FA;;;BA)(A;;GA;;;BU)", true, true},
        {"no owner", L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true, true},
    };
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.what);
        const OwnedDescriptor descriptor = Described(folder.descriptor);
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(folder.usersMayReplace, LetsUsersReplace(descriptor.get()));
        EXPECT_EQ(folder.usersMayChange, LetsUsersChange(descriptor.get(), {}));
    }
}

// An account named with the administrators (as the tests name Wine's running user)
// counts as one: as the owner, and in an entry of the list.
TEST(AccessRules, AnAccountNamedWithTheAdministratorsCountsAsOne) {
    const OwnedDescriptor descriptor =
        Described(L"O:" A_USER L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" A_USER L")(A;OICI;0x1200a9;;;WD)");
    ASSERT_TRUE(descriptor);
    EXPECT_TRUE(LetsUsersChange(descriptor.get(), {}));
    EXPECT_FALSE(LetsUsersChange(descriptor.get(), {A_USER}));
    EXPECT_TRUE(LetsUsersChange(descriptor.get(), {L"S-1-5-21-1004336348-1177238915-682003330-1002"}));
}

// What a member of the computer's Administrators group owns is the administrators':
// such an account may take over anything anyway. On Windows XP, by default, what an
// administrator writes (the setup, the copy manager) belongs to the administrator's own
// account, not to the group. An account that is no member is a user, and so is every
// account when the group's members cannot be read.
TEST(AccessRules, WhatAMemberOfTheAdministratorsOwnsIsTheAdministrators) {
    const std::vector<std::wstring> members = {L"S-1-5-21-1004336348-1177238915-682003330-500", A_USER};
    const std::vector<std::wstring> others = {L"S-1-5-21-1004336348-1177238915-682003330-500"};
    const struct {
        const char* what;
        const wchar_t* descriptor;
        std::vector<std::wstring> administrators;
        bool usersMayChange;
    } entries[] = {
        {"a program an administrator's own account wrote (Windows XP)",
         L"O:" A_USER L"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)", members, false},
        {"the same, its owner no member", L"O:" A_USER L"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)",
         others, true},
        {"the same, the members unknown", L"O:" A_USER L"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)", {},
         true},
        {"a member's own folder, users may write into it",
         L"O:" A_USER L"D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1201bf;;;BU)", members, true},
        {"a member granted everything", L"O:BAD:(A;;FA;;;BA)(A;;FA;;;" A_USER L")", members, false},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.what);
        const OwnedDescriptor descriptor = Described(entry.descriptor);
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(entry.usersMayChange, LetsUsersChange(descriptor.get(), entry.administrators));
    }
}

// A folder without an access list (a file system without them shows folders so): everyone
// may do anything with it, whoever owns it.
TEST(AccessRules, AFolderWithoutAccessListIsEveryones) {
    SECURITY_DESCRIPTOR descriptor = {};
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof administrators;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    EXPECT_TRUE(LetsUsersReplace(&descriptor));
    EXPECT_TRUE(LetsUsersChange(&descriptor, {}));
}

// The lists the installer sets: on the program folder, and on what it holds.
TEST(AccessRules, TheListsTheInstallerSetsLetNoUserReplaceAnything) {
    for (const OwnedDescriptor& descriptor : {ProgramFolderDescriptor(), InheritedDescriptor(true),
                                              InheritedDescriptor(false)}) {
        ASSERT_TRUE(descriptor);
        EXPECT_FALSE(LetsUsersReplace(descriptor.get()));
        EXPECT_FALSE(LetsUsersChange(descriptor.get(), {}));
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(ProgramFolderDescriptor().get(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the program folder inherits nothing from the folder above";
}

}  // namespace
