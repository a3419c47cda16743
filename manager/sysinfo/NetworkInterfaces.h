// The network interfaces as the MIB-II interface and address tables give them, and
// the one question the manager asks of them: is the computer on a network?
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "sysinfo/MibAccess.h"

struct NetworkInterfaceRecord {
    UINT index = 0;  // ifIndex
    UINT type = 0;
    UINT speed = 0;
    std::vector<BYTE> physicalAddress;
    UINT operStatus = 0;
    UINT inOctets = 0;
    UINT outOctets = 0;
    BYTE address[4] = {};  // IPv4, from the address table
    BYTE netMask[4] = {};
    std::string description;  // at most kMaxDescriptionBytes
};

constexpr size_t kMaxDescriptionBytes = 127;

// The rows of the interface table joined to the address table: each interface gets
// the first address row whose ipAdEntIfIndex is its ifIndex. Every row is read; the
// walk stops at the end of a table or after a table of implausible length.
std::vector<NetworkInterfaceRecord> ReadNetworkInterfaces(IMibQuery& mib);

// An interface counts when it has a physical address whose first six bytes are not
// all zero (loopback and tunnels have none) and an address or net mask.
bool IsInterfaceKept(const NetworkInterfaceRecord& record);
// "a.b.c.d"
std::wstring FormatIpv4(const BYTE (&address)[4]);
// TRUE when a kept interface has an address other than 0.0.0.0 and 127.0.0.1;
// link-local addresses (169.254.x.x) count.
BOOL HasNetworkAddress(const std::vector<NetworkInterfaceRecord>& records);
