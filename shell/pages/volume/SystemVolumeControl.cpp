/*
 * Runs the mute fades on top of a volume device that Init or UseDevice puts in place. Callers
 * start a fade through ToggleMute or SetVolume, and timer messages to the class's own window then
 * move the level one step at a time until EndFade. m_nFadeTimer doubles as the flag for a running
 * fade, and m_nFadeTarget holds the level it ends on in both directions. The same window receives
 * change notices from the library or mixer and forwards them to the owner.
 */
#include "volume/SystemVolumeControl.h"

#include <algorithm>

namespace {

bool IsNtSixOrLater() {
    OSVERSIONINFOW info = {sizeof(info)};
    return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5;
}

}  // namespace

// The chosen playback volume and mute controls of the mixer.
class CSystemVolumeControl::CMixerDevice : public IVolumeDevice {
public:
    // Keeps pointers to the control ids, not copies: InitMixer creates the device first and picks
    // the ids afterwards. It owns none of the three, so they must outlive it.
    CMixerDevice(CSimpleMixer* mixer, DWORD* volumeControl, DWORD* muteControl)
        : m_pMixer(mixer), m_pVolume(volumeControl), m_pMute(muteControl) {}
    int GetVolume() override { return m_pMixer->GetLevel(*m_pVolume); }
    void SetVolume(int level) override { m_pMixer->SetLevel(*m_pVolume, level); }
    int GetMute() override { return m_pMixer->GetSwitch(*m_pMute); }
    void SetMute(int mute) override { m_pMixer->SetSwitch(*m_pMute, mute); }

private:
    CSimpleMixer* m_pMixer;
    DWORD* m_pVolume;
    DWORD* m_pMute;
};

CSystemVolumeControl::CSystemVolumeControl(const GUID& context, HWND owner)
    : m_bEndpointPath(IsNtSixOrLater()), m_context(context), m_hOwner(owner) {
    CreateMessageOnly(L"CSystemVolumeControl");
}

CSystemVolumeControl::~CSystemVolumeControl() {
    // The timer, the device and the mixer all refer to the window, so they are released before it
    // is destroyed.
    StopFade();
    m_pDevice.reset();
    m_mixer.Close();
    DestroyWindow();
}

void CSystemVolumeControl::Init() {
    if (m_bEndpointPath) {
        InitEndpoint();
    } else {
        InitMixer();
    }
}

void CSystemVolumeControl::UseDevice(std::unique_ptr<IVolumeDevice> device) {
    // A running fade is dropped without its last step, so the old device stays at the level
    // reached.
    StopFade();
    m_pEndpoint = nullptr;
    m_pDevice = std::move(device);
}

void CSystemVolumeControl::InitEndpoint() {
    auto endpoint = std::make_unique<CEndpointVolume>();
    if (endpoint->Open(m_hWnd, m_context)) endpoint->SetCurrentIndex(endpoint->ChooseEndpoint(m_strDeviceName));
    // Taken before the move, which transfers ownership but leaves the object where it is. It is
    // set even when Open failed.
    m_pEndpoint = endpoint.get();
    // Closed, it reads level 0 and muted and sets nothing.
    m_pDevice = std::move(endpoint);
}

void CSystemVolumeControl::InitMixer() {
    m_dwVolumeControl = 1;
    m_dwMuteControl = 2;
    m_pDevice = std::make_unique<CMixerDevice>(&m_mixer, &m_dwVolumeControl, &m_dwMuteControl);
    const std::vector<CString> names = CSimpleMixer::ListMixerNames();
    if (names.empty()) return;
    // The cast turns a negative index into a huge one, so it falls back to 0 like any index past
    // the end. A matching device name overrides the result.
    size_t index = static_cast<size_t>(m_nMixerIndex) < names.size() ? static_cast<size_t>(m_nMixerIndex) : 0;
    for (size_t i = 0; i < names.size() && !m_strDeviceName.IsEmpty(); ++i)
        if (names[i].CompareNoCase(m_strDeviceName) == 0) index = i;
    if (!m_mixer.Open(names[index], m_hWnd)) return;

    std::vector<const CSimpleMixer::Control*> volumes;
    for (const CSimpleMixer::Control& c : m_mixer.GetControls())
        if (c.kind == CSimpleMixer::kVolume && c.destination == CSimpleMixer::kPlayback) volumes.push_back(&c);
    if (volumes.empty()) return;
    const size_t chosen = static_cast<size_t>(m_nControlIndex) < volumes.size() ? static_cast<size_t>(m_nControlIndex) : 0;
    m_dwVolumeControl = volumes[chosen]->controlId;
    // Looks for the mute on the same line as the chosen volume, so that both act on the same
    // sound.
    for (const CSimpleMixer::Control& c : m_mixer.GetControls())
        if (c.kind == CSimpleMixer::kMute && c.destination == CSimpleMixer::kPlayback &&
            c.lineId == volumes[chosen]->lineId)
            m_dwMuteControl = c.controlId;
}

