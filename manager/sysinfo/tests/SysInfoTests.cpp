/*
 * Compares the walk of the real agent with the IP helper's tables on the computer running the
 * test. Both must list the same interface indexes and reach the same connected state, so the
 * network must not change while the test runs.
 */
#include "sysinfo/SysInfo.h"

#include <gtest/gtest.h>
#include <iphlpapi.h>

#include <set>

namespace {

// The same question answered from the IP helper's tables, to check the agent walk.
struct IpHelperView {
    std::set<UINT> interfaceIndexes;
    bool connected = false;
};

IpHelperView AskIpHelper() {
    IpHelperView view;
    ULONG size = 0;
    // With no buffer the call only reports the size needed; the second call fills the table.
    GetIfTable(nullptr, &size, FALSE);
    std::vector<BYTE> ifBuffer(size);
    auto* ifTable = reinterpret_cast<MIB_IFTABLE*>(ifBuffer.data());
    if (size == 0 || GetIfTable(ifTable, &size, FALSE) != NO_ERROR) return view;
    size = 0;
    GetIpAddrTable(nullptr, &size, FALSE);
    std::vector<BYTE> ipBuffer(size);
    auto* ipTable = reinterpret_cast<MIB_IPADDRTABLE*>(ipBuffer.data());
    const bool haveAddresses = size != 0 && GetIpAddrTable(ipTable, &size, FALSE) == NO_ERROR;

    for (DWORD i = 0; i < ifTable->dwNumEntries; ++i) {
        const MIB_IFROW& row = ifTable->table[i];
        view.interfaceIndexes.insert(row.dwIndex);
        NetworkInterfaceRecord record;
        record.index = row.dwIndex;
        record.physicalAddress.assign(row.bPhysAddr, row.bPhysAddr + row.dwPhysAddrLen);
        for (DWORD a = 0; haveAddresses && a < ipTable->dwNumEntries; ++a) {
            if (ipTable->table[a].dwIndex != row.dwIndex) continue;
            memcpy(record.address, &ipTable->table[a].dwAddr, 4);
            memcpy(record.netMask, &ipTable->table[a].dwMask, 4);
            // Only the first address row counts, as in the join of ReadNetworkInterfaces.
            break;
        }
        // Uses the manager's own rule on one record, so the test compares the two data sources and
        // not two versions of the rule.
        if (HasNetworkAddress({record})) view.connected = true;
    }
    return view;
}

TEST(SysInfo, TheAgentWalkAgreesWithTheIpHelper) {
    CSysInfo info;
    ASSERT_TRUE(info.Init());
    const BOOL connected = info.IsNetworkConnected();

    const IpHelperView expected = AskIpHelper();
    std::set<UINT> walked;
    for (const NetworkInterfaceRecord& record : info.GetInterfaces()) walked.insert(record.index);
    EXPECT_EQ(expected.interfaceIndexes, walked);
    EXPECT_EQ(expected.connected, connected != FALSE);

    // A second walk builds the records anew rather than adding to them.
    const size_t count = info.GetInterfaces().size();
    EXPECT_EQ(connected, info.IsNetworkConnected());
    EXPECT_EQ(count, info.GetInterfaces().size());

    CNetworkCheck check;
    EXPECT_EQ(connected, check.IsNetworkConnected());
    check.Release();
    // After Release the next question creates and starts a new CSysInfo.
    EXPECT_EQ(connected, check.IsNetworkConnected());
}

}  // namespace
