/*
 * Answers interface queries for drawable objects and keeps their thread-safe reference count,
 * which starts at 0.
 */
#include "layereddlg/GuiObject.h"

const IID IID_IGuiObject = {0x73248BDA, 0x383F, 0x47F1, {0xAB, 0x6E, 0x3B, 0x25, 0x0B, 0xB7, 0x93, 0x3B}};

HRESULT STDMETHODCALLTYPE CGuiObjectImpl::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (!IsEqualIID(iid, IID_IGuiObject) && !IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IGuiObject*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CGuiObjectImpl::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_cRef)); }

ULONG STDMETHODCALLTYPE CGuiObjectImpl::Release() {
    // A release too many is the caller's fault; the count must not go negative.
    LONG count = m_cRef;
    // The exchange stores the new count only if no other thread changed it since it was read;
    // otherwise the loop recomputes from the value seen.
    for (;;) {
        const LONG next = count > 1 ? count - 1 : 0;
        const LONG seen = InterlockedCompareExchange(&m_cRef, next, count);
        if (seen == count) return static_cast<ULONG>(next);
        count = seen;
    }
}
