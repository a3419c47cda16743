/*
 * Tests the table walk, the join and the connected rule against an in-memory agent, without
 * touching the system's library. A test fills CFakeMib with interface and address rows, optionally
 * sets a flag that makes it misbehave, and passes it to ReadNetworkInterfaces. The walk then calls
 * back into GetNext, which answers from a sorted map. The flags must be set before the walk, since
 * GetNext reads them on each call.
 */
#include "sysinfo/NetworkInterfaces.h"

#include <gtest/gtest.h>
#include <snmp.h>

#include <map>
#include <string>

namespace {

using Oid = std::vector<UINT>;

// Takes the base by value, so the constant prefixes stay unchanged when a column or row index is
// appended.
Oid Concat(Oid base, std::initializer_list<UINT> tail) {
    base.insert(base.end(), tail);
    return base;
}

const Oid kIfEntry = {1, 3, 6, 1, 2, 1, 2, 2, 1};
const Oid kIpAddrEntry = {1, 3, 6, 1, 2, 1, 4, 20, 1};

// An agent over a fixed set of objects, answering GETNEXT in identifier order as
// MIB-II agents do.
class CFakeMib : public IMibQuery {
public:
    // The object for ifNumber stays 0 however many interfaces are added; the walk ignores the
    // count and finds the rows itself.
    CFakeMib() { Integer({1, 3, 6, 1, 2, 1, 2, 1, 0}, 0); }

    // Adds one row, spread over eight columns with the index as the last identifier part: the
    // description of interface 7 is kIfEntry.2.7. The counters are derived from the index so that
    // a value from the wrong row shows up.
    CFakeMib& Interface(UINT index, const std::string& description, std::vector<BYTE> mac) {
        Integer(Concat(kIfEntry, {1, index}), index);
        Bytes(Concat(kIfEntry, {2, index}), ASN_OCTETSTRING, std::vector<BYTE>(description.begin(), description.end()));
        Integer(Concat(kIfEntry, {3, index}), mac.empty() ? 24 : 6);
        Integer(Concat(kIfEntry, {5, index}), 100000000);
        // The move must come after the type above, which still asks whether the address is empty.
        Bytes(Concat(kIfEntry, {6, index}), ASN_OCTETSTRING, std::move(mac));
        Integer(Concat(kIfEntry, {8, index}), 1);
        Integer(Concat(kIfEntry, {10, index}), 1000 + index);
        Integer(Concat(kIfEntry, {16, index}), 2000 + index);
        return *this;
    }
    CFakeMib& Address(std::vector<BYTE> ip, UINT ifIndex, std::vector<BYTE> mask) {
        const std::initializer_list<UINT> suffix = {ip[0], ip[1], ip[2], ip[3]};
        Bytes(Concat(Concat(kIpAddrEntry, {1}), suffix), ASN_IPADDRESS, ip);
        Integer(Concat(Concat(kIpAddrEntry, {2}), suffix), ifIndex);
        Bytes(Concat(Concat(kIpAddrEntry, {3}), suffix), ASN_IPADDRESS, std::move(mask));
        return *this;
    }

    BOOL GetNext(std::vector<MibVariable>& variables) override {
        ++m_queries;
        // Works on a copy, so a failure in a later variable leaves the caller's row unchanged, as
        // IMibQuery requires and QueryRow relies on when it retries column by column.
        std::vector<MibVariable> answers = variables;
        for (MibVariable& variable : answers) {
            // Vectors compare part by part with a prefix before its extensions, which is
            // identifier order. upper_bound gives the first object strictly after the one asked
            // for, so asking for a bare column yields its first row.
            auto next = m_objects.upper_bound(variable.oid);
            // Some agents cannot give an empty value and answer from the next region instead.
            if (m_skipEmptyValues && next != m_objects.end() && next->second.asnType == ASN_OCTETSTRING &&
                next->second.bytes.empty())
                next = m_objects.upper_bound(Concat(Oid(next->first.begin(), next->first.begin() + 8), {0xFFFFFFFFu}));
            if (next == m_objects.end()) return FALSE;  // past the end of the MIB
            variable = next->second;
            // Only the identifier is replaced; the value stays that of the object found.
            if (m_stuck) variable.oid = Concat(kIfEntry, {1, 1});  // never moves on
        }
        variables = answers;
        return TRUE;
    }

    bool m_stuck = false;
    // The jump goes past everything that shares the empty object's first eight identifier parts.
    // For an interface column that is the whole interface table, so the answer comes from the
    // address table.
    bool m_skipEmptyValues = false;
    // Counts calls, not variables: a whole row asked at once adds one.
    int m_queries = 0;

private:
    void Integer(const Oid& oid, LONGLONG value) {
        // The identifier is both the key and part of the stored object, so GetNext can hand out
        // the object whole.
        MibVariable& variable = m_objects[oid];
        variable.oid = oid;
        variable.asnType = ASN_INTEGER32;
        variable.number = value;
    }
    void Bytes(const Oid& oid, BYTE type, std::vector<BYTE> bytes) {
        MibVariable& variable = m_objects[oid];
        variable.oid = oid;
        variable.asnType = type;
        variable.bytes = std::move(bytes);
    }

