// Fakes the item pages' tests share: an item server that records commands and
// drawing requests, a control that records item notifications, and an event
// handler that answers entry texts, paths and pictures from tables.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "comobj/SettingEvents.h"
#include "itemserver/PalmoItemClient.h"
#include "itemserver/PalmoItemServer.h"

// Stands in for the item server, a control and an entry event handler, so tests can run item pages
// without the real ones. Recorded calls are appended to public vectors in call order, and answers
// come from public fields and tables the test fills beforehand. The fakes never clear their
// records and take no lock. Interface pointers are stored without adding a reference, so they are
// good for comparing, or for use while their owner lives.
struct RecordedCommand {
    IUnknown* sender;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool post;
};

class FakeItemServer : public CPalmoItemServerBase {
public:
    int STDMETHODCALLTYPE SendCommand(IUnknown* sender, UINT message, WPARAM wParam, LPARAM lParam,
                                      bool post) override {
        commands.push_back({sender, message, wParam, lParam, post});
        return commandResult;
    }
    bool STDMETHODCALLTYPE DrawImage(int imageId, HDC, int width, int height, int variant) override {
        // Recorded even when drawsImages makes the call report false, so a test can count
        // attempts; the HDC is dropped and nothing is painted.
        drawnImages.push_back({imageId, width, height, variant});
        return drawsImages;
    }
    LPCWSTR STDMETHODCALLTYPE GetLanguageString(int id) override {
        // Using find rather than operator[] keeps an unknown id from adding an entry. The pointer
        // returned leads into the table and holds until that string is changed or removed.
        auto it = strings.find(id);
        return it == strings.end() ? L"" : it->second.c_str();
    }
    double STDMETHODCALLTYPE GetUiScale(bool large) override { return large ? hdScale : scale; }

    struct DrawnImage {
        int imageId, width, height, variant;
    };
    std::vector<RecordedCommand> commands;
    std::vector<DrawnImage> drawnImages;
    std::map<int, std::wstring> strings;
    bool drawsImages = true;
    int commandResult = 1;
    double scale = 1.0, hdScale = 1.0;
};

// A control; its count is informational (the test owns it).
class FakeInfoHandler : public IPalmoItemInfoHandler {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant and nothing is deleted at Release, so the object can live on a
    // test's stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    void STDMETHODCALLTYPE OnItemInfo(IPalmoItemClient* item, BOOL hasImageFile, BOOL pictureInIconRect) override {
        infos.push_back({item, hasImageFile, pictureInIconRect});
    }
    struct Info {
        IPalmoItemClient* item;
        BOOL hasImageFile, pictureInIconRect;
    };
    std::vector<Info> infos;
};

// An event handler that counts its references and answers from tables by entry.
class FakeEntryHandler : public IValueSettingChangeEvent {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counting starts at 0 and reaching 0 deletes nothing, so a test can check the balance
    // afterwards: two AddRefs and one Release leave refs at 1.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE OnValueChanged(int eventId, int index, int value) override {
        valueChanges.push_back({eventId, index, value});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnItemSelected(int eventId, int choiceOrRow, int entryIndex, int*, void**,
                                             void**) override {
        selections.push_back({eventId, choiceOrRow, entryIndex});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnQueryValue(int, int, int, int, int*, void**, void**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DrawEntryPicture(int barId, int, int entry, HDC, int, int) override {
        drawnEntries.push_back({barId, entry});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEntryText(int, int, int entry, LPWSTR text260) override {
        // An entry without a text leaves the caller's buffer as it was and still returns S_OK,
        // whereas GetEntryPath reports a missing path by returning 0.
        auto it = texts.find(entry);
        if (it != texts.end()) wcsncpy(text260, it->second.c_str(), 259);
        return S_OK;
    }
    int STDMETHODCALLTYPE GetEntryPath(int, int, int entry, LPWSTR path260) override {
        auto it = paths.find(entry);
        if (it == paths.end()) return 0;
        wcsncpy(path260, it->second.c_str(), 259);
        return 1;
    }

    // Arguments in call order: event id, index and value in valueChanges; event id, choice or row,
    // and entry index in selections.
    struct Triple {
        int a, b, c;
    };
    int refs = 0;
    std::vector<Triple> valueChanges, selections;
    std::vector<std::pair<int, int>> drawnEntries;
    std::map<int, std::wstring> texts, paths;
};
