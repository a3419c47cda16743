// What the calibration page's tests share: the dialog's side (a model on in-memory
// profiles, the flip state, the calibration mode) and raw points that the model's
// built-in set maps onto given screen points.
#pragma once

#include <windows.h>

#include <cmath>
#include <memory>
#include <vector>

#include "calibration/CalibrationHost.h"
#include "calibration/TouchCalibration.h"

class FakeCalibrationOwner : public ICalibrationHost {
public:
    // model 102 is an 800 x 480 monitor; samplesPerTarget is what MeasureCount3 + 1 gives.
    explicit FakeCalibrationOwner(int model = 102, int samplesPerTarget = 41) {
        common.WriteInt(L"Calibration", L"MeasureCount3", samplesPerTarget - 1);
        calibration = std::make_unique<CTouchCalibration>(&device, &common);
        calibration->SetScreenSize(800, 480);
        calibration->SetModel(model);
    }

    CTouchCalibration* GetCalibration() override { return hasModel ? calibration.get() : nullptr; }
    BOOL IsScreenFlipped() override { return flipped; }
    void SetCalibrationMode() override { mode = true; }
    void ClearProfileFlagAndSave() override {
        mode = false;
        ++saves;
    }
    void OnCalibrationEvent(CalibrationEvent event, int target) override { events.push_back({event, target}); }

    bool Stored() const { return device.GetInt(L"Calibration", L"Cal3PtDone", 0) != 0; }
    int Count(CalibrationEvent event) const {
        int n = 0;
        for (const auto& e : events) n += e.event == event;
        return n;
    }

    // The raw point the built-in set of model 102 maps onto the screen point.
    static POINT RawFor(POINT screen) {
        const CalibrationCoefficients& r = *CTouchCalibration::GetModelDefaults(102);
        const double x = screen.x - r.C, y = screen.y - r.F, det = r.A * r.E - r.B * r.D;
        return POINT{static_cast<LONG>(std::lround((r.E * x - r.B * y) / det)),
                     static_cast<LONG>(std::lround((r.A * y - r.D * x) / det))};
    }

    struct Event {
        CalibrationEvent event;
        int target;
    };
    CXmlProfile device;
    CXmlProfile common;
    std::unique_ptr<CTouchCalibration> calibration;
    bool hasModel = true;
    BOOL flipped = FALSE;
    bool mode = false;
    int saves = 0;
    std::vector<Event> events;
};
