// CPalmoItemBase: a leaf item (identity, texts, indexes, links and flags) and
// CPalmoItemContainBase: an item with an ordered list of counted children.
//
// Items are CQvUnknown objects: the count starts at 0, the creator takes the first
// reference (or a child list does), the last Release deletes. All faces share that
// count. Items live on the user-interface thread; only the count is interlocked,
// so a worker may hold an item while a picture is made.
#pragma once

#include "classlib/Collections.h"
#include "classlib/String.h"
#include "comobj/QvUnknown.h"
#include "itemserver/PalmoItemClient.h"
#include "itemserver/PalmoItemDetail.h"
#include "itemserver/PalmoItemServer.h"

class CImageCache;

// Construction arguments of an item; the defaults are those of a plain entry.
struct PalmoItemInit {
    IPalmoItemClient* parent = nullptr;   // not counted
    IPalmoItemServer* server = nullptr;   // counted by the item
    int imageId = -1;
    LPCWSTR name = nullptr;
    int index = -1;
    BYTE styleFlag = 0;
    IPalmoItemDetail* detailView = nullptr;       // counted by the item
    IPalmoItemClient* parentContainer = nullptr;  // the parent when null
};

class CPalmoItemBase : public CQvUnknown, public IPalmoItemClient {
public:
    explicit CPalmoItemBase(const PalmoItemInit& init);
    ~CPalmoItemBase() override;

    QV_DECLARE_IUNKNOWN
    // IPalmoItemClient and IUnknown.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // IPalmoItemClient
    int STDMETHODCALLTYPE PopulateChildren(int) override { return 0; }
    POSITION STDMETHODCALLTYPE GetHeadChildPosition() override { return nullptr; }
    POSITION STDMETHODCALLTYPE GetTailChildPosition() override { return nullptr; }
    bool STDMETHODCALLTYPE GetNextChild(POSITION* pos, IPalmoItemClient** out) override;
    bool STDMETHODCALLTYPE GetPrevChild(POSITION* pos, IPalmoItemClient** out) override;
    bool STDMETHODCALLTYPE GetParent(IPalmoItemClient** out, bool deep) override;
    void STDMETHODCALLTYPE SetParent(IPalmoItemClient* parent) override;
    bool STDMETHODCALLTYPE GetOwnerItem(IPalmoItemClient** out) override;
    bool STDMETHODCALLTYPE IsRootEntry() override { return true; }
    bool STDMETHODCALLTYPE IsActionEntry() override { return true; }
    int STDMETHODCALLTYPE GetChildCount() override { return 0; }
    bool STDMETHODCALLTYPE GetTypeGuid(BYTE*, int*) override { return false; }
    bool STDMETHODCALLTYPE UseGrayImage() override { return false; }
    LPCWSTR STDMETHODCALLTYPE GetName() override { return m_strName; }
    LPCWSTR STDMETHODCALLTYPE GetTitle() override { return m_strTitle; }
    LPCWSTR STDMETHODCALLTYPE GetCaption() override { return GetTitle(); }
    int STDMETHODCALLTYPE SetName(LPCWSTR name) override;
    void STDMETHODCALLTYPE SetId(int imageId) override { m_nImageId = imageId; }
    int STDMETHODCALLTYPE GetId() override { return m_nImageId; }
    int STDMETHODCALLTYPE GetDefaultIndex() override { return m_nDefaultIndex; }
    int STDMETHODCALLTYPE GetIndex() override { return m_nIndex; }
    int STDMETHODCALLTYPE SetIndex(int index) override;
    int STDMETHODCALLTYPE DrawImage(HDC dc, int width, int height, int variant) override;
    bool STDMETHODCALLTYPE HasMarkImage() override { return GetStateFlag() != 0; }
    bool STDMETHODCALLTYPE OnActivate(IUnknown** released, int* result) override;
    bool STDMETHODCALLTYPE GetDetailView(IPalmoItemDetail** out) override;
    void STDMETHODCALLTYPE SetDetailView(IPalmoItemDetail* view) override;
    void STDMETHODCALLTYPE SetStateFlag(BYTE flag) override { m_bState = flag; }
    BYTE STDMETHODCALLTYPE GetStateFlag() override { return m_bState; }
    void STDMETHODCALLTYPE SetStyleFlag(BYTE flag) override { m_bStyle = flag; }
    BYTE STDMETHODCALLTYPE GetStyleFlag() override { return m_bStyle; }
    bool STDMETHODCALLTYPE AttachView(IPalmoItemInfoHandler* control) override;
    void STDMETHODCALLTYPE OnImageReady() override {}
    void STDMETHODCALLTYPE DetachView() override { m_pControl = nullptr; }
    bool STDMETHODCALLTYPE DrawItemImage(HDC, int, int) override { return false; }
    LPCWSTR STDMETHODCALLTYPE GetImagePath(BYTE* keepAspect, int) override;
    void STDMETHODCALLTYPE SetValue(INT_PTR value) override { m_nValue = value; }
    INT_PTR STDMETHODCALLTYPE GetValue() override { return m_nValue; }
    BYTE STDMETHODCALLTYPE IsEnabled() override { return static_cast<BYTE>(m_nEnabled & 0xFF); }
    void STDMETHODCALLTYPE GetLayoutHints(int* a, int* b, int* c, BYTE* d) override;
    void STDMETHODCALLTYPE SetTag(int tag) override { m_nTag = tag; }
    int STDMETHODCALLTYPE GetTag() override { return m_nTag; }
    void STDMETHODCALLTYPE GetValueRange(int* minimum, int* maximum, int* step) override;
    bool STDMETHODCALLTYPE UsesParentContainer() override { return false; }
    bool STDMETHODCALLTYPE CreateParentContainer(INT_PTR) override { return false; }
    void STDMETHODCALLTYPE ReplaceChild(POSITION, IPalmoItemClient*) override {}
    bool STDMETHODCALLTYPE GetParentContainer(IPalmoItemClient**) override { return false; }
    void STDMETHODCALLTYPE SetParentContainer(IPalmoItemClient*) override {}
    COLORREF STDMETHODCALLTYPE GetTextColor(COLORREF background) override;
    void STDMETHODCALLTYPE SetCommandData(INT_PTR data) override { m_nCommandData = data; }
    INT_PTR STDMETHODCALLTYPE GetCommandData() override { return m_nCommandData; }
    void STDMETHODCALLTYPE DrawOverlay(HDC, int, int) override {}
    bool STDMETHODCALLTYPE HasOverlay() override { return false; }

