// Reading the system's MIB-II objects through its SNMP agent library
// ("inetmib1.dll"), which answers in process without an SNMP service.
#pragma once

#include <windows.h>

#include <vector>

#include "dll/Cdll.h"

// One object of a walk: its identifier and its value, as far as the manager reads it.
struct MibVariable {
    std::vector<UINT> oid;
    BYTE asnType = 0;          // ASN_NULL until the agent answers
    LONGLONG number = 0;       // integers, counters, gauges, time ticks
    std::vector<BYTE> bytes;   // octet strings, IP addresses, opaque values
};

// The one request the walks need: for each variable, the object that follows its
// identifier (SNMP GETNEXT), answered in place.
class IMibQuery {
public:
    virtual ~IMibQuery() = default;
    // FALSE when the agent reports an error (for example past the end of the MIB);
    // the variables are then unchanged.
    virtual BOOL GetNext(std::vector<MibVariable>& variables) = 0;
};

// The agent library, loaded from the system folder with its four entries bound.
class CMibAccess : public Cdll, public IMibQuery {
public:
    CMibAccess();

    // Starts the agent ("SnmpExtensionInit" with the uptime reference). FALSE when
    // the library or an entry is missing or the agent refuses.
    BOOL Init(DWORD uptimeReference);
    BOOL GetNext(std::vector<MibVariable>& variables) override;

private:
    using InitFn = BOOL(WINAPI*)(DWORD, HANDLE*, void*);
    using InitExFn = BOOL(WINAPI*)(void*);
    using QueryFn = BOOL(WINAPI*)(BYTE, void*, LONG*, LONG*);
    using TrapFn = BOOL(WINAPI*)(void*, LONG*, LONG*, DWORD*, void*);

    InitFn m_pfnInit = nullptr;
    InitExFn m_pfnInitEx = nullptr;
    QueryFn m_pfnQuery = nullptr;
    TrapFn m_pfnTrap = nullptr;
};
