/*
 * Ties one adapter of the add-on interface to its monitor's HID items and turns polls,
 * notifications and direct calls into brightness, LED and rotation changes. The item pointers lead
 * into vectors owned by m_device, so they hold only as long as it does. Without a device they stay
 * null and the brightness and LED calls do nothing, while rotation still goes through the adapter.
 */
#include "Varu.h"

#include "VaruError.h"

namespace dl::addon {

Varu::Varu(int nivoId, const AddOnApi& api) : m_api(api), m_nivoId(nivoId) { m_api.dlGetVaruID(nivoId, &m_id); }

HIDVaru::HIDVaru(int nivoId, const AddOnApi& api, IDevNodeTree& tree, const CVaruLog& log)
    : Varu(nivoId, api), m_log(log) {
    try {
        m_device = std::make_unique<VaruHidDevice>(FindHidDevicePath(Identification(), api, tree), log);
    } catch (const std::exception& error) {
        // m_device stays null here, which is how the other methods recognise a display without HID
        // controls.
        m_log.Line(error.what());
    }
}

void HIDVaru::Poll() {
    if (m_device && m_device->TakeInputReport())
        OnInputReport();
    else
        OnIdle();
}

PMR_Varu::PMR_Varu(int nivoId, const AddOnApi& api, IDevNodeTree& tree, const CVaruLog& log)
    : HIDVaru(nivoId, api, tree, log) {
    if (!m_device) return;
    m_brightness = m_device->FirstFeatureValue();
    m_led = m_device->FirstOutputValue();
    m_buttons = m_device->FirstInputButton();
}

bool PMR_Varu::GetBrightnessRange(int& min, int& max, int& step) const {
    if (!m_brightness) return false;
    const BrightnessScale scale = Scale();
    min = scale.Min();
    max = scale.Max();
    step = scale.Step();
    return true;
}

bool PMR_Varu::GetBrightness(int& value) const {
    if (!m_brightness) return false;
    value = CurrentBrightness();
    return true;
}

bool PMR_Varu::SetBrightness(int value) {
    if (!m_brightness || !Scale().Accepts(value)) return false;
    // A value that is already set counts as success without a write to the monitor.
    if (value != CurrentBrightness()) WriteBrightness(value);
    return true;
}

void PMR_Varu::AdjustBrightness(int delta) {
    if (!m_brightness) return;
    const int value = Scale().Adjusted(CurrentBrightness(), delta);
    if (value != CurrentBrightness()) WriteBrightness(value);
}

void PMR_Varu::WriteBrightness(int value) {
    // Only the item's first usage changes; others go out as last read. The reread then replaces
    // the cached value with the device's own, so the next step starts from there; if it fails, the
    // written value stays cached.
    m_brightness->current.front() = static_cast<ULONG>(value);
    m_device->WriteFeature(*m_brightness);
    m_device->RereadFeature();
}

void PMR_Varu::SetRotation(int rotation) {
    // 0 means no request. It is also the initial m_pendingRotation, so a change that ends before
    // any request sets nothing.
    if (rotation == 0) return;
    int current = 0;
    m_api.dlGetRotation(NivoId(), kNivoCallTag, &current);
    if (current != 0 && current != rotation) {
        m_api.dlSetRotation(NivoId(), kNivoCallTag, rotation);
        m_rotating = true;
    }
    // Remembered even when nothing was sent, so that the end of a later change can apply it.
    m_pendingRotation = rotation;
}

void PMR_Varu::SetLed(int value) {
    if (!m_led) return;
    std::fill(m_led->current.begin(), m_led->current.end(), static_cast<ULONG>(value));
    m_device->WriteOutput(*m_led);
}

void PMR_Varu::UpdateLedFromState() {
    int activity = 0;
    int state = 0;
    m_api.dlGetActivityType(NivoId(), kNivoCallTag, &activity);
    m_api.dlGetExecutionState(NivoId(), kNivoCallTag, &state);
    SetLed(LedValueForState(state, activity));
}

void PMR_Varu::OnStateChange(int type, uint32_t flags) {
    if (type == kNotifyVaruStateChanged) {
        if (flags & kFlagChangeInProgress) SetLed(kLedWhileChanging);
        if (flags & kFlagChangeDone) UpdateLedFromState();
    }
    if (flags & kFlagChangeInProgress) {
        // With both flags set this branch wins, and the pending rotation waits for a later
        // notification.
        m_rotating = true;
    } else if ((flags & kFlagChangeDone) && m_rotating) {
        // The change has ended: the last requested rotation wins over the adapter's.
        m_rotating = false;
        // The flag is cleared before this call because SetRotation sets it again when the adapter
        // still differs; the next finished change then checks once more.
        SetRotation(m_pendingRotation);
    }
}

// Runs on each poll, with or without a report, so a held button moves the brightness one level per
// poll rather than once per press.
void PMR_Varu::EvaluateButtons() {
    // The brightness buttons are a range of at least two usages: down, then up.
    if (!m_buttons || m_buttons->current.size() < 2) return;
    const ButtonStep step = EvaluateBrightnessButtons(m_buttons->current[0], m_buttons->current[1], m_buttonAdjusting);
    if (step.ledToAdjusting) SetLed(kLedWhileAdjusting);
    if (step.brightnessDelta != 0) AdjustBrightness(step.brightnessDelta);
    if (step.ledFromState) UpdateLedFromState();
}

}  // namespace dl::addon
