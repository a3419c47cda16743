// ICalibrationHost: what the calibration view needs of the program that owns the
// calibration model (the main dialog): the model itself, the screen's flip state and
// the calibration mode, in which every raw touch goes to the view instead of the
// program's own touch handling.
#pragma once

#include <windows.h>

#include "calibration/TouchCalibration.h"

// What the view reports while it runs, for the owner's trace.
enum class CalibrationEvent {
    kTargetShown,  // a target waits for its samples (the target's index given)
    kSamplingDrawn,  // the page has painted a target taking its samples (the target's index given)
    kTargetSampled,  // a target has all its samples; the finger may lift (the target's index given)
    kRestarted,    // the procedure starts again at the first target
    kRefused,      // the samples gave no usable transform: nothing stored, restarted
    kStored,       // new coefficients are in the device profile
    kLeft,         // the user left without calibrating
};

class ICalibrationHost {
public:
    // The model the view drives; null when the owner has none.
    virtual CTouchCalibration* GetCalibration() = 0;
    // 1 when the screen is upside down.
    virtual BOOL IsScreenFlipped() = 0;
    // From now on raw touches go to the open view.
    virtual void SetCalibrationMode() = 0;
    // Ends the calibration mode and saves the device profile when it changed.
    virtual void ClearProfileFlagAndSave() = 0;
    virtual void OnCalibrationEvent(CalibrationEvent event, int target) = 0;

protected:
    ~ICalibrationHost() = default;
};
