// The monitor's HID interface: its reports as lists of button and value items, a
// synchronous handle for report requests, and an overlapped input pipe.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "SystemHid.h"
#include "VaruLog.h"

namespace dl::addon {

// One button capability: a state bit per usage of its range (one without a range).
struct HidButtonItem {
    HIDP_BUTTON_CAPS caps;
    std::vector<bool> current;
    std::vector<bool> previous;
};

// One value capability: a value per usage of its range (one without a range).
struct HidValueItem {
    HIDP_VALUE_CAPS caps;
    std::vector<ULONG> current;
    std::vector<ULONG> previous;
};

class VaruHidDevice {
public:
    // Opens the interface and reads its initial state; raises VaruError on failure.
    VaruHidDevice(const std::string& path, const CVaruLog& log);
    ~VaruHidDevice();
    VaruHidDevice(const VaruHidDevice&) = delete;
    VaruHidDevice& operator=(const VaruHidDevice&) = delete;

    const std::string& Path() const { return m_path; }
    const HIDP_CAPS& Caps() const { return m_caps; }

    HidButtonItem* FirstInputButton() { return First(m_inputButtons); }
    HidValueItem* FirstOutputValue() { return First(m_outputValues); }
    HidValueItem* FirstFeatureValue() { return First(m_featureValues); }

    // Sends the item's current values in a report of its type; false when the
    // report could not be built or sent.
    bool WriteOutput(const HidValueItem& item) { return Write(HidP_Output, item); }
    bool WriteFeature(const HidValueItem& item) { return Write(HidP_Feature, item); }
    // Reads the feature report again into the feature items; false leaves them as they were.
    bool RereadFeature();
    // When an input report has arrived: updates the input items from it, starts the
    // next read and answers true.
    bool TakeInputReport();

private:
    struct InputPipe;

    template <typename Item>
    static Item* First(std::vector<Item>& items) { return items.empty() ? nullptr : &items.front(); }

    void Release();
    void BuildItems(HIDP_REPORT_TYPE type, std::vector<HidButtonItem>& buttons, std::vector<HidValueItem>& values,
                    USHORT buttonCount, USHORT valueCount);
    void ReadInitialState();
    bool ReadFeatureReport();
    void UpdateItems(HIDP_REPORT_TYPE type, std::vector<BYTE>& report);
    void UpdateButton(HIDP_REPORT_TYPE type, HidButtonItem& item, std::vector<BYTE>& report);
    void UpdateValue(HIDP_REPORT_TYPE type, HidValueItem& item, std::vector<BYTE>& report);
    bool Write(HIDP_REPORT_TYPE type, const HidValueItem& item);
    bool SendOutput(std::vector<BYTE>& report);
    void StartRead();
    // The report id a request of this type carries: that of its first item, 0 when none.
    UCHAR RequestReportId(HIDP_REPORT_TYPE type) const;
    ULONG ReportLength(HIDP_REPORT_TYPE type) const;

    const CVaruLog& m_log;
    std::string m_path;
    CSystemHid m_hid;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    PHIDP_PREPARSED_DATA m_preparsed = nullptr;
    HIDP_CAPS m_caps = {};
    InputPipe* m_pipe = nullptr;

    std::vector<HidButtonItem> m_inputButtons;
    std::vector<HidValueItem> m_inputValues;
    std::vector<HidButtonItem> m_outputButtons;
    std::vector<HidValueItem> m_outputValues;
    std::vector<HidButtonItem> m_featureButtons;
    std::vector<HidValueItem> m_featureValues;
};

}  // namespace dl::addon
