/*
 * Turns raw touch points into screen pixels with six-coefficient affine sets, one for each screen
 * orientation, and computes new sets from touches on three targets. A procedure starts with Begin,
 * feeds AddSample until a target is done, moves on with NextPoint and ends with Solve, which
 * derives both sets and stores them. The step result ties these calls together: it decides whether
 * samples are still taken and whether Solve may run. SetModel loads stored sets from the device
 * profile and fills the gaps with the model's built-in row.
 */
#include "calibration/TouchCalibration.h"

#include <cmath>
#include <cwchar>

#include "classlib/Rounding.h"

namespace {

const wchar_t kSection[] = L"Calibration";
const wchar_t kFlipSection[] = L"CalibrationFlip";
const wchar_t kDoneKey[] = L"Cal3PtDone";
const wchar_t* const kCoefficientKeys[6] = {L"CalA", L"CalB", L"CalC", L"CalD", L"CalE", L"CalF"};
const wchar_t kMeasureCountKey[] = L"MeasureCount3";
const wchar_t kPermitVariationKey[] = L"MeasurePermitVariation";

// Each row holds A to F, with x = A*rx + B*ry + C and y = D*rx + E*ry + F. E is negative because
// raw y grows upwards. With the first row, raw (2048, 2048) gives about (394.07, 234.04), so pixel
// (394, 234).
const CalibrationCoefficients k800x480 = {0.203999, 0.001215, -26.206878, -0.000476, -0.131901, 505.143877};
const CalibrationCoefficients k480x272 = {0.125348, -0.000116, -23.92176, -0.003852, -0.075972, 292.618617};
const CalibrationCoefficients k1024x600 = {0.262891, 0.001515, -23.98434, -0.001535, -0.159583, 620.841891};

POINT Apply(const CalibrationCoefficients& set, double rx, double ry) {
    return POINT{RoundHalfUp(set.A * rx + set.B * ry + set.C), RoundHalfUp(set.D * rx + set.E * ry + set.F)};
}

// Relies on A to F lying in this order as adjacent doubles. The index also selects the key in
// kCoefficientKeys, so both orders must stay the same.
double* Coefficient(CalibrationCoefficients& set, int index) { return &set.A + index; }

bool IsFinite(const CalibrationCoefficients& set) {
    for (double value : {set.A, set.B, set.C, set.D, set.E, set.F})
        if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

const CalibrationCoefficients* CTouchCalibration::GetModelDefaults(int modelCode) {
    switch (modelCode) {
    case 100: case 102: case 105: case 110: return &k800x480;
    case 101: case 103: case 104: return &k480x272;
    case 106: case 107: case 108: case 109: case 111: case 112: return &k1024x600;
    default: return nullptr;
    }
}

// The stored coefficients are not read here; that happens in SetModel. The two measuring settings
// are written back after reading, so the common profile holds them even when the defaults were
// used.
CTouchCalibration::CTouchCalibration(CXmlProfile* deviceProfile, CXmlProfile* commonProfile)
    : m_normal(k480x272), m_flipped(k480x272), m_pDeviceProfile(deviceProfile), m_pCommonProfile(commonProfile) {
    MakeTargetPoints();
    if (m_pCommonProfile) {
        m_pCommonProfile->WriteInt(kSection, kMeasureCountKey, MeasureCount());
        m_pCommonProfile->Save();
        m_nPermitVariation = m_pCommonProfile->GetInt(kSection, kPermitVariationKey, kDefaultPermitVariation);
        m_pCommonProfile->WriteInt(kSection, kPermitVariationKey, m_nPermitVariation);
        m_pCommonProfile->Save();
    }
}

int CTouchCalibration::MeasureCount() const {
    return m_pCommonProfile ? m_pCommonProfile->GetInt(kSection, kMeasureCountKey, kDefaultMeasureCount)
                            : kDefaultMeasureCount;
}

void CTouchCalibration::SetScreenSize(int width, int height) {
    m_nScreenWidth = width;
    m_nScreenHeight = height;
    MakeTargetPoints();
    // The scales depend on the screen size too, so they are computed again from the unchanged raw
    // size.
    SetRawSize(m_nRawWidth, m_nRawHeight);
}

void CTouchCalibration::SetRawSize(int width, int height) {
    m_nRawWidth = width;
    m_nRawHeight = height;
    m_dScaleX = width ? static_cast<double>(m_nScreenWidth) / width : 1.0;
    m_dScaleY = height ? static_cast<double>(m_nScreenHeight) / height : 1.0;
}

void CTouchCalibration::MakeTargetPoints() {
    // 10 %, 50 % and 90 % of the screen, rounded half up in integers.
    const long long w = m_nScreenWidth, h = m_nScreenHeight;
    // The three points must not lie on one line, or SolveAffine has no solution. A 480x272 screen
    // gives (48, 27), (432, 136) and (240, 245). Solve pairs them with the sample groups by index.
    m_targets = {POINT{RoundHalfUpRatio(w, 10), RoundHalfUpRatio(h, 10)},
                 POINT{RoundHalfUpRatio(9 * w, 10), RoundHalfUpRatio(h, 2)},
                 POINT{RoundHalfUpRatio(w, 2), RoundHalfUpRatio(9 * h, 10)}};
    m_nTargetCount = static_cast<int>(m_targets.size());
}

// Fails when a set is not calibrated and the model code has no built-in row. A calibrated set is
// never replaced by the built-in one.
BOOL CTouchCalibration::SetModel(int modelCode, const RECT*) {
    m_nModelCode = modelCode;
    LoadCoefficients();
    const CalibrationCoefficients* defaults = GetModelDefaults(modelCode);
    if (!m_bNormalCalibrated) {
        if (!defaults) return FALSE;
        m_normal = *defaults;
    }
    if (m_bFlippedCalibrated) return TRUE;
    if (!defaults) return FALSE;
    m_flipped = *defaults;  // the same row, not mirrored
    return TRUE;
}

// Tries the calibrated set of the asked orientation, then that of the other one, then the model's
// built-in row, and last plain scaling. The result is not limited to the screen, and a null out
// does nothing.
BOOL CTouchCalibration::Transform(BOOL flipped, int rx, int ry, POINT* out) const {
    if (!out) return TRUE;
    const CalibrationCoefficients* set = nullptr;
    if (flipped) set = m_bFlippedCalibrated ? &m_flipped : (m_bNormalCalibrated ? &m_normal : nullptr);
    else set = m_bNormalCalibrated ? &m_normal : (m_bFlippedCalibrated ? &m_flipped : nullptr);
    if (set) {
        *out = Apply(*set, rx, ry);
        return TRUE;
    }
    const int w = m_nScreenWidth, h = m_nScreenHeight;
    if (const CalibrationCoefficients* row = GetModelDefaults(m_nModelCode)) {
        if (!flipped) {
            *out = Apply(*row, rx, ry);
        } else {
            // Upside down: the row applied to the opposite raw point, seen from the opposite corner.
            const double mx = static_cast<double>(kRawSize) - rx, my = static_cast<double>(kRawSize) - ry;
            // Multiplied out, A and B keep their signs and only the constant changes, to w - C -
            // (A + B) * kRawSize.
            out->x = RoundHalfUp(w - (row->A * mx + row->B * my + row->C));
            out->y = RoundHalfUp(h - (row->D * mx + row->E * my + row->F));
        }
        return TRUE;
    }
    const int rawW = m_nRawWidth ? m_nRawWidth : kRawSize, rawH = m_nRawHeight ? m_nRawHeight : kRawSize;
    out->x = RoundHalfUpRatio(static_cast<long long>(w) * rx, rawW);
    // Raw y is counted from the bottom here. With a height of 480 and a raw height of 4096, raw y
    // 1024 gives 480 - 120 = 360.
    out->y = h - RoundHalfUpRatio(static_cast<long long>(h) * ry, rawH);
    return TRUE;
}

// The group for target 0 must exist before the first sample, since AddSample stores into the
// current target's group. The sets in use stay untouched until Solve succeeds.
BOOL CTouchCalibration::Begin() {
    m_groups.clear();
    m_nCurrentPoint = 0;
    m_nStepResult = stepCollecting;
    m_groups.push_back(SampleGroup{0, {}});
    m_bSolved = false;
    return TRUE;
}

CTouchCalibration::SampleGroup* CTouchCalibration::FindGroup(int pointIndex) {
    for (SampleGroup& group : m_groups)
        if (group.pointIndex == pointIndex) return &group;
    return nullptr;
}

const CTouchCalibration::SampleGroup* CTouchCalibration::FindGroup(int pointIndex) const {
    return const_cast<CTouchCalibration*>(this)->FindGroup(pointIndex);
}

// Samples are judged with the model's built-in set, never a calibrated one, so a bad
// calibration cannot lock the user out. The box's left and top edges belong to it.
bool CTouchCalibration::IsInsideTargetBox(int rx, int ry) const {
    const CalibrationCoefficients* row = GetModelDefaults(m_nModelCode);
    // A model without a built-in row offers nothing to judge by, so its samples are all accepted.
    if (!row || m_nCurrentPoint < 0 || m_nCurrentPoint >= static_cast<int>(m_targets.size())) return true;
    const POINT mapped = Apply(*row, rx, ry);
    const POINT& target = m_targets[m_nCurrentPoint];
    // On a 480x272 screen the first target (48, 27) gets dx 48 and dy 27, so mapped x from 0 to 95
    // and y from 0 to 53 are accepted.
    const int dx = m_nScreenWidth / 10, dy = m_nScreenHeight / 10;
    return mapped.x >= target.x - dx && mapped.x < target.x + dx && mapped.y >= target.y - dy &&
           mapped.y < target.y + dy;
}

int CTouchCalibration::AddSample(int rx, int ry) {
    // Once a target is done or a restart is due, further samples are dropped and the same result
    // is returned, until NextPoint or Begin sets collecting again.
    if (m_nStepResult != stepCollecting) return m_nStepResult;
    SampleGroup* group = FindGroup(m_nCurrentPoint);
    if (!group) return m_nStepResult;
    if (!IsInsideTargetBox(rx, ry)) return m_nStepResult = stepRestart;
    group->samples.push_back(POINT{rx, ry});
    // A target is done at its MeasureCount3 + 1st sample.
    if (static_cast<long long>(group->samples.size()) <= MeasureCount()) return m_nStepResult = stepCollecting;
    m_nStepResult = m_nCurrentPoint == m_nTargetCount - 1 ? stepAllDone : stepTargetDone;
    return m_nStepResult;
}

int CTouchCalibration::GetProgress() const {
    const SampleGroup* group = FindGroup(m_nCurrentPoint);
    if (!group) return 0;
    const int needed = MeasureCount();
    if (needed <= 0) return group->samples.empty() ? 0 : 100;  // the first sample completes the target
    // With a count of 10, the tenth sample already gives 100, while the target completes at the
    // eleventh; the limit keeps that one at 100 as well.
    return std::min(100, RoundHalfUpRatio(static_cast<long long>(group->samples.size()) * 100, needed));
}

// Does not check that the current target is finished, so call it after stepTargetDone. Groups are
// added in target order, which Solve needs. At the last target nothing changes.
BOOL CTouchCalibration::NextPoint() {
    if (m_nCurrentPoint + 1 >= m_nTargetCount) return FALSE;
    ++m_nCurrentPoint;
    m_nStepResult = stepCollecting;
    m_groups.push_back(SampleGroup{m_nCurrentPoint, {}});
    return TRUE;
}

BOOL CTouchCalibration::Solve() {
    if (m_nStepResult != stepAllDone || m_nTargetCount != 3 || m_groups.size() < 3) return FALSE;
    POINT samples[3], targets[3], mirroredSamples[3], mirroredTargets[3];
    for (int i = 0; i < 3; ++i) {
        const std::vector<POINT>& group = m_groups[i].samples;
        if (group.empty()) return FALSE;
        long long sumX = 0, sumY = 0;
        for (const POINT& sample : group) {
            sumX += sample.x;
            sumY += sample.y;
        }
        const long long count = static_cast<long long>(group.size());
        samples[i] = POINT{RoundHalfUpRatio(sumX, count), RoundHalfUpRatio(sumY, count)};
        targets[i] = m_targets[i];
        // Turning both the raw point and its target through the centre gives the pairs for the
        // opposite orientation, so one procedure calibrates both.
        mirroredSamples[i] = POINT{kRawSize - samples[i].x, kRawSize - samples[i].y};
        mirroredTargets[i] = POINT{m_nScreenWidth - targets[i].x, m_nScreenHeight - targets[i].y};
    }
    CalibrationCoefficients direct, mirrored;
    // Both solutions go to locals first, so a failure of either leaves the two sets in use as they
    // were.
    if (!SolveAffine(samples, targets, direct) || !SolveAffine(mirroredSamples, mirroredTargets, mirrored)) {
        // Keep the sets the user has; the view starts the procedure again.
        m_nStepResult = stepRestart;
        return FALSE;
    }
    // The direct solution belongs to the orientation in which the user touched the targets.
    m_normal = m_bCalibratingFlipped ? mirrored : direct;
    m_flipped = m_bCalibratingFlipped ? direct : mirrored;
    m_bSolved = true;
    return SaveCoefficients();
}

BOOL CTouchCalibration::SolveAffine(const POINT p[3], const POINT q[3], CalibrationCoefficients& out) {
    // Solves three point pairs by Cramer's rule. For p = (0, 0), (10, 0), (0, 10) the determinant
    // is 100, twice the triangle's area of 50; its sign depends on the order of the points, hence
    // the fabs below.
    const double determinant = static_cast<double>(p[1].y - p[2].y) * p[0].x +
                               static_cast<double>(p[2].y - p[0].y) * p[1].x +
                               static_cast<double>(p[0].y - p[1].y) * p[2].x;
    // Twice the area of the samples' triangle: three touches nearly on one line (or
    // on one spot) give a transform that throws points far off the screen.
    const double minimum = static_cast<double>(kRawSize) * kRawSize / 1000.0;
    if (!(std::fabs(determinant) >= minimum)) return FALSE;
    CalibrationCoefficients set;
    auto solveRow = [&](double q0, double q1, double q2, double& a, double& b, double& c) {
        a = ((p[1].y - p[2].y) * q0 + (p[2].y - p[0].y) * q1 + (p[0].y - p[1].y) * q2) / determinant;
        b = ((p[2].x - p[1].x) * q0 + (p[0].x - p[2].x) * q1 + (p[1].x - p[0].x) * q2) / determinant;
        // The constant follows from the third pair, once a and b are known.
        c = q2 - a * p[2].x - b * p[2].y;
    };
    solveRow(q[0].x, q[1].x, q[2].x, set.A, set.B, set.C);
    solveRow(q[0].y, q[1].y, q[2].y, set.D, set.E, set.F);
    if (!IsFinite(set)) return FALSE;
    out = set;
    return TRUE;
}

// Without the done flag the set keeps its old values. It is also left alone when a stored value is
// not finite, because the values are read into a local first.
void CTouchCalibration::LoadSet(LPCWSTR section, BOOL& calibrated, CalibrationCoefficients& set) {
    calibrated = m_pDeviceProfile->GetInt(section, kDoneKey, 0) != 0;
    if (!calibrated) return;
    CalibrationCoefficients stored;
    for (int i = 0; i < 6; ++i) {
        // A missing or empty coefficient counts as 0.
        const CString text = m_pDeviceProfile->GetString(section, kCoefficientKeys[i], L"");
        *Coefficient(stored, i) = text.IsEmpty() ? 0.0 : wcstod(text, nullptr);
    }
    // A value no number can be (written by hand, or by an old build from a failed
    // solve) must not reach the transform.
    if (!IsFinite(stored)) {
        calibrated = FALSE;
        return;
    }
    set = stored;
}

void CTouchCalibration::LoadCoefficients() {
    // Without a device profile the flags stay as they are, so sets solved in this run survive
    // another SetModel.
    if (!m_pDeviceProfile) return;
    LoadSet(kSection, m_bNormalCalibrated, m_normal);
    LoadSet(kFlipSection, m_bFlippedCalibrated, m_flipped);
}

void CTouchCalibration::SaveSet(LPCWSTR section, const CalibrationCoefficients& set) {
    CalibrationCoefficients copy = set;
    for (int i = 0; i < 6; ++i) {
        CString text;
        // Six decimals, the same precision as the built-in rows.
        text.Format(L"%f", *Coefficient(copy, i));
        m_pDeviceProfile->WriteString(section, kCoefficientKeys[i], text);
    }
    // LoadSet ignores the six values unless this flag is set.
    m_pDeviceProfile->WriteInt(section, kDoneKey, 1);
}

// Needs a successful Solve since the last Begin. Without a device profile the new sets still take
// effect, but only in memory. With one, the values are written into it without calling its Save
// here.
BOOL CTouchCalibration::SaveCoefficients() {
    if (!m_bSolved) return FALSE;
    if (m_pDeviceProfile) {
        SaveSet(kSection, m_normal);
        SaveSet(kFlipSection, m_flipped);
    }
    m_bNormalCalibrated = TRUE;
    m_bFlippedCalibrated = TRUE;
    return TRUE;
}
