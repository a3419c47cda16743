// The per-display objects: a nivo (one display adapter of the add-on interface),
// the nivo with its monitor's HID interface, and the product's monitor with its
// brightness, front LED and rotation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AddOnApiBinding.h"
#include "DeviceWalk.h"
#include "MonitorControls.h"
#include "VaruHidDevice.h"
#include "VaruLog.h"

namespace dl::addon {

class Varu {
public:
    // Reads the nivo identification.
    Varu(int nivoId, const AddOnApi& api);
    virtual ~Varu() = default;
    Varu(const Varu&) = delete;
    Varu& operator=(const Varu&) = delete;

    virtual void Poll() = 0;
    // A state-change notification of the add-on interface for this nivo.
    virtual void OnStateChange(int type, uint32_t flags) = 0;

    int NivoId() const { return m_nivoId; }
    const DL_VARU_ID& Identification() const { return m_id; }
    std::string Name() const { return BoundedText(m_id.name, sizeof m_id.name); }

protected:
    const AddOnApi& m_api;

private:
    int m_nivoId;
    DL_VARU_ID m_id = {sizeof(DL_VARU_ID)};
};

class HIDVaru : public Varu {
public:
    // Finds and opens the monitor's HID interface. A monitor whose interface cannot
    // be found or opened stays a display without HID controls; the reason is logged.
    HIDVaru(int nivoId, const AddOnApi& api, IDevNodeTree& tree, const CVaruLog& log);

    // Takes an input report that has arrived (then OnInputReport), else OnIdle.
    void Poll() override;
    virtual void OnInputReport() = 0;
    virtual void OnIdle() = 0;

    // The opened HID interface's path; empty without one.
    std::string HidPath() const { return m_device ? m_device->Path() : std::string(); }

protected:
    const CVaruLog& m_log;
    std::unique_ptr<VaruHidDevice> m_device;
};

class PMR_Varu : public HIDVaru {
public:
    PMR_Varu(int nivoId, const AddOnApi& api, IDevNodeTree& tree, const CVaruLog& log);

    void OnStateChange(int type, uint32_t flags) override;
    void OnInputReport() override { EvaluateButtons(); }
    void OnIdle() override { EvaluateButtons(); }

    bool HasBrightness() const { return m_brightness != nullptr; }
    bool GetBrightnessRange(int& min, int& max, int& step) const;
    bool GetBrightness(int& value) const;
    bool SetBrightness(int value);
    void AdjustBrightness(int delta);

    void SetRotation(int rotation);
    void SetLed(int value);
    void UpdateLedFromState();

    bool IsRotating() const { return m_rotating; }
    int PendingRotation() const { return m_pendingRotation; }

private:
    BrightnessScale Scale() const {
        return BrightnessScale(m_brightness->caps.LogicalMin, m_brightness->caps.LogicalMax);
    }
    int CurrentBrightness() const { return static_cast<int>(m_brightness->current.front()); }
    void WriteBrightness(int value);
    void EvaluateButtons();

    HidValueItem* m_brightness = nullptr;  // the first feature value
    HidValueItem* m_led = nullptr;         // the first output value
    HidButtonItem* m_buttons = nullptr;    // the first input button
    bool m_buttonAdjusting = false;
    int m_pendingRotation = 0;
    bool m_rotating = false;
};

}  // namespace dl::addon
