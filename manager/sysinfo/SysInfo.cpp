/*
 * Answers the network question by loading the IP helper library, starting the agent with the
 * current tick count, then walking its tables.
 */
#include "sysinfo/SysInfo.h"

CSysInfo::CIpHelperLibrary::CIpHelperLibrary() {
    LoadFromSystemFolder(L"iphlpapi.dll");
    // A single & evaluates both operands, so the second entry is bound even when the first fails.
    const bool bound = Bind(m_pfnGetAdaptersInfo, "GetAdaptersInfo") & Bind(m_pfnGetIfEntry, "GetIfEntry");
    SetBound(bound);
}

BOOL CSysInfo::Init() {
    if (!m_pIpHelper) m_pIpHelper = std::make_unique<CIpHelperLibrary>();
    if (!m_pIpHelper->IsLoaded()) return FALSE;
    return m_mib.Init(GetTickCount());
}

BOOL CSysInfo::IsNetworkConnected() {
    m_interfaces = ReadNetworkInterfaces(m_mib);
    return HasNetworkAddress(m_interfaces);
}

BOOL CNetworkCheck::IsNetworkConnected() {
    if (!m_pSysInfo) {
        auto sysInfo = std::make_unique<CSysInfo>();
        if (!sysInfo->Init()) return FALSE;
        m_pSysInfo = std::move(sysInfo);
    }
    return m_pSysInfo->IsNetworkConnected();
}
