#include "comobj/QvUnknown.h"

CQvUnknown::CQvUnknown(IUnknown* outer)
    // Not aggregated: the non-delegating face stands in for IUnknown; its three
    // slots are laid out exactly as IUnknown's.
    : m_pOuter(outer ? outer : reinterpret_cast<IUnknown*>(static_cast<IQvNonDelegatingUnknown*>(this))) {}

HRESULT CQvUnknown::GetInterface(void* face, void** out) {
    *out = face;
    NonDelegatingAddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CQvUnknown::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown))
        return GetInterface(static_cast<IQvNonDelegatingUnknown*>(this), out);
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CQvUnknown::NonDelegatingAddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG STDMETHODCALLTYPE CQvUnknown::NonDelegatingRelease() {
    // Only the thread whose decrement reaches 0 deletes: testing the count first and
    // then changing it would let two releasing threads both miss (or both hit) zero.
    const LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count);
}
