// The compositing interfaces of layered dialogs and windowless controls. An object
// (IGuiObject) draws itself into a target a host hands it (IGuiDrawTarget); a
// compositor (IGuiObjectHost) could take over presenting objects. The program has no
// compositor: every dialog and control runs unattached and draws through its own
// window, and these paths are the contract a compositor would meet.
#pragma once

#include <windows.h>
#include <unknwn.h>

extern const IID IID_IGuiObject;  // {73248BDA-383F-47F1-AB6E-3B250BB7933B}

struct IGuiDrawTarget : public IUnknown {
    // The extent of the drawing area.
    virtual HRESULT STDMETHODCALLTYPE GetSize(SIZE* size) = 0;
    virtual HDC STDMETHODCALLTYPE GetDC() = 0;
    virtual void STDMETHODCALLTYPE ReleaseDC() = 0;
};

struct IGuiObject : public IUnknown {
    // Draws the object into the target's device context; TRUE.
    virtual BOOL STDMETHODCALLTYPE Draw(IGuiDrawTarget* target) = 0;
    // Unused: 0.
    virtual LRESULT STDMETHODCALLTYPE Reserved4(WPARAM, LPARAM) = 0;
};

// Rectangles are relative to the top-left of the object's parent (host) window.
struct IGuiObjectHost : public IUnknown {
    // kind: 1 a dialog, 0 a windowless control. update: 1 when an object already
    // added comes again with a new size or layer.
    virtual HRESULT STDMETHODCALLTYPE AddObject(IGuiObject* object, int x, int y, int width, int height, int kind,
                                                int layer, void* context, BYTE reserved, BYTE flags, BOOL update,
                                                int reserved2) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveObject(IGuiObject* object, int x, int y) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowObject(IGuiObject* object, BOOL visible) = 0;
    // The low byte is 1 when the object is shown.
    virtual BOOL STDMETHODCALLTYPE IsObjectShown(IGuiObject* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveObject(IGuiObject* object) = 0;
    // Asks the host to redraw the object (it calls Draw).
    virtual HRESULT STDMETHODCALLTYPE InvalidateObject(IGuiObject* object) = 0;
};

// The IUnknown part every drawable object shares. The count never deletes the
// object: its creator owns it and deletes it after destroying its window.
class CGuiObjectImpl : public IGuiObject {
public:
    CGuiObjectImpl() = default;
    virtual ~CGuiObjectImpl() = default;
    CGuiObjectImpl(const CGuiObjectImpl&) = delete;
    CGuiObjectImpl& operator=(const CGuiObjectImpl&) = delete;

    // IGuiObject and IUnknown, with a reference added; else E_NOINTERFACE and out untouched.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    // Counts down to 0 and stays there.
    ULONG STDMETHODCALLTYPE Release() override;
    LRESULT STDMETHODCALLTYPE Reserved4(WPARAM, LPARAM) override { return 0; }

    LONG GetGuiRefCount() const { return m_cRef; }

private:
    volatile LONG m_cRef = 0;
};
