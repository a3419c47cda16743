// Test doubles for the compositing interfaces: a compositor that records what it is
// told and a draw target over a 32-bpp surface. Tests that use them link layereddlg.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/DibSurface.h"
#include "classlib/String.h"
#include "layereddlg/GuiObject.h"

// Appends each add, move, show, remove and invalidate to calls in the order they arrive and
// answers S_OK, so a test can check both the sequence and the arguments. The object pointer is not
// kept: a test driving two objects through one host cannot tell their calls apart. IsObjectShown
// leaves no record.
class RecordingGuiHost : public IGuiObjectHost {
public:
    struct Call {
        CString what;
        std::vector<int> args;
        void* context;
    };
    std::vector<Call> calls;
    BOOL shown = TRUE;  // the answer of IsObjectShown

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The constant count means Release never deletes the host; whoever creates it owns it and must
    // keep it alive while objects still call it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // args: x, y, width, height, kind, layer, reserved, flags, update, reserved2.
    HRESULT STDMETHODCALLTYPE AddObject(IGuiObject*, int x, int y, int width, int height, int kind, int layer,
                                        void* context, BYTE reserved, BYTE flags, BOOL update, int reserved2) override {
        calls.push_back({L"add", {x, y, width, height, kind, layer, reserved, flags, update, reserved2}, context});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveObject(IGuiObject*, int x, int y) override { return Record(L"move", {x, y}); }
    HRESULT STDMETHODCALLTYPE ShowObject(IGuiObject*, BOOL visible) override { return Record(L"show", {visible}); }
    BOOL STDMETHODCALLTYPE IsObjectShown(IGuiObject*) override { return shown; }
    HRESULT STDMETHODCALLTYPE RemoveObject(IGuiObject*) override { return Record(L"remove", {}); }
    HRESULT STDMETHODCALLTYPE InvalidateObject(IGuiObject*) override { return Record(L"invalidate", {}); }

    CString Last() const { return calls.empty() ? CString() : calls.back().what; }
    // Needs at least one recorded call, because back() on an empty vector is undefined; Last() can
    // be asked first, as it gives an empty string then.
    const std::vector<int>& LastArgs() const { return calls.back().args; }

private:
    HRESULT Record(LPCWSTR what, std::vector<int> args) {
        calls.push_back({what, std::move(args), nullptr});
        return S_OK;
    }
};

// Hands out the surface's own DC, so what is drawn through the interface can be read back from
// surface afterwards.
class SurfaceDrawTarget : public IGuiDrawTarget {
public:
    SurfaceDrawTarget(int width, int height) { surface.Create(width, height); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetSize(SIZE* size) override {
        *size = {surface.Width(), surface.Height()};
        return S_OK;
    }
    HDC STDMETHODCALLTYPE GetDC() override { return surface.GetDC(); }
    // Frees nothing, since the DC belongs to surface; the count lets a test match releases against
    // its GetDC calls.
    void STDMETHODCALLTYPE ReleaseDC() override { ++released; }

    CDibSurface surface;
    int released = 0;
};
