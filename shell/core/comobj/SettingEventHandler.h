// CSettingEventHandler: the event sink that setting bars, wheel pages and the
// text-input page call. It forwards each event to its one owner: the main dialog,
// or the remote-control page. It holds no reference on the owner, so the owner must
// release its handlers before it goes away.
#pragma once

#include "comobj/QvUnknown.h"
#include "comobj/SettingEvents.h"

// What the main dialog does with the events.
class ISettingDialogOwner {
public:
    // Bars 1002..1011: index = the chosen entry, secondaryIndex = the current choice
    // or row, outDescription = where the dialog may place the next level's
    // description (may be null), barOffset = bar id - 1002.
    virtual int OnSettingCenterClicked(int index, int secondaryIndex, void** outDescription, int barOffset) = 0;
    virtual void OnTextInput(int code, LPCWSTR text) = 0;

protected:
    ~ISettingDialogOwner() = default;
};

// What the remote-control page does with the events.
class ISettingLayerOwner {
public:
    // Value events 1201..1204 as indexes 0..3.
    virtual int OnValueChanged(int index, int value) = 0;
    // Bars 1004..1205; index = event id - 1004; the rest as the bar gave them.
    virtual void OnItemSelected(int eventId, int index, int choiceOrRow, int entryIndex, int* inOut,
                                void** outDescriptor) = 0;
    // Value query 1203.
    virtual void* OnQueryValue(int selector, int* outChanged) = 0;

protected:
    ~ISettingLayerOwner() = default;
};

class CSettingEventHandler : public CQvUnknown, public IValueSettingChangeEvent, public ITextInputEvent {
public:
    // Exactly one owner is given. The count starts at 0: the creator adds the first
    // reference through the interface it keeps.
    explicit CSettingEventHandler(ISettingDialogOwner* dialogOwner);
    explicit CSettingEventHandler(ISettingLayerOwner* layerOwner);

    // IUnknown of both interfaces: one count, the object's own. QueryInterface
    // answers IID_IUnknown with the IValueSettingChangeEvent face.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return NonDelegatingAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return NonDelegatingRelease(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // IValueSettingChangeEvent
    HRESULT STDMETHODCALLTYPE OnValueChanged(int eventId, int index, int value) override;
    HRESULT STDMETHODCALLTYPE OnItemSelected(int eventId, int choiceOrRow, int entryIndex, int* inOut,
                                             void** outDescriptor, void** outBlock) override;
    HRESULT STDMETHODCALLTYPE OnQueryValue(int eventId, int index, int tab, int value, int* outChanged,
                                           void** outDescriptor, void** outBlock) override;
    HRESULT STDMETHODCALLTYPE DrawEntryPicture(int, int, int, HDC, int, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetEntryText(int, int, int, LPWSTR) override { return S_OK; }
    int STDMETHODCALLTYPE GetEntryPath(int, int, int, LPWSTR) override { return 0; }

    // ITextInputEvent
    HRESULT STDMETHODCALLTYPE Unused1() override { return 0; }
    HRESULT STDMETHODCALLTYPE Unused2() override { return 0; }
    // E_FAIL without a dialog owner.
    HRESULT STDMETHODCALLTYPE OnTextInput(int code, LPCWSTR text, LPCWSTR secondText) override;

private:
    ISettingDialogOwner* m_pDialogOwner = nullptr;
    ISettingLayerOwner* m_pLayerOwner = nullptr;
};