    IPalmoItemServer* GetServer() const { return m_pServer; }
    IPalmoItemInfoHandler* GetShowingControl() const { return m_pControl; }
    // This item as the interface others keep.
    IPalmoItemClient* AsItem() { return this; }

protected:
    // The control that shows the item, told that the picture changed.
    void NotifyControl(BOOL hasImageFile, BOOL pictureInIconRect);

    IPalmoItemClient* m_pParent;
    IPalmoItemClient* m_pOwner;
    IPalmoItemDetail* m_pDetailView = nullptr;
    IPalmoItemServer* m_pServer = nullptr;
    int m_nImageId;
    CString m_strName;
    CString m_strTitle;
    int m_nDefaultIndex;
    int m_nIndex;
    BYTE m_bState = 0;
    BYTE m_bStyle;
    INT_PTR m_nValue = 0;
    int m_nEnabled = 1;
    int m_nTag = 0;
    IPalmoItemClient* m_pParentContainer;
    IPalmoItemInfoHandler* m_pControl = nullptr;
    INT_PTR m_nCommandData = 0;
};

class CPalmoItemContainBase : public CPalmoItemBase {
public:
    explicit CPalmoItemContainBase(const PalmoItemInit& init);
    ~CPalmoItemContainBase() override;

    POSITION STDMETHODCALLTYPE GetHeadChildPosition() override { return m_children.GetHeadPosition(); }
    POSITION STDMETHODCALLTYPE GetTailChildPosition() override { return m_children.GetTailPosition(); }
    bool STDMETHODCALLTYPE GetNextChild(POSITION* pos, IPalmoItemClient** out) override;
    bool STDMETHODCALLTYPE GetPrevChild(POSITION* pos, IPalmoItemClient** out) override;
    int STDMETHODCALLTYPE GetChildCount() override { return static_cast<int>(m_children.GetCount()); }
    int STDMETHODCALLTYPE SetIndex(int index) override;
    void STDMETHODCALLTYPE ReplaceChild(POSITION pos, IPalmoItemClient* child) override;

    // Adds a reference; a null child is left out (null returned).
    POSITION AddChild(IPalmoItemClient* child);
    POSITION InsertChildBefore(POSITION pos, IPalmoItemClient* child);
    POSITION InsertChildAfter(POSITION pos, IPalmoItemClient* child);
    // E_FAIL for a null position.
    HRESULT RemoveChild(POSITION pos);
    // Releases every child.
    void ClearChildren();
    CImageCache* GetImageCache() const { return m_pImageCache; }

private:
    CList<IPalmoItemClient*, IPalmoItemClient*> m_children;
    CImageCache* m_pImageCache;
};
