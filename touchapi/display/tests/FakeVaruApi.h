// A display control library for tests: displays, rotations and answers that the
// test sets, every call recorded. The state outlives the api objects, since every
// pairing of the touch library makes a new binding with a new api.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "VaruApi.h"
#include "displayctl/PalmoraVaru.h"

struct FakeDisplay {
    int id = 0;
    std::wstring deviceString;  // the record's name
    std::wstring windowsName;   // the record's adapter text, e.g. \\.\DISPLAY2
    std::wstring hidPath;
    int rotation = 1;
    int turnOn = 1;
    int mode = 0;
    bool brightness = true;  // answers the brightness questions
    int brightnessValue = 40;
};

struct FakeVaruState {
    bool available = true;  // the library is there
    bool canInit = true;    // it has PMR_Init
    // When initialised, the library tells its window once per display that the list
    // changed, as the real one does for each display it connects.
    bool announceOnInit = true;
    std::vector<FakeDisplay> displays;

    // What the touch library did.
    std::vector<std::vector<DWORD>> inits;  // product ids of each Init
    HWND window = nullptr;                  // of the last Init
    UINT message = 0;
    int uninits = 0;
    int liveApis = 0;
    int recordsOut = 0;  // handed out by GetDeviceList, not yet given back
    std::vector<std::wstring> calls;  // e.g. L"SetRotation 7 3"

    FakeDisplay* Find(int id);
    // Posts the library's notification to the window of the last Init.
    void Notify(WPARAM code, LPARAM lParam = 0) const;
};

class CFakeVaruApi final : public IVaruApi {
public:
    explicit CFakeVaruApi(FakeVaruState& state);
    ~CFakeVaruApi() override;
    static std::unique_ptr<IVaruApi> Make(FakeVaruState& state) { return std::make_unique<CFakeVaruApi>(state); }

    bool IsAvailable() const override { return m_state.available; }
    bool CanInit() const override { return m_state.available && m_state.canInit; }
    void Init(HWND window, UINT message, const DWORD* productIds, int count) override;
    void Uninit() override;
    void GetDeviceList(CPtrList& list) override;
    void DeleteDeviceList(CPtrList& list) override;
    int GetRotation(int displayId) override;
    void SetRotation(int displayId, int rotation) override;
    int GetTurnOn(int displayId) override;
    void SetTurnOn(int displayId, BOOL on) override;
    int GetMode(int displayId) override;
    void SetMode(int displayId, int mode) override;
    void SetAsPrimary(int displayId) override;
    bool GetBrightnessRange(int displayId, int* minimum, int* maximum, int* step) override;
    bool GetBrightness(int displayId, int* value) override;
    bool SetBrightness(int displayId, int value) override;

private:
    void Record(const wchar_t* name, int id, int value);

    FakeVaruState& m_state;
};
