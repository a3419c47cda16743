#include "itemserver/PalmoItemServer.h"

HRESULT STDMETHODCALLTYPE CPalmoItemServerBase::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IPalmoItemServer) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IPalmoItemServer*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CPalmoItemServerBase::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG STDMETHODCALLTYPE CPalmoItemServerBase::Release() {
    // The server is a member base of its owner: the count never deletes it and never
    // goes below zero, whatever a careless caller does.
    LONG current = m_cRef;
    while (current > 0) {
        const LONG seen = InterlockedCompareExchange(&m_cRef, current - 1, current);
        if (seen == current) return static_cast<ULONG>(current - 1);
        current = seen;
    }
    return 0;
}
