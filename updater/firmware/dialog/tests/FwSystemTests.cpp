// Who may update firmware: an administrator's account, whether User Account Control
// has elevated its token or not.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "dialog/FwSystem.h"
#include "framework/app/UpdaterProcess.h"

namespace {

struct Sid {
    explicit Sid(DWORD alias) {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, alias, 0, 0, 0, 0, 0, 0, &sid);
    }
    ~Sid() { FreeSid(sid); }
    PSID sid = nullptr;
};

struct GroupCase {
    const char* name;
    DWORD alias;        // the group in the token beside the users' group
    DWORD attributes;
    bool administrator;
};

TEST(FwSystem, AnAdministratorCountsWithOrWithoutElevation) {
    const GroupCase cases[] = {
        {"elevated administrator", DOMAIN_ALIAS_RID_ADMINS, SE_GROUP_ENABLED | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_OWNER,
         true},
        {"administrator not elevated", DOMAIN_ALIAS_RID_ADMINS, SE_GROUP_USE_FOR_DENY_ONLY, true},
        {"administrators group disabled", DOMAIN_ALIAS_RID_ADMINS, 0, false},
        {"standard user", DOMAIN_ALIAS_RID_POWER_USERS, SE_GROUP_ENABLED, false},
    };
    Sid users(DOMAIN_ALIAS_RID_USERS);
    for (const GroupCase& c : cases) {
        Sid other(c.alias);
        std::vector<BYTE> buffer(sizeof(TOKEN_GROUPS) + sizeof(SID_AND_ATTRIBUTES));
        auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.data());
        groups->GroupCount = 2;
        SID_AND_ATTRIBUTES* entries = groups->Groups;
        entries[0] = {users.sid, SE_GROUP_ENABLED};
        entries[1] = {other.sid, c.attributes};
        EXPECT_EQ(wizet::GroupsHoldAdministrators(*groups, kFwAdministratorGroupAttributes), c.administrator) << c.name;
    }
}

TEST(FwSystem, TheTestAccountIsAnAdministrator) {
    // Wine gives its user the administrators' group: the updater runs for it.
    EXPECT_TRUE(IsAdministratorAccount());
}

}  // namespace
