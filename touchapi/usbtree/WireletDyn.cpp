/*
 * Tries all three entries even after one has failed and reports a single result, and the
 * forwarding calls test IsLoaded before they use a pointer.
 */
#include "usbtree/WireletDyn.h"

CWireletDyn::CWireletDyn() {
    if (!LoadBesideModule(L"Wirelet.dll")) return;
    bool all = Bind(m_pfnInit, "Init");
    all = Bind(m_pfnUninit, "Uninit") && all;
    all = Bind(m_pfnRefresh, "Refresh") && all;
    SetBound(all);
}

void CWireletDyn::Init(int first, int second, HWND tree) {
    if (IsLoaded()) m_pfnInit(first, second, tree);
}

void CWireletDyn::Uninit() {
    if (IsLoaded()) m_pfnUninit();
}

void CWireletDyn::Refresh() {
    if (IsLoaded()) m_pfnRefresh();
}
