#include "calibration/CalibrationFlow.h"

#include <algorithm>

void CCalibrationFlow::Start(ICalibrationHost* owner) {
    // Anything left of an earlier opening goes first.
    StopAllTimers();
    m_owner = owner;
    m_model = owner ? owner->GetCalibration() : nullptr;
    m_targets.clear();
    m_bSampling = false;
    m_bTouchHeld = false;
    m_bClosing = false;
    m_nCurrentTarget = -1;
    m_nNumber = 0;
    if (!owner) return;
    owner->SetCalibrationMode();
    if (!m_model) return;
    // The targets are screen points; an upside-down screen does not move them. The
    // dialog hands over raw points already turned for the flip, and the model solves
    // the flipped set from them and the normal one from their mirror.
    m_model->m_bCalibratingFlipped = owner->IsScreenFlipped() ? TRUE : FALSE;
    const int count = std::min({m_model->m_nTargetCount, kMaxTargets, static_cast<int>(m_model->m_targets.size())});
    m_targets.assign(m_model->m_targets.begin(), m_model->m_targets.begin() + std::max(count, 0));
    m_model->Begin();
    m_bSampling = true;
    m_nCurrentTarget = m_model->m_nCurrentPoint;
    Report(CalibrationEvent::kTargetShown, m_nCurrentTarget);
}

void CCalibrationFlow::Restart() {
    m_model->Begin();
    m_bSampling = true;
    m_bTouchHeld = false;
    m_nCurrentTarget = m_model->m_nCurrentPoint;
    SetNumber(0);
    Redraw();
    Report(CalibrationEvent::kRestarted, m_nCurrentTarget);
}

void CCalibrationFlow::OnTouch(int x, int y, int phase) {
    if (m_bClosing || !m_model) return;
    if (!m_bSampling) {
        m_view->PassToWheel(x, y, phase == 2);
        return;
    }
    if (phase == 2) {
        m_bTouchHeld = false;
    } else if (!m_bTouchHeld) {
        m_bTouchHeld = true;
        Redraw();
    }
    StopTimer(kCalTimerRoundGap);
    const int before = m_model->m_nStepResult;
    const int result = m_model->AddSample(x, y);
    // Told once, as the target's samples are complete: the page shows the next target
    // from here on, and a finger still down adds nothing.
    if (before == CTouchCalibration::stepCollecting &&
        (result == CTouchCalibration::stepTargetDone || result == CTouchCalibration::stepAllDone))
        Report(CalibrationEvent::kTargetSampled, m_model->m_nCurrentPoint);
    switch (result) {
    case CTouchCalibration::stepCollecting:
        StartTimer(kCalTimerRoundGap, kRoundGapMs);
        SetNumber(m_model->GetProgress());
        break;
    case CTouchCalibration::stepTargetDone:
        m_nCurrentTarget = -1;
        StartTimer(kCalTimerNextTarget, kStepMs);
        SetNumber(100);
        break;
    case CTouchCalibration::stepAllDone:
        m_nCurrentTarget = -1;
        StartTimer(kCalTimerFinish, kStepMs);
        break;
    case CTouchCalibration::stepUnstable:
        StartTimer(kCalTimerRestart, kStepMs);
        SetNumber(0);
        break;
    case CTouchCalibration::stepRestart:
        Restart();
        return;
    default: break;
    }
    Redraw();
}

void CCalibrationFlow::OnTimer(int id) {
    // A tick that was already queued when its timer stopped means nothing.
    if (!IsTimerRunning(id)) return;
    m_running.erase(std::remove(m_running.begin(), m_running.end(), id), m_running.end());
    switch (id) {
    case kCalTimerRoundGap:
        // No sample for a while in the middle of a round: the round is not trusted.
        if (!m_model) return;
        m_model->m_nStepResult = CTouchCalibration::stepUnstable;
        StartTimer(kCalTimerRestart, kRestartAfterGapMs);
        break;
    case kCalTimerNextTarget:
        if (!m_model || !m_model->NextPoint()) return;
        m_bTouchHeld = false;
        m_nCurrentTarget = m_model->m_nCurrentPoint;
        SetNumber(0);
        Redraw();
        Report(CalibrationEvent::kTargetShown, m_nCurrentTarget);
        break;
    case kCalTimerFinish: Finish(); break;
    case kCalTimerRestart:
        if (m_model) Restart();
        break;
    case kCalTimerClose: m_view->AskToClose(); break;
    default: break;
    }
}

