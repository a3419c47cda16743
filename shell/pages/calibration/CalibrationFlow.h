// CCalibrationFlow: what the calibration view does with raw touches and its timers,
// without a window. It shows the model's targets one after another, feeds every raw
// touch to the model as a sample, moves on when a target has its samples, starts the
// whole procedure again when a target goes wrong, and has the model solve and store
// the result once every target is done. The view gives it timers, the number on the
// page, redraws, the wheel and the request to close (ICalibrationViewActions).
//
// Timers (each one-shot: the view kills a timer when it fires):
//   50  300 ms after each kept sample: the finger left mid-round, restart
//   100 200 ms after a target is done: the next target
//   200 200 ms after the last target: solve, store, close
//   300 200 ms after a wrong target (50 ms after timer 50): restart
//   400 70 ms after storing, 500 ms after a leave request: close the view
#pragma once

#include <windows.h>

#include <vector>

#include "calibration/CalibrationHost.h"
#include "calibration/TouchCalibration.h"

enum CalibrationTimer {
    kCalTimerRoundGap = 50,
    kCalTimerNextTarget = 100,
    kCalTimerFinish = 200,
    kCalTimerRestart = 300,
    kCalTimerClose = 400,
};

// Pictures of a target (image cache ids).
enum CalibrationTargetImage {
    kTargetWaiting = 11101,     // waiting for a touch
    kTargetSampling = 11102,    // samples are being collected
    kTargetOtherwise = 11103,
};

class ICalibrationViewActions {
public:
    // (Re)starts a one-shot timer; StopTimer does nothing for a timer not running.
    virtual void StartTimer(int id, UINT periodMs) = 0;
    virtual void StopTimer(int id) = 0;
    // The progress number shown on the page (0..100).
    virtual void ShowNumber(int value) = 0;
    virtual void Redraw() = 0;
    // A touch for the wheel control, while the page does not sample.
    virtual void PassToWheel(int x, int y, BOOL lifted) = 0;
    // Asks the owner to close the view.
    virtual void AskToClose() = 0;

protected:
    ~ICalibrationViewActions() = default;
};

class CCalibrationFlow {
public:
    static constexpr int kMaxTargets = 10;
    // The period of each timer.
    static constexpr UINT kRoundGapMs = 300;
    static constexpr UINT kStepMs = 200;
    static constexpr UINT kRestartAfterGapMs = 50;
    static constexpr UINT kCloseAfterStoreMs = 70;
    static constexpr UINT kCloseAfterLeaveMs = 500;

    explicit CCalibrationFlow(ICalibrationViewActions* view) : m_view(view) {}
    CCalibrationFlow(const CCalibrationFlow&) = delete;
    CCalibrationFlow& operator=(const CCalibrationFlow&) = delete;

    // The view opened: takes the owner's model (none without an owner), sets the
    // calibration mode and starts at the first target.
    void Start(ICalibrationHost* owner);
    // A raw touch: x, y in the controller's range; phase 0 down, 1 move, 2 up.
    void OnTouch(int x, int y, int phase);
    // A timer of the view fired (the view has killed it).
    void OnTimer(int id);
    // The wheel asked to leave: close soon, store nothing.
    void Leave();
    // The view closes: no timer keeps running, nothing more is stored, the calibration
    // mode ends and the device profile is saved when it changed.
    void Stop();

    bool HasModel() const { return m_model != nullptr; }
    bool IsSampling() const { return m_bSampling; }
    bool IsClosing() const { return m_bClosing; }
    bool IsTouchHeld() const { return m_bTouchHeld; }
    int GetCurrentTarget() const { return m_nCurrentTarget; }
    int GetNumber() const { return m_nNumber; }
    bool IsTimerRunning(int id) const;
    const std::vector<POINT>& GetTargets() const { return m_targets; }
    // The target to draw and its picture; false when the page shows none.
    bool GetTargetMark(POINT* centre, int* image) const;

private:
    void Restart();
    void StartTimer(int id, UINT periodMs);
    void StopTimer(int id);
    void StopAllTimers();
    void SetNumber(int value);
    void Redraw() { m_view->Redraw(); }
    void Report(CalibrationEvent event, int target);
    void Finish();

    ICalibrationViewActions* m_view;
    ICalibrationHost* m_owner = nullptr;
    CTouchCalibration* m_model = nullptr;
    std::vector<POINT> m_targets;
    int m_nCurrentTarget = -1;  // -1 between a finished target and the next
    bool m_bSampling = false;
    bool m_bTouchHeld = false;
    bool m_bClosing = false;
    int m_nNumber = 0;
    std::vector<int> m_running;  // ids of the timers started and not yet fired or stopped
};
