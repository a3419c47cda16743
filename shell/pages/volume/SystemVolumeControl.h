// CSystemVolumeControl: the system's master playback volume and mute for the
// remote-control page. It reads and sets the level (0..100) and the mute state,
// fades the sound out and in when mute is toggled, and tells its owner window when
// the level or mute changes from outside. On Windows Vista and later it works
// through the audio-endpoint library, before that through the winmm mixer.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/String.h"
#include "classlib/Window.h"
#include "volume/EndpointVolume.h"
#include "volume/SimpleMixer.h"
#include "volume/VolumeDevice.h"

// Sent to the owner: wParam 100 (lParam 0) when the level or mute changed from
// outside; 101 with the stepped level on each fade step.
constexpr UINT WM_INT_VOLUME_NOTIFY = WM_APP + 1033;
enum : WPARAM { kVolumeChangedOutside = 100, kVolumeFadeStep = 101 };

class CSystemVolumeControl : public CWnd {
public:
    static constexpr UINT_PTR kFadeTimerId = 4000;
    static constexpr UINT kFadeTickMs = 50;
    static constexpr int kFadeStep = 5;

    CSystemVolumeControl(const GUID& context, HWND owner);
    ~CSystemVolumeControl() override;

    // Opens the volume device: the endpoint library on Windows NT 6 and later, else
    // the first mixer's first playback volume control.
    void Init();
    // Uses this device instead (the program's tests drive the fading through it).
    void UseDevice(std::unique_ptr<IVolumeDevice> device);

    int GetVolume();
    // With a fade running: a fade-out turns into a fade-in and the level is not
    // applied. Muted: fades in to the level. Else sets it at once.
    void SetVolume(int level);
    int GetMute();
    void SetMute(int mute);
    // Fades out and mutes, or unmutes and fades in; during a fade, reverses it.
    void ToggleMute();

    bool IsFading() const { return m_nFadeTimer != 0; }
    bool IsFadingDown() const { return m_bFadeDown; }
    bool UsesEndpoint() const { return m_bEndpointPath; }
    IVolumeDevice* Device() const { return m_pDevice.get(); }

    // Presets; the remote-control page clears them, so the default device is used.
    CString m_strDeviceName;
    int m_nMixerIndex = 0;
    int m_nControlIndex = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class CMixerDevice;

    void InitEndpoint();
    void InitMixer();
    void StartFade(bool down, int target);
    void StopFade();
    // The fade's last step: stopped, muted when fading down, at its target level.
    void EndFade();
    void FadeStep();
    void Notify(WPARAM code, LPARAM value);

    bool m_bEndpointPath;
    GUID m_context;
    HWND m_hOwner;
    CEndpointVolume* m_pEndpoint = nullptr;  // the device, when the endpoint path is open
    CSimpleMixer m_mixer;
    DWORD m_dwVolumeControl = 1;
    DWORD m_dwMuteControl = 2;
    std::unique_ptr<IVolumeDevice> m_pDevice;
    UINT_PTR m_nFadeTimer = 0;
    bool m_bFadeDown = false;
    int m_nFadeTarget = 0;
};
