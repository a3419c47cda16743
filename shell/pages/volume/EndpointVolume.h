// The system's master playback volume through the audio-endpoint library
// "uQRVA.dll" that ships beside the main program (Windows Vista and later), bound
// at run time: without the library the endpoint path stays closed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dll/Cdll.h"
#include "volume/VolumeDevice.h"

// One playback endpoint as the library describes it.
#pragma pack(push, 4)
struct QRVA_ENDPOINT {
    int32_t index;  // -1 before the library filled it
    WCHAR id[256];
    WCHAR name[256];
    int32_t hasVolume;
    int32_t hasMute;
    int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(QRVA_ENDPOINT) == 1040, "endpoint record");

// The library tells the notify window of level and mute changes with this message,
// wParam the endpoint index.
constexpr UINT kQrvaNotifyMessage = 0xBCA3;

class CQrvaDll : public Cdll {
public:
    using InitFn = int(__cdecl*)(int previous, HWND window, UINT message, const GUID* context, int reserved);
    using HandleFn = int(__cdecl*)(int handle);
    using GetEndpointFn = int(__cdecl*)(int handle, int position, QRVA_ENDPOINT* record);
    using IndexFn = int(__cdecl*)(int handle, int index);
    using GetLevelFn = int(__cdecl*)(int handle, int index, int reserved);
    using SetFn = int(__cdecl*)(int handle, int index, int value);

    CQrvaDll();

    InitFn Init = nullptr;
    HandleFn EnumPlaybackEndpointDevice = nullptr;
    GetEndpointFn GetPlaybackEndpointDevice = nullptr;
    IndexFn GetSupportOfEndpoint = nullptr;
    HandleFn GetDefaultPlaybackEndpointIndex = nullptr;
    GetLevelFn GetMasterVolumeLevelEndpoint = nullptr;
    SetFn SetMasterVolumeLevelEndpoint = nullptr;
    IndexFn GetMuteEndpoint = nullptr;
    SetFn SetMuteEndpoint = nullptr;
    HandleFn Uninit = nullptr;
};

class CEndpointVolume : public IVolumeDevice {
public:
    CEndpointVolume();
    ~CEndpointVolume() override { Close(); }

    // Opens the library for the window; false when it is missing, refuses or has no
    // playback endpoint (closed again then).
    bool Open(HWND window, const GUID& context);
    void Close();
    bool IsOpen() const { return m_handle >= 0; }

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const QRVA_ENDPOINT* GetRecordAt(int position) const;
    // The record of an endpoint index, or null.
    const QRVA_ENDPOINT* Find(int endpointIndex);
    int GetDefaultIndex() const;
    // Position-independent choice: the first endpoint with volume or mute whose id
    // equals name (any case), else the default endpoint.
    int ChooseEndpoint(LPCWSTR name) const;

    void SetCurrentIndex(int index) { m_nCurrent = index; }
    int GetCurrentIndex() const { return m_nCurrent; }

    // IVolumeDevice, on the current endpoint. An unknown endpoint or one without
    // support reads level 0 and muted; sets then do nothing.
    int GetVolume() override;
    void SetVolume(int level) override;
    int GetMute() override;
    void SetMute(int mute) override;

private:
    std::unique_ptr<CQrvaDll> m_pDll;
    int m_handle = -1;
    std::vector<std::unique_ptr<QRVA_ENDPOINT>> m_records;
    int m_nCachedIndex = -1;
    const QRVA_ENDPOINT* m_pCached = nullptr;
    int m_nCurrent = -1;
};
