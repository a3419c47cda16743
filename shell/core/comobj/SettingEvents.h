// The event interfaces through which bars, wheel pages and the text-input page tell
// their owner what the user did. Slot order matters: every caller of this program
// calls through these layouts.
#pragma once

#include <windows.h>
#include <unknwn.h>

// {7E2BE51D-2B08-4483-B609-CED27B9AD849}
extern const IID IID_IValueSettingChangeEvent;
// {5E28F38A-5983-49B7-BA13-F187777A8C41}
extern const IID IID_ITextInputEvent;

// Event id a bar gives OnItemSelected (with 0, 0) when the user dismissed it.
constexpr int kSettingEventDismissed = -65536;

class IValueSettingChangeEvent : public IUnknown {
public:
    // A wheel or slider of page eventId moved to value.
    virtual HRESULT STDMETHODCALLTYPE OnValueChanged(int eventId, int index, int value) = 0;
    // An entry of bar eventId was chosen: the current choice (or the row of a two-row
    // bar) and the entry's index. The sink may answer the next level through
    // outDescriptor and outBlock, allocated with GlobalAlloc; the bar frees them.
    virtual HRESULT STDMETHODCALLTYPE OnItemSelected(int eventId, int choiceOrRow, int entryIndex, int* inOut,
                                                     void** outDescriptor, void** outBlock) = 0;
    // A page asks for the value record of selector (tab); outChanged set to 1 when
    // the sink answered.
    virtual HRESULT STDMETHODCALLTYPE OnQueryValue(int eventId, int index, int tab, int value, int* outChanged,
                                                   void** outDescriptor, void** outBlock) = 0;
    // Owner-drawn entry pictures and texts; a sink that has none leaves the bar to
    // fall back on the item server's pictures.
    virtual HRESULT STDMETHODCALLTYPE DrawEntryPicture(int eventId, int index, int entry, HDC dc, int width,
                                                       int height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEntryText(int eventId, int index, int entry, LPWSTR text260) = 0;
    // 1 when a path was written into path260.
    virtual int STDMETHODCALLTYPE GetEntryPath(int eventId, int index, int entry, LPWSTR path260) = 0;
};

class ITextInputEvent : public IUnknown {
public:
    // Two slots no caller of this program uses; sinks answer 0.
    virtual HRESULT STDMETHODCALLTYPE Unused1() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused2() = 0;
    // code 100: the text-input program confirmed the text; 1: the page's plus button.
    virtual HRESULT STDMETHODCALLTYPE OnTextInput(int code, LPCWSTR text, LPCWSTR secondText) = 0;
};
