// The item interfaces. Every entry the touch interface shows (menu entries, setting
// choices, tasks, quick-launch programs, files of a folder bar, a bar's back entry)
// is an IPalmoItemClient. Items form trees: a container keeps an ordered list of
// counted children, walked with opaque positions (null: none).
//
// COM-style without registration: found by QueryInterface, one interlocked count per
// object shared by all its interfaces. bool results are one byte.
//
// The operations keep their fixed slot order. The reserved ones have no effect
// anywhere in this program; they keep the defaults given here.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "classlib/Collections.h"
#include "itemserver/PalmoItemIds.h"

class IPalmoItemClient;
class IPalmoItemDetail;

// What the list and icon controls that show an item implement: the item tells its
// control that its picture changed.
class IPalmoItemInfoHandler : public IUnknown {
public:
    // hasImageFile: load the item's picture now from the path its GetImagePath
    // gives; otherwise take DrawItemImage's picture when one is needed.
    // pictureInIconRect: how the control places that picture. The control redraws.
    virtual void STDMETHODCALLTYPE OnItemInfo(IPalmoItemClient* item, BOOL hasImageFile, BOOL pictureInIconRect) = 0;
};

// Picture variants of IPalmoItemClient::DrawImage.
enum : int {
    kItemImageNormal = 0,
    kItemImageMark = 1,     // asked only when HasMarkImage is true
    kItemImageChecked = 2,  // asked when GetStateFlag is true
};
// A caller that gets an image id back for the checked variant draws id + this.
constexpr int kCheckedImageIdOffset = 6000;

