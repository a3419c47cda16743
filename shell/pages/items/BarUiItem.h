// CPalmoItemBarUi: the generic menu entry: a picture, a caption and an item id, at
// level 0 (an entry of a main bar, which asks the main dialog to open what its id
// names) or level 1 (a choice that acts by itself). The power entries are bar
// entries whose choices sleep, hibernate, power off or restart. Its IPalmoItemEdit
// face lets a layer edit its children.
#pragma once

#include <iterator>

#include "items/PalmoItemBase.h"

// Item ids with behaviour of their own.
enum : int {
    kItemTextInput = 1007,
    kItemCursorToTv = 1008,
    kItemRemoteControl = 1009,
    kItemPower = 1011,
    kItemRemotePower = 1205,
};
// The remote page turns this command into its power command.
constexpr UINT WM_INT_RC_POWER = WM_APP + 1036;

struct BarUiInit {
    IPalmoItemServer* server = nullptr;
    int imageId = -1;
    int index = -1;
    LPCWSTR caption = nullptr;
    int level = 0;
    int itemId = 0;
    IPalmoItemClient* parent = nullptr;
    IPalmoItemClient* parentContainer = nullptr;
};

inline BarUiInit MakeBarUiInit(IPalmoItemServer* server, int imageId, int index, LPCWSTR caption, int level, int itemId) {
    BarUiInit init;
    init.server = server;
    init.imageId = imageId;
    init.index = index;
    init.caption = caption;
    init.level = level;
    init.itemId = itemId;
    return init;
}

class CPalmoItemBarUi : public CPalmoItemContainBase, public IPalmoItemEdit {
public:
    explicit CPalmoItemBarUi(const BarUiInit& init);

    QV_DECLARE_IUNKNOWN
    // IPalmoItemEdit, then the item's own faces.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

    int STDMETHODCALLTYPE PopulateChildren(int rebuild) override;
    bool STDMETHODCALLTYPE IsRootEntry() override { return m_nLevel == 0; }
    LPCWSTR STDMETHODCALLTYPE GetCaption() override;
    bool STDMETHODCALLTYPE OnActivate(IUnknown** released, int* result) override;
    bool STDMETHODCALLTYPE AttachView(IPalmoItemInfoHandler*) override { return false; }
    void STDMETHODCALLTYPE DetachView() override {}
    bool STDMETHODCALLTYPE DrawItemImage(HDC, int, int) override { return false; }
    LPCWSTR STDMETHODCALLTYPE GetImagePath(BYTE*, int) override { return nullptr; }

    // IPalmoItemEdit
    HRESULT STDMETHODCALLTYPE RemoveChildAt(POSITION pos) override { return RemoveChild(pos); }
    POSITION STDMETHODCALLTYPE InsertChildBefore(POSITION pos, IPalmoItemClient* child) override {
        return CPalmoItemContainBase::InsertChildBefore(pos, child);
    }
    POSITION STDMETHODCALLTYPE InsertChildAfter(POSITION pos, IPalmoItemClient* child) override {
        return CPalmoItemContainBase::InsertChildAfter(pos, child);
    }
    HRESULT STDMETHODCALLTYPE SetChildAt(POSITION pos, IPalmoItemClient* child) override;

    int GetLevel() const { return m_nLevel; }
    int GetItemId() const { return m_nItemId; }

protected:
    // Language text id of the server, empty without a server.
    CString LanguageString(int id) const;

    int m_nLevel;
    int m_nItemId;
    CString m_strCaption;

private:
    void BuildPowerChoices();
};
