// An item for the list controls' tests: answers from its fields, counts references
// and records what the control asks of it.
#pragma once

#include <windows.h>

#include "itemserver/PalmoItemClient.h"

// Has no model behind it: a test sets the public fields, hands the object to a control and reads
// the fields back. It does not free itself, so it can live on the stack or in a fixture, but it
// must outlive each control and loader that holds a reference.
class FakeItem : public IPalmoItemClient {
public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
    // Reaching zero deletes nothing, so a test can still read refs afterwards. Interlocked because
    // a loader's thread may drop its reference while the test's thread uses the count.
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs); }

    // What the tile asks.
    LPCWSTR STDMETHODCALLTYPE GetCaption() override { return caption; }
    int STDMETHODCALLTYPE GetIndex() override { return index; }
    BYTE STDMETHODCALLTYPE GetStateFlag() override { return stateFlag; }
    bool STDMETHODCALLTYPE AttachView(IPalmoItemInfoHandler* control) override {
        view = control;
        // Told inside the call, after view is set, so a control may have started its loader before
        // AttachView returns. A null control is recorded and told nothing.
        if (control) control->OnItemInfo(this, hasImageFile, pictureInIconRect);
        return true;
    }
    void STDMETHODCALLTYPE DetachView() override { view = nullptr; }
    LPCWSTR STDMETHODCALLTYPE GetImagePath(BYTE* keepAspect, int) override {
        if (keepAspect) *keepAspect = keep;
        return imagePath;
    }
    // Refusing to draw makes FetchPicture end with no picture when the control was told there is
    // no image file.
    bool STDMETHODCALLTYPE DrawItemImage(HDC, int, int) override { return false; }
    // The mark variant gets 0 and every other variant the iconImage value, so a test sets the icon
    // without also setting a mark.
    int STDMETHODCALLTYPE DrawImage(HDC, int, int, int variant) override { return variant == kItemImageMark ? 0 : iconImage; }
    bool STDMETHODCALLTYPE HasMarkImage() override { return false; }
    int STDMETHODCALLTYPE GetTag() override { return tag; }
    bool STDMETHODCALLTYPE HasOverlay() override { return false; }
    void STDMETHODCALLTYPE DrawOverlay(HDC, int, int) override {}
    // CWndlessListCtrlItem::SetItem stores its own address here, which a test can compare with the
    // control it bound.
    void STDMETHODCALLTYPE SetCommandData(INT_PTR data) override { commandData = data; }
    INT_PTR STDMETHODCALLTYPE GetCommandData() override { return commandData; }

    // The rest answer nothing.
    int STDMETHODCALLTYPE PopulateChildren(int) override { return 0; }
    POSITION STDMETHODCALLTYPE GetHeadChildPosition() override { return nullptr; }
    POSITION STDMETHODCALLTYPE GetTailChildPosition() override { return nullptr; }
    bool STDMETHODCALLTYPE GetNextChild(POSITION*, IPalmoItemClient**) override { return false; }
    bool STDMETHODCALLTYPE GetPrevChild(POSITION*, IPalmoItemClient**) override { return false; }
    bool STDMETHODCALLTYPE GetParent(IPalmoItemClient**, bool) override { return false; }
    void STDMETHODCALLTYPE SetParent(IPalmoItemClient*) override {}
    bool STDMETHODCALLTYPE GetOwnerItem(IPalmoItemClient**) override { return false; }
    bool STDMETHODCALLTYPE IsRootEntry() override { return false; }
    bool STDMETHODCALLTYPE IsActionEntry() override { return true; }
    int STDMETHODCALLTYPE GetChildCount() override { return 0; }
    bool STDMETHODCALLTYPE GetTypeGuid(BYTE*, int*) override { return false; }
    bool STDMETHODCALLTYPE UseGrayImage() override { return false; }
    LPCWSTR STDMETHODCALLTYPE GetName() override { return caption; }
    LPCWSTR STDMETHODCALLTYPE GetTitle() override { return caption; }
    int STDMETHODCALLTYPE SetName(LPCWSTR) override { return 0; }
    void STDMETHODCALLTYPE SetId(int) override {}
    int STDMETHODCALLTYPE GetId() override { return -1; }
    int STDMETHODCALLTYPE GetDefaultIndex() override { return index; }
    int STDMETHODCALLTYPE SetIndex(int) override { return 0; }
    bool STDMETHODCALLTYPE OnActivate(IUnknown**, int*) override { return false; }
    bool STDMETHODCALLTYPE GetDetailView(IPalmoItemDetail**) override { return false; }
    void STDMETHODCALLTYPE SetDetailView(IPalmoItemDetail*) override {}
    void STDMETHODCALLTYPE SetStateFlag(BYTE flag) override { stateFlag = flag; }
    void STDMETHODCALLTYPE SetStyleFlag(BYTE) override {}
    BYTE STDMETHODCALLTYPE GetStyleFlag() override { return 0; }
    void STDMETHODCALLTYPE OnImageReady() override {}
    void STDMETHODCALLTYPE SetValue(INT_PTR) override {}
    INT_PTR STDMETHODCALLTYPE GetValue() override { return 0; }
    BYTE STDMETHODCALLTYPE IsEnabled() override { return 1; }
    void STDMETHODCALLTYPE GetLayoutHints(int*, int*, int*, BYTE*) override {}
    void STDMETHODCALLTYPE SetTag(int value) override { tag = value; }
    void STDMETHODCALLTYPE GetValueRange(int*, int*, int*) override {}
    bool STDMETHODCALLTYPE UsesParentContainer() override { return false; }
    bool STDMETHODCALLTYPE CreateParentContainer(INT_PTR) override { return false; }
    void STDMETHODCALLTYPE ReplaceChild(POSITION, IPalmoItemClient*) override {}
    bool STDMETHODCALLTYPE GetParentContainer(IPalmoItemClient**) override { return false; }
    void STDMETHODCALLTYPE SetParentContainer(IPalmoItemClient*) override {}
    COLORREF STDMETHODCALLTYPE GetTextColor(COLORREF) override { return 0; }

    // Starts at 0, leaving out the test's own hold: one bound control makes it 1, a loader with
    // its own reference adds another, and 0 again shows that they let go.
    volatile LONG refs = 0;
    LPCWSTR caption = L"Item";
    int index = 0;
    BYTE stateFlag = 0;
    // Passed on only when AttachView runs; a later change here reaches no control by itself.
    BOOL hasImageFile = FALSE;
    BOOL pictureInIconRect = FALSE;
    // Only the pointer is kept, so the string a test sets must stay alive and unchanged while a
    // control or loader may still ask for it.
    LPCWSTR imagePath = L"";
    // 0 has the control look for a cropped picture (crop 1), any other value for one with its
    // aspect kept (crop 0).
    BYTE keep = 0;
    int iconImage = 0;
    int tag = 0;
    INT_PTR commandData = 0;
    IPalmoItemInfoHandler* view = nullptr;
};
