// CSysInfo: whether the computer is on a network, from the system's MIB-II agent.
// CNetworkCheck: the manager's way of asking, which makes the CSysInfo on first use
// and tries again at the next question when it could not be started.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "dll/Cdll.h"
#include "sysinfo/MibAccess.h"
#include "sysinfo/NetworkInterfaces.h"

class CSysInfo {
public:
    CSysInfo() = default;
    CSysInfo(const CSysInfo&) = delete;
    CSysInfo& operator=(const CSysInfo&) = delete;

    // FALSE when "iphlpapi.dll" or the agent library is missing or the agent does
    // not start; the network then counts as not connected.
    BOOL Init();
    // Walks the agent's tables afresh: TRUE when an interface with a physical
    // address has an address other than 0.0.0.0 and 127.0.0.1.
    BOOL IsNetworkConnected();

    // The interfaces of the last walk.
    const std::vector<NetworkInterfaceRecord>& GetInterfaces() const { return m_interfaces; }

private:
    // The IP helper library must be there for the agent to answer.
    class CIpHelperLibrary : public Cdll {
    public:
        CIpHelperLibrary();

    private:
        FARPROC m_pfnGetAdaptersInfo = nullptr;
        FARPROC m_pfnGetIfEntry = nullptr;
    };

    std::unique_ptr<CIpHelperLibrary> m_pIpHelper;
    CMibAccess m_mib;
    std::vector<NetworkInterfaceRecord> m_interfaces;
};

class CNetworkCheck {
public:
    // FALSE when the system information cannot be started (asked again next time).
    BOOL IsNetworkConnected();
    // Frees the system information at shut-down.
    void Release() { m_pSysInfo.reset(); }

private:
    std::unique_ptr<CSysInfo> m_pSysInfo;
};