void CCalibrationFlow::Finish() {
    if (!m_model) return;
    // Three samples nearly on one line (or one spot) give no transform the user could
    // live with: the model refuses the solve and keeps the stored sets, and the user
    // goes round the targets again.
    if (!m_model->Solve()) {
        Report(CalibrationEvent::kRefused, -1);
        Restart();
        return;
    }
    m_bSampling = false;
    if (m_owner) m_owner->ClearProfileFlagAndSave();
    Report(CalibrationEvent::kStored, -1);
    m_bClosing = true;
    StartTimer(kCalTimerClose, kCloseAfterStoreMs);
    Redraw();
}

void CCalibrationFlow::Leave() {
    if (m_bClosing) return;
    // Nothing that is still pending may store coefficients after this.
    StopAllTimers();
    m_bClosing = true;
    Report(CalibrationEvent::kLeft, -1);
    StartTimer(kCalTimerClose, kCloseAfterLeaveMs);
}

void CCalibrationFlow::Stop() {
    StopAllTimers();
    ICalibrationHost* owner = m_owner;
    m_owner = nullptr;
    m_model = nullptr;
    m_bSampling = false;
    m_bTouchHeld = false;
    m_bClosing = false;
    m_nCurrentTarget = -1;
    if (owner) owner->ClearProfileFlagAndSave();
}

bool CCalibrationFlow::IsTimerRunning(int id) const {
    return std::find(m_running.begin(), m_running.end(), id) != m_running.end();
}

void CCalibrationFlow::StartTimer(int id, UINT periodMs) {
    if (!IsTimerRunning(id)) m_running.push_back(id);
    m_view->StartTimer(id, periodMs);
}

void CCalibrationFlow::StopTimer(int id) {
    if (!IsTimerRunning(id)) return;
    m_running.erase(std::remove(m_running.begin(), m_running.end(), id), m_running.end());
    m_view->StopTimer(id);
}

void CCalibrationFlow::StopAllTimers() {
    // StopTimer takes the id out of m_running: the loop walks a copy.
    for (const int id : std::vector<int>(m_running)) StopTimer(id);
}

void CCalibrationFlow::SetNumber(int value) {
    m_nNumber = value;
    m_view->ShowNumber(value);
}

void CCalibrationFlow::Report(CalibrationEvent event, int target) {
    if (m_owner) m_owner->OnCalibrationEvent(event, target);
}

bool CCalibrationFlow::GetTargetMark(POINT* centre, int* image) const {
    if (!m_model || !m_bSampling) return false;
    const int result = m_model->m_nStepResult;
    int index = m_model->m_nCurrentPoint;
    int picture = kTargetOtherwise;
    if (result == CTouchCalibration::stepUnstable || result == CTouchCalibration::stepRestart) {
        // The procedure is about to start again: the first target waits.
        index = 0;
        picture = kTargetWaiting;
    } else if (result == CTouchCalibration::stepTargetDone && m_nCurrentTarget == -1) {
        // Between targets the next one is shown at once, lifted finger or not, so the
        // finished target never comes back as waiting.
        ++index;
        picture = kTargetWaiting;
    } else if (result == CTouchCalibration::stepAllDone && m_nCurrentTarget == -1) {
        return false;
    } else if (!m_bTouchHeld) {
        picture = kTargetWaiting;
    } else if (result == CTouchCalibration::stepCollecting) {
        picture = kTargetSampling;
    }
    if (index < 0 || index >= static_cast<int>(m_targets.size())) return false;
    if (centre) *centre = m_targets[index];
    if (image) *image = picture;
    return true;
}