class IPalmoItemClient : public IUnknown {
public:
    // Rebuilds the children when asked to (containers that build themselves) and
    // returns the child count.
    virtual int STDMETHODCALLTYPE PopulateChildren(int rebuild) = 0;
    virtual POSITION STDMETHODCALLTYPE GetHeadChildPosition() = 0;
    virtual POSITION STDMETHODCALLTYPE GetTailChildPosition() = 0;
    // Gives the child at *pos (reference added, when out is given) and moves *pos on;
    // false when *pos is null.
    virtual bool STDMETHODCALLTYPE GetNextChild(POSITION* pos, IPalmoItemClient** out) = 0;
    virtual bool STDMETHODCALLTYPE GetPrevChild(POSITION* pos, IPalmoItemClient** out) = 0;
    // The current parent, reference added.
    virtual bool STDMETHODCALLTYPE GetParent(IPalmoItemClient** out, bool deep) = 0;
    virtual void STDMETHODCALLTYPE SetParent(IPalmoItemClient* parent) = 0;
    // The parent given at construction, reference added.
    virtual bool STDMETHODCALLTYPE GetOwnerItem(IPalmoItemClient** out) = 0;
    virtual bool STDMETHODCALLTYPE IsRootEntry() = 0;
    // true: a tap calls OnActivate; false: a tap opens the rebuilt children.
    virtual bool STDMETHODCALLTYPE IsActionEntry() = 0;
    virtual int STDMETHODCALLTYPE GetChildCount() = 0;
    // A null buffer asks for the size (16); the identifier is written when *size is 16.
    virtual bool STDMETHODCALLTYPE GetTypeGuid(BYTE* buffer, int* size) = 0;
    virtual bool STDMETHODCALLTYPE Reserved13(INT_PTR, INT_PTR) { return false; }
    virtual bool STDMETHODCALLTYPE Reserved14(INT_PTR, INT_PTR, INT_PTR) { return false; }
    // true: the controls draw the item's pictures in grey.
    virtual bool STDMETHODCALLTYPE UseGrayImage() = 0;
    virtual bool STDMETHODCALLTYPE Reserved16(INT_PTR) { return false; }
    virtual int STDMETHODCALLTYPE Reserved17() { return 0; }
    virtual LPCWSTR STDMETHODCALLTYPE GetName() = 0;
    virtual LPCWSTR STDMETHODCALLTYPE GetTitle() = 0;
    // The text shown for the item.
    virtual LPCWSTR STDMETHODCALLTYPE GetCaption() = 0;
    virtual int STDMETHODCALLTYPE SetName(LPCWSTR name) = 0;
    // The item's picture id in the image cache (-1 none).
    virtual void STDMETHODCALLTYPE SetId(int imageId) = 0;
    virtual int STDMETHODCALLTYPE GetId() = 0;
    virtual int STDMETHODCALLTYPE GetDefaultIndex() = 0;
    virtual int STDMETHODCALLTYPE GetIndex() = 0;
    virtual int STDMETHODCALLTYPE SetIndex(int index) = 0;
    // Draws the item's picture of a variant (kItemImage*) through the server: -1 when
    // drawn, else the image id the caller draws itself.
    virtual int STDMETHODCALLTYPE DrawImage(HDC dc, int width, int height, int variant) = 0;
    virtual bool STDMETHODCALLTYPE HasMarkImage() = 0;
    // Runs the entry. *released (when set) is an interface the caller releases.
    virtual bool STDMETHODCALLTYPE OnActivate(IUnknown** released, int* result) = 0;
    virtual bool STDMETHODCALLTYPE GetDetailView(IPalmoItemDetail** out) = 0;
    virtual void STDMETHODCALLTYPE SetDetailView(IPalmoItemDetail* view) = 0;
    // The checked look.
    virtual void STDMETHODCALLTYPE SetStateFlag(BYTE flag) = 0;
    virtual BYTE STDMETHODCALLTYPE GetStateFlag() = 0;
    virtual void STDMETHODCALLTYPE SetStyleFlag(BYTE flag) = 0;
    virtual BYTE STDMETHODCALLTYPE GetStyleFlag() = 0;
    // A control starts showing the item (not counted by the item).
    virtual bool STDMETHODCALLTYPE AttachView(IPalmoItemInfoHandler* control) = 0;
    // A picture job for the item finished.
    virtual void STDMETHODCALLTYPE OnImageReady() = 0;
    virtual void STDMETHODCALLTYPE DetachView() = 0;
    // The item's own picture into (0, 0, width, height); false when it has none.
    virtual bool STDMETHODCALLTYPE DrawItemImage(HDC dc, int width, int height) = 0;
    // Path of the item's picture file, or null; *keepAspect tells how to place it.
    // May be called from a control's picture-loading thread.
    virtual LPCWSTR STDMETHODCALLTYPE GetImagePath(BYTE* keepAspect, int reserved) = 0;
    // The current choice of a setting, or a pointer-sized datum.
    virtual void STDMETHODCALLTYPE SetValue(INT_PTR value) = 0;
    virtual INT_PTR STDMETHODCALLTYPE GetValue() = 0;
    virtual bool STDMETHODCALLTYPE Reserved43(INT_PTR) { return false; }
    virtual BYTE STDMETHODCALLTYPE IsEnabled() = 0;
    virtual void STDMETHODCALLTYPE GetLayoutHints(int* a, int* b, int* c, BYTE* d) = 0;
    virtual bool STDMETHODCALLTYPE Reserved46(INT_PTR, INT_PTR, INT_PTR, INT_PTR) { return false; }
    virtual void STDMETHODCALLTYPE SetTag(int tag) = 0;
    virtual int STDMETHODCALLTYPE GetTag() = 0;
    virtual void STDMETHODCALLTYPE GetValueRange(int* minimum, int* maximum, int* step) = 0;
    virtual bool STDMETHODCALLTYPE UsesParentContainer() = 0;
    virtual bool STDMETHODCALLTYPE CreateParentContainer(INT_PTR) = 0;
    // The child at pos becomes child (reference added, the old one released).
    virtual void STDMETHODCALLTYPE ReplaceChild(POSITION pos, IPalmoItemClient* child) = 0;
    virtual bool STDMETHODCALLTYPE GetParentContainer(IPalmoItemClient** out) = 0;
    virtual void STDMETHODCALLTYPE SetParentContainer(IPalmoItemClient* container) = 0;
    virtual int STDMETHODCALLTYPE Reserved55() { return 0; }
    virtual void STDMETHODCALLTYPE Reserved56(INT_PTR) {}
    virtual void STDMETHODCALLTYPE Reserved57(INT_PTR) {}
    // White on dark backgrounds, black on light ones.
    virtual COLORREF STDMETHODCALLTYPE GetTextColor(COLORREF background) = 0;
    virtual void STDMETHODCALLTYPE Reserved59(INT_PTR) {}
    virtual bool STDMETHODCALLTYPE Reserved60() { return false; }
    // A pointer-sized value for the creator (the icon control passes itself).
    virtual void STDMETHODCALLTYPE SetCommandData(INT_PTR data) = 0;
    virtual INT_PTR STDMETHODCALLTYPE GetCommandData() = 0;
    virtual bool STDMETHODCALLTYPE Reserved63() { return false; }
    virtual void STDMETHODCALLTYPE Reserved64(INT_PTR, INT_PTR, INT_PTR) {}
    // An overlay (the battery gauge of the settings entry) over the picture.
    virtual void STDMETHODCALLTYPE DrawOverlay(HDC dc, int size, int reserved) = 0;
    virtual bool STDMETHODCALLTYPE HasOverlay() = 0;
};

// Second interface of the bar menu items: edits the owning item's child list.
class IPalmoItemEdit : public IUnknown {
public:
    virtual void STDMETHODCALLTYPE Reserved3() {}
    // Removes the node and releases its child; E_FAIL for a null position.
    virtual HRESULT STDMETHODCALLTYPE RemoveChildAt(POSITION pos) = 0;
    // Inserts before pos (at the head when null); reference added.
    virtual POSITION STDMETHODCALLTYPE InsertChildBefore(POSITION pos, IPalmoItemClient* child) = 0;
    // Inserts after pos (at the tail when null); reference added.
    virtual POSITION STDMETHODCALLTYPE InsertChildAfter(POSITION pos, IPalmoItemClient* child) = 0;
    // As ReplaceChild; E_FAIL for a null position.
    virtual HRESULT STDMETHODCALLTYPE SetChildAt(POSITION pos, IPalmoItemClient* child) = 0;
};
