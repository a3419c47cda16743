/*
 * Runs menu entries on two levels. Activating a level 0 entry sends its item id to the server as a
 * launch command; for the two power ids, PopulateChildren also builds level 1 choices from fixed
 * tables. Each choice carries its parent's item id and its row number as index, and OnActivate
 * uses these two values to find the row again and carry out its action.
 */
#include "items/BarUiItem.h"

#include "itemserver/ItemCommands.h"
#include "items/SystemPower.h"

namespace {

PalmoItemInit BaseInit(const BarUiInit& init) {
    PalmoItemInit item;
    item.parent = init.parent;
    item.server = init.server;
    item.imageId = init.imageId;
    item.index = init.index;
    item.parentContainer = init.parentContainer;
    return item;
}

struct PowerChoice {
    int imageId;
    int captionId;
    int action;  // a ShutdownKind, or -1 for the remote-control power command
};
// Row order matters: a choice stores its row as its index, and OnActivate looks it up here by that
// number.
constexpr PowerChoice kMainMenuPower[] = {
    {22603, 11, kShutdownSleep},
    {22604, 12, kShutdownHibernate},
    {22605, 13, kShutdownPowerOff},
    {22606, 14, kShutdownRestart},
};
// The extra first row shifts the rest by one: sleep is row 0 in the main menu table but row 1
// here.
constexpr PowerChoice kRemotePower[] = {
    {22601, 28, -1},
    {22603, 11, kShutdownSleep},
    {22604, 12, kShutdownHibernate},
    {22605, 13, kShutdownPowerOff},
    {22606, 14, kShutdownRestart},
};

template <size_t N>
const PowerChoice* ChoiceAt(const PowerChoice (&table)[N], int index) {
    // An index outside the table, such as the default -1 of BarUiInit, gives null instead of a
    // row.
    return index >= 0 && index < static_cast<int>(N) ? &table[index] : nullptr;
}

// Zero means the id has no language text of its own, and GetCaption then keeps the caption given
// at construction.
int LevelZeroCaptionId(int itemId) {
    switch (itemId) {
    case kItemTextInput: return 5;
    case kItemCursorToTv: return 6;
    case kItemRemoteControl: return 7;
    case kItemPower: return 9;
    default: return 0;
    }
}

}  // namespace

CPalmoItemBarUi::CPalmoItemBarUi(const BarUiInit& init)
    : CPalmoItemContainBase(BaseInit(init)), m_nLevel(init.level), m_nItemId(init.itemId), m_strCaption(init.caption) {}

HRESULT STDMETHODCALLTYPE CPalmoItemBarUi::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IPalmoItemEdit)) return GetInterface(static_cast<IPalmoItemEdit*>(this), out);
    return CPalmoItemContainBase::NonDelegatingQueryInterface(iid, out);
}

CString CPalmoItemBarUi::LanguageString(int id) const {
    LPCWSTR text = m_pServer ? m_pServer->GetLanguageString(id) : nullptr;
    return text ? CString(text) : CString();
}

LPCWSTR STDMETHODCALLTYPE CPalmoItemBarUi::GetCaption() {
    // Level 1 captions are not looked up again here; they change language only when the parent
    // rebuilds its children.
    const int textId = m_nLevel == 0 ? LevelZeroCaptionId(m_nItemId) : 0;
    // Follows a language change at once.
    if (textId && m_pServer) m_strCaption = LanguageString(textId);
    return m_strCaption;
}

int STDMETHODCALLTYPE CPalmoItemBarUi::PopulateChildren(int) {
    // Children are rebuilt on every call, so repeated calls add no duplicates, but edits made
    // through IPalmoItemEdit are lost.
    ClearChildren();
    if (m_nLevel == 0 && (m_nItemId == kItemPower || m_nItemId == kItemRemotePower)) BuildPowerChoices();
    return GetChildCount();
}

void CPalmoItemBarUi::BuildPowerChoices() {
    const bool remote = m_nItemId == kItemRemotePower;
    const int count = remote ? static_cast<int>(std::size(kRemotePower)) : static_cast<int>(std::size(kMainMenuPower));
    for (int i = 0; i < count; ++i) {
        const PowerChoice& choice = remote ? kRemotePower[i] : kMainMenuPower[i];
        // This local string must live until the constructor below has copied the text, because
        // init.caption only points into it.
        const CString caption = LanguageString(choice.captionId);
        BarUiInit init;
        init.server = m_pServer;
        init.imageId = choice.imageId;
        init.index = i;
        init.caption = caption;
        init.level = 1;
        init.itemId = m_nItemId;
        init.parent = this;
        AddChild(new CPalmoItemBarUi(init));
    }
}

// Level 0 only sends its id; level 1 acts. For kItemRemotePower, index 0 has action -1 and sends
// WM_INT_RC_POWER, while index 1 calls Shutdown with kShutdownSleep. An index without a row does
// nothing more but still returns true.
bool STDMETHODCALLTYPE CPalmoItemBarUi::OnActivate(IUnknown**, int*) {
    if (!m_pServer) return false;
    if (m_nLevel == 0) {
        m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_LAUNCH_MENU, static_cast<WPARAM>(m_nItemId),
                               0, true);
        return true;
    }
    if (m_nLevel != 1) return false;
    const PowerChoice* choice = nullptr;
    if (m_nItemId == kItemPower) {
        // Back to the floating main-menu bar first: this sub-bar closes.
        m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_LAUNCH_MENU, kMenuFloatBar, 0, false);
        choice = ChoiceAt(kMainMenuPower, m_nIndex);
    } else if (m_nItemId == kItemRemotePower) {
        choice = ChoiceAt(kRemotePower, m_nIndex);
    } else {
        return false;
    }
    // Tested before the cast below, since -1 is a marker and not a ShutdownKind.
    if (choice && choice->action < 0) {
        m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_RC_POWER, 0, 0, false);
    } else if (choice) {
        GetSystemPower()->Shutdown(static_cast<ShutdownKind>(choice->action));
    }
    return true;
}

HRESULT STDMETHODCALLTYPE CPalmoItemBarUi::SetChildAt(POSITION pos, IPalmoItemClient* child) {
    // A null position names no child, so it is refused before ReplaceChild is reached.
    if (!pos) return E_FAIL;
    ReplaceChild(pos, child);
    return S_OK;
}
