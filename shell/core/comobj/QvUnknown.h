// CQvUnknown: the reference-counted core of the program's COM-style objects (menu
// items, detail views, event handlers, list controls). They are found by interface
// id and never registered with the system.
//
// The object keeps one interlocked count and deletes itself when the count returns
// to 0. Interfaces that a derived class exposes forward their IUnknown operations to
// GetOwner(), so all faces of one object share that count:
//
//     STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
//         return GetOwner()->QueryInterface(iid, out);
//     }
#pragma once

#include <windows.h>
#include <unknwn.h>

// The non-delegating IUnknown: the same three slots as IUnknown, so an object that
// is not aggregated can hand this face out where an IUnknown is expected.
class IQvNonDelegatingUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;

protected:
    ~IQvNonDelegatingUnknown() = default;
};

class CQvUnknown : public IQvNonDelegatingUnknown {
public:
    // outer: the controlling IUnknown of an aggregate; null for a stand-alone object.
    explicit CQvUnknown(IUnknown* outer = nullptr);
    virtual ~CQvUnknown() = default;
    CQvUnknown(const CQvUnknown&) = delete;
    CQvUnknown& operator=(const CQvUnknown&) = delete;

    // IID_IUnknown gives the non-delegating face with a reference added; any other
    // id gives null and E_NOINTERFACE. Derived classes answer their own ids first.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    // Deletes the object when the count reaches 0, and returns 0 then.
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // The controlling IUnknown: the outer object, or this object's own face.
    IUnknown* GetOwner() const { return m_pOuter; }
    LONG GetRefCount() const { return m_cRef; }

protected:
    // Hands out a face with one reference added, for NonDelegatingQueryInterface.
    HRESULT GetInterface(void* face, void** out);

private:
    IUnknown* m_pOuter;
    volatile LONG m_cRef = 0;
};

// Implements IUnknown on a derived class's interface by forwarding to the
// controlling unknown; put it in the public part of the class.
#define QV_DECLARE_IUNKNOWN                                                                   \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {               \
        return GetOwner()->QueryInterface(iid, out);                                          \
    }                                                                                         \
    ULONG STDMETHODCALLTYPE AddRef() override { return GetOwner()->AddRef(); }                \
    ULONG STDMETHODCALLTYPE Release() override { return GetOwner()->Release(); }