int CSystemVolumeControl::GetVolume() { return m_pDevice ? m_pDevice->GetVolume() : 0; }
int CSystemVolumeControl::GetMute() { return m_pDevice ? m_pDevice->GetMute() : 0; }

void CSystemVolumeControl::SetMute(int mute) {
    if (m_pDevice) m_pDevice->SetMute(mute);
}

void CSystemVolumeControl::SetVolume(int level) {
    if (!m_pDevice) return;
    level = std::clamp(level, 0, 100);
    // The running fade keeps the target it started with; only its direction can change here.
    if (IsFading()) {
        m_bFadeDown = false;
        return;
    }
    m_nFadeTarget = level;
    if (m_pDevice->GetMute()) {
        // Fades in to the new level.
        m_pDevice->SetVolume(0);
        m_pDevice->SetMute(0);
        StartFade(false, level);
    } else {
        m_pDevice->SetVolume(level);
    }
}

void CSystemVolumeControl::ToggleMute() {
    if (!m_pDevice) return;
    if (IsFading()) {
        // Timer and target stay as they are: a fade out from 50, reversed at 40, climbs back to
        // 50.
        m_bFadeDown = !m_bFadeDown;
        return;
    }
    const bool muted = m_pDevice->GetMute() != 0;
    // Read before the level is zeroed below, or the fade in would have nothing to return to.
    const int target = m_pDevice->GetVolume();
    if (muted) {
        // Zero before unmuting, otherwise the old level would sound for a moment.
        m_pDevice->SetVolume(0);
        m_pDevice->SetMute(0);
    }
    StartFade(!muted, target);
}

void CSystemVolumeControl::StartFade(bool down, int target) {
    m_bFadeDown = down;
    m_nFadeTarget = target;
    // Without a window ::SetTimer would make a thread timer that never reaches us.
    m_nFadeTimer = m_hWnd ? SetTimer(kFadeTimerId, kFadeTickMs) : 0;
    if (m_nFadeTimer) return;
    // No timer to be had: the fade runs through at once rather than never ending.
    // A device that does not take the levels stepped to ends it after a whole range.
    m_nFadeTimer = kFadeTimerId;
    // At most 22 steps (0 to 21), while a fade from 100 down to 0 needs 20.
    for (int step = 0; IsFading() && step <= 100 / kFadeStep + 1; ++step) FadeStep();
    if (IsFading()) EndFade();
}

void CSystemVolumeControl::StopFade() {
    if (m_nFadeTimer && m_hWnd) KillTimer(kFadeTimerId);
    m_nFadeTimer = 0;
}

void CSystemVolumeControl::EndFade() {
    StopFade();
    // A fade down ends muted, the level back where it was for the next unmute.
    if (m_bFadeDown) m_pDevice->SetMute(1);
    // Must follow the muting: restored earlier, the full level would be heard at the end of the
    // fade out.
    m_pDevice->SetVolume(m_nFadeTarget);
}

void CSystemVolumeControl::FadeStep() {
    // KillTimer does not remove a WM_TIMER already posted, so a late one can arrive after the fade
    // has ended.
    if (!IsFading() || !m_pDevice) return;
    int v = m_pDevice->GetVolume();
    if (m_bFadeDown) {
        v -= kFadeStep;
        if (v <= 0) {
            EndFade();
        } else {
            m_pDevice->SetVolume(v);
        }
    } else {
        v += kFadeStep;
        // Ends on the exact target: with 37 as target, 35 steps to 40 and EndFade sets 37.
        if (v >= m_nFadeTarget) {
            EndFade();
        } else {
            m_pDevice->SetVolume(v);
        }
    }
    Notify(kVolumeFadeStep, v);
}

void CSystemVolumeControl::Notify(WPARAM code, LPARAM value) {
    if (m_hOwner) ::SendMessageW(m_hOwner, WM_INT_VOLUME_NOTIFY, code, value);
}

LRESULT CSystemVolumeControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kFadeTimerId) {
        FadeStep();
        return 0;
    }
    if (message == kQrvaNotifyMessage && m_pEndpoint && static_cast<int>(wParam) == m_pEndpoint->GetCurrentIndex()) {
        Notify(kVolumeChangedOutside, 0);
    } else if (message == MM_MIXM_CONTROL_CHANGE && m_mixer.IsOpen() &&
               reinterpret_cast<HMIXER>(wParam) == m_mixer.GetHandle()) {
        // Refresh compares with the cache, which SetLevel and SetSwitch fill before writing, so a
        // notice that reports the value just written is not passed on. An id that is not in the
        // list gives null and is ignored.
        if (m_mixer.Refresh(m_mixer.FindControl(static_cast<DWORD>(lParam)))) Notify(kVolumeChangedOutside, 0);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
