#include "sysinfo/NetworkInterfaces.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <iterator>

namespace {

// Interfaces and addresses of one computer; anything longer is an agent that never ends.
constexpr size_t kMaxTableRows = 4096;

using Oid = std::vector<UINT>;

Oid MakeOid(std::initializer_list<UINT> ids) { return Oid(ids); }

const Oid kIfNumber = MakeOid({1, 3, 6, 1, 2, 1, 2, 1});
const Oid kIfEntry = MakeOid({1, 3, 6, 1, 2, 1, 2, 2, 1});
const Oid kIpAddrEntry = MakeOid({1, 3, 6, 1, 2, 1, 4, 20, 1});

enum IfColumn : UINT {
    ifIndex = 1,
    ifDescr = 2,
    ifType = 3,
    ifSpeed = 5,
    ifPhysAddress = 6,
    ifOperStatus = 8,
    ifInOctets = 10,
    ifOutOctets = 16,
};
const UINT kIfColumns[] = {ifIndex, ifDescr, ifType, ifSpeed, ifPhysAddress, ifOperStatus, ifInOctets, ifOutOctets};

enum IpAddrColumn : UINT { ipAdEntAddr = 1, ipAdEntIfIndex = 2, ipAdEntNetMask = 3 };
const UINT kIpAddrColumns[] = {ipAdEntAddr, ipAdEntIfIndex, ipAdEntNetMask};

Oid ColumnOid(const Oid& entry, UINT column, const Oid& rowSuffix = Oid()) {
    Oid oid = entry;
    oid.push_back(column);
    oid.insert(oid.end(), rowSuffix.begin(), rowSuffix.end());
    return oid;
}

bool StartsWith(const Oid& oid, const Oid& prefix) {
    return oid.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

UINT NumberOf(const MibVariable* variable) { return variable ? static_cast<UINT>(variable->number) : 0; }

void CopyIpv4(const MibVariable* variable, BYTE (&target)[4]) {
    if (variable && variable->bytes.size() == 4) std::copy(variable->bytes.begin(), variable->bytes.end(), target);
}

// One GETNEXT for the whole row; when the agent refuses the row, each column alone,
// so one column it cannot answer does not end the walk. FALSE when even the first
// column has no answer.
bool QueryRow(IMibQuery& mib, std::vector<MibVariable>& row) {
    if (mib.GetNext(row)) return true;
    for (size_t i = 0; i < row.size(); ++i) {
        std::vector<MibVariable> single(1, row[i]);
        if (mib.GetNext(single)) {
            row[i] = single[0];
        } else {
            if (i == 0) return false;
            row[i] = MibVariable{};  // no answer for this column
        }
    }
    return true;
}

// Walks a table row by row until its first column ends. Every column of a row is
// asked for the object after the previous row, and an answer counts only when it is
// the same row as the first column's: some agents skip a value they cannot give (an
// empty address) and answer from further on, which must neither land in this row nor
// derail the rows after it. onRow gets each column's value or null, in column order.
template <size_t N, typename OnRow>
void WalkTable(IMibQuery& mib, const Oid& entry, const UINT (&columns)[N], OnRow onRow) {
    const Oid firstColumn = ColumnOid(entry, columns[0]);
    Oid rowSuffix;  // the index part of the previous row's identifiers
    Oid previous = firstColumn;
    for (size_t rows = 0; rows < kMaxTableRows; ++rows) {
        std::vector<MibVariable> row(N);
        for (size_t i = 0; i < N; ++i) row[i].oid = ColumnOid(entry, columns[i], rowSuffix);
        if (!QueryRow(mib, row) || !StartsWith(row[0].oid, firstColumn)) return;
        // An agent that does not move forward would keep us here for ever.
        if (!std::lexicographical_compare(previous.begin(), previous.end(), row[0].oid.begin(), row[0].oid.end()))
            return;
        previous = row[0].oid;
        rowSuffix.assign(row[0].oid.begin() + static_cast<std::ptrdiff_t>(firstColumn.size()), row[0].oid.end());

        const MibVariable* values[N] = {};
        for (size_t i = 0; i < N; ++i)
            if (row[i].oid == ColumnOid(entry, columns[i], rowSuffix)) values[i] = &row[i];
        onRow(values);
    }
}

}  // namespace

std::vector<NetworkInterfaceRecord> ReadNetworkInterfaces(IMibQuery& mib) {
    std::vector<NetworkInterfaceRecord> records;
    // ifNumber only announces the table; the walk itself finds every row.
    std::vector<MibVariable> count(1);
    count[0].oid = kIfNumber;
    mib.GetNext(count);

    WalkTable(mib, kIfEntry, kIfColumns, [&](const MibVariable* const (&row)[std::size(kIfColumns)]) {
        NetworkInterfaceRecord record;
        record.index = NumberOf(row[0]);
        if (const MibVariable* descr = row[1]) {
            const size_t length = std::min(descr->bytes.size(), kMaxDescriptionBytes);
            record.description.assign(descr->bytes.begin(), descr->bytes.begin() + length);
            record.description.resize(strnlen(record.description.c_str(), record.description.size()));
        }
        record.type = NumberOf(row[2]);
        record.speed = NumberOf(row[3]);
        if (const MibVariable* phys = row[4]) record.physicalAddress = phys->bytes;
        record.operStatus = NumberOf(row[5]);
        record.inOctets = NumberOf(row[6]);
        record.outOctets = NumberOf(row[7]);
        records.push_back(record);
    });

    std::vector<bool> joined(records.size(), false);
    WalkTable(mib, kIpAddrEntry, kIpAddrColumns, [&](const MibVariable* const (&row)[std::size(kIpAddrColumns)]) {
        const MibVariable* owner = row[1];
        if (!owner) return;
        for (size_t i = 0; i < records.size(); ++i) {
            // The first address row of an interface is its address.
            if (records[i].index != NumberOf(owner) || joined[i]) continue;
            CopyIpv4(row[0], records[i].address);
            CopyIpv4(row[2], records[i].netMask);
            joined[i] = true;
        }
    });
    return records;
}

bool IsInterfaceKept(const NetworkInterfaceRecord& record) {
    const std::vector<BYTE>& phys = record.physicalAddress;
    if (phys.empty()) return false;
    const size_t checked = std::min<size_t>(phys.size(), 6);
    if (std::all_of(phys.begin(), phys.begin() + checked, [](BYTE b) { return b == 0; })) return false;
    const auto isZero = [](const BYTE (&ip)[4]) { return std::all_of(ip, ip + 4, [](BYTE b) { return b == 0; }); };
    return !(isZero(record.address) && isZero(record.netMask));
}

std::wstring FormatIpv4(const BYTE (&address)[4]) {
    wchar_t text[16] = {};
    swprintf(text, 16, L"%d.%d.%d.%d", address[0], address[1], address[2], address[3]);
    return text;
}

BOOL HasNetworkAddress(const std::vector<NetworkInterfaceRecord>& records) {
    for (const NetworkInterfaceRecord& record : records) {
        if (!IsInterfaceKept(record)) continue;
        const std::wstring address = FormatIpv4(record.address);
        if (address != L"0.0.0.0" && address != L"127.0.0.1") return TRUE;
    }
    return FALSE;
}
