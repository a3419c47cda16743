/*
 * Passes setting events on to the owner given at construction, either a dialog or a layer. Each
 * event method checks which owner is set and whether the id lies in that owner's range, then turns
 * the id into an index counted from the range's start. Value, selection and query events that
 * match nothing still return S_OK.
 */
#include "comobj/SettingEventHandler.h"

namespace {

// Event ids each owner answers.
constexpr int kDialogBarFirst = 1002, kDialogBarLast = 1011;
// This range overlaps the dialog's: id 1005 is index 3 for a dialog but 1 for a layer, so the
// owner pointer has to be tested along with the id.
constexpr int kLayerBarFirst = 1004, kLayerBarLast = 1205;
constexpr int kLayerValueFirst = 1201, kLayerValueLast = 1204;
constexpr int kLayerQueryValue = 1203;

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

CSettingEventHandler::CSettingEventHandler(ISettingDialogOwner* dialogOwner) : m_pDialogOwner(dialogOwner) {}

CSettingEventHandler::CSettingEventHandler(ISettingLayerOwner* layerOwner) : m_pLayerOwner(layerOwner) {}

// IID_IUnknown gets the same face as IValueSettingChangeEvent, so the base class, which would hand
// out its own face, is not reached for it.
HRESULT STDMETHODCALLTYPE CSettingEventHandler::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IValueSettingChangeEvent))
        return GetInterface(static_cast<IValueSettingChangeEvent*>(this), out);
    if (IsEqualIID(iid, IID_ITextInputEvent)) return GetInterface(static_cast<ITextInputEvent*>(this), out);
    return CQvUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE CSettingEventHandler::QueryInterface(REFIID iid, void** out) {
    return NonDelegatingQueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE CSettingEventHandler::OnValueChanged(int eventId, int, int value) {
    // Ids 1201 to 1204 become indexes 0 to 3.
    if (m_pLayerOwner && InRange(eventId, kLayerValueFirst, kLayerValueLast))
        m_pLayerOwner->OnValueChanged(eventId - kLayerValueFirst, value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSettingEventHandler::OnItemSelected(int eventId, int choiceOrRow, int entryIndex,
                                                               int* inOut, void** outDescriptor, void**) {
    if (m_pDialogOwner && InRange(eventId, kDialogBarFirst, kDialogBarLast))
        m_pDialogOwner->OnSettingCenterClicked(entryIndex, choiceOrRow, outDescriptor, eventId - kDialogBarFirst);
    if (m_pLayerOwner && InRange(eventId, kLayerBarFirst, kLayerBarLast))
        m_pLayerOwner->OnItemSelected(eventId, eventId - kLayerBarFirst, choiceOrRow, entryIndex, inOut,
                                      outDescriptor);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSettingEventHandler::OnQueryValue(int eventId, int, int tab, int, int* outChanged,
                                                             void**, void**) {
    if (m_pLayerOwner && eventId == kLayerQueryValue) m_pLayerOwner->OnQueryValue(tab, outChanged);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSettingEventHandler::OnTextInput(int code, LPCWSTR text, LPCWSTR) {
    // Unlike the other events, text input without a dialog owner reports failure.
    if (!m_pDialogOwner) return E_FAIL;
    m_pDialogOwner->OnTextInput(code, text);
    return S_OK;
}