    std::map<Oid, MibVariable> m_objects;
};

const std::vector<BYTE> kMac = {0x00, 0x1B, 0x21, 0x3A, 0x4F, 0x10};

TEST(NetworkInterfaces, JoinsEachInterfaceToItsFirstAddress) {
    CFakeMib mib;
    mib.Interface(1, "Loopback", {})
        .Interface(7, std::string(200, 'd'), kMac)
        .Address({10, 0, 0, 5}, 7, {255, 0, 0, 0})
        .Address({10, 0, 0, 9}, 7, {255, 255, 0, 0})  // a second address of the same interface
        .Address({127, 0, 0, 1}, 1, {255, 0, 0, 0});

    const std::vector<NetworkInterfaceRecord> records = ReadNetworkInterfaces(mib);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(1u, records[0].index);
    EXPECT_EQ("Loopback", records[0].description);
    EXPECT_TRUE(records[0].physicalAddress.empty());
    // The join fills in interfaces without a physical address too; they are left out only when the
    // connected question is answered.
    EXPECT_EQ(L"127.0.0.1", FormatIpv4(records[0].address));

    const NetworkInterfaceRecord& ethernet = records[1];
    EXPECT_EQ(7u, ethernet.index);
    // The 200 characters given are cut to 127.
    EXPECT_EQ(std::string(kMaxDescriptionBytes, 'd'), ethernet.description);
    EXPECT_EQ(6u, ethernet.type);
    EXPECT_EQ(100000000u, ethernet.speed);
    EXPECT_EQ(kMac, ethernet.physicalAddress);
    EXPECT_EQ(1u, ethernet.operStatus);
    EXPECT_EQ(1007u, ethernet.inOctets);
    EXPECT_EQ(2007u, ethernet.outOctets);
    EXPECT_EQ(L"10.0.0.5", FormatIpv4(ethernet.address));
    EXPECT_EQ(L"255.0.0.0", FormatIpv4(ethernet.netMask));
}

TEST(NetworkInterfaces, ConnectedOnlyWithARealAddressOnARealAdapter) {
    const struct {
        const char* what;
        std::vector<BYTE> mac;
        std::vector<BYTE> ip;  // empty: no address row
        std::vector<BYTE> mask;
        bool connected;
    } cases[] = {
        {"plain address", kMac, {192, 168, 1, 5}, {255, 255, 255, 0}, true},
        {"link-local address", kMac, {169, 254, 3, 4}, {255, 255, 0, 0}, true},
        {"short physical address", {0x02, 0, 0, 1}, {10, 1, 1, 1}, {255, 0, 0, 0}, true},
        {"no address (cable pulled)", kMac, {}, {}, false},
        {"address 0.0.0.0", kMac, {0, 0, 0, 0}, {255, 0, 0, 0}, false},
        {"loopback address on an adapter", kMac, {127, 0, 0, 1}, {255, 0, 0, 0}, false},
        {"zero physical address", {0, 0, 0, 0, 0, 0, 0x12}, {10, 1, 1, 1}, {255, 0, 0, 0}, false},
        {"no physical address", {}, {10, 1, 1, 1}, {255, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeMib mib;
        mib.Interface(1, "Loopback", {}).Address({127, 0, 0, 1}, 1, {255, 0, 0, 0});
        mib.Interface(2, "Ethernet", c.mac);
        if (!c.ip.empty()) mib.Address(c.ip, 2, c.mask);
        EXPECT_EQ(c.connected, HasNetworkAddress(ReadNetworkInterfaces(mib)) != FALSE);
    }
}

TEST(NetworkInterfaces, AnAgentThatSkipsEmptyValuesLosesOnlyThoseValues) {
    CFakeMib mib;
    mib.Interface(1, "Loopback", {})  // its empty physical address is skipped
        .Interface(2, "", kMac)         // and so is this empty description
        .Interface(3, "Wireless", {0x02, 0x11, 0x22, 0x33, 0x44, 0x55})
        .Address({10, 0, 0, 5}, 3, {255, 0, 0, 0})
        .Address({127, 0, 0, 1}, 1, {255, 0, 0, 0});
    mib.m_skipEmptyValues = true;

    // For interface 1 the physical address column is answered from the address table. That
    // identifier is not the row's own, so the value is null, while the next row is still asked for
    // by the first column's index.
    const std::vector<NetworkInterfaceRecord> records = ReadNetworkInterfaces(mib);
    ASSERT_EQ(3u, records.size());
    EXPECT_TRUE(records[0].physicalAddress.empty());
    EXPECT_EQ(kMac, records[1].physicalAddress);
    EXPECT_EQ("", records[1].description);
    EXPECT_EQ("Wireless", records[2].description);
    EXPECT_EQ(6u, records[2].physicalAddress.size());
    EXPECT_EQ(L"10.0.0.5", FormatIpv4(records[2].address));
    EXPECT_TRUE(HasNetworkAddress(records));
}

TEST(NetworkInterfaces, BrokenAgentsEndTheWalk) {
    CFakeMib stuck;
    stuck.Interface(1, "Ethernet", kMac).Address({10, 0, 0, 1}, 1, {255, 0, 0, 0});
    stuck.m_stuck = true;
    EXPECT_LE(ReadNetworkInterfaces(stuck).size(), 1u);
    // Four calls are made: one for ifNumber, one for the row that is accepted, one for its repeat,
    // which does not move forward, and one for the address table, whose answer lies outside it.
    EXPECT_LT(stuck.m_queries, 10);

    CFakeMib empty;  // ifNumber only: every table walk runs past the end
    EXPECT_TRUE(ReadNetworkInterfaces(empty).empty());
    EXPECT_FALSE(HasNetworkAddress({}));
}

}  // namespace
