// CTouchCalibration: raw touch coordinates (4096 x 4096) to pixels of the monitor
// the main program runs on.
//
// Two affine coefficient sets map a raw point (rx, ry) to x = A·rx + B·ry + C,
// y = D·rx + E·ry + F: one for the normal screen orientation and one for the
// flipped (upside-down) one. Until the user calibrates, each model group has
// built-in coefficients. The three-point procedure (Begin, AddSample, NextPoint,
// Solve) collects samples at three targets, averages them and solves both sets,
// which are kept in the device profile. How many samples a target takes comes from
// the common profile.
#pragma once

#include <windows.h>

#include <vector>

#include "profile/XmlProfile.h"

struct CalibrationCoefficients {
    double A, B, C, D, E, F;
};

class CTouchCalibration {
public:
    // Results of AddSample (and the procedure's state).
    enum StepResult {
        stepCollecting = 0,  // sample kept; keep touching this target
        stepTargetDone = 1,  // this target has its samples: NextPoint
        stepAllDone = 2,     // the last target has its samples: Solve
        stepUnstable = 3,    // set by the calibration view when a round times out
        stepRestart = 4,     // a sample missed the target, or the samples gave no usable transform: Begin again
    };

    static constexpr int kRawSize = 4096;
    static constexpr int kDefaultMeasureCount = 40;
    static constexpr int kDefaultPermitVariation = 10;

    struct SampleGroup {
        int pointIndex = -1;
        std::vector<POINT> samples;
    };

    // Either profile may be null: then nothing is read or stored there. Both keys of
    // the common profile's "Calibration" section are written back (and the common
    // profile saved), so they exist in the file after the first start.
    CTouchCalibration(CXmlProfile* deviceProfile, CXmlProfile* commonProfile);
    virtual ~CTouchCalibration() = default;

    // The monitor's size in pixels: rebuilds the targets and the scales.
    void SetScreenSize(int width, int height);
    // The raw coordinate space; the scales follow.
    void SetRawSize(int width, int height);
    // The touch device's model code 100..112: loads the stored sets and puts the
    // model group's built-in set in place of any set not calibrated. FALSE for a
    // model of no group (its transform then scales linearly).
    BOOL SetModel(int modelCode, const RECT* monitorRect = nullptr);
    // The screen point of a raw point; always TRUE. flipped: the screen is upside down.
    BOOL Transform(BOOL flipped, int rx, int ry, POINT* out) const;

    // (Re)starts the procedure at the first target.
    BOOL Begin();
    // One raw sample of the current target; a StepResult.
    int AddSample(int rx, int ry);
    // The current target's samples in percent of the count it needs (0..100).
    int GetProgress() const;
    // Moves on to the next target; FALSE after the last one.
    BOOL NextPoint();
    // When every target has its samples: solves both sets and stores them. FALSE when
    // the procedure is not finished, or when the averaged samples give no usable
    // transform (nearly on one line): the old sets then stay, and the step result
    // becomes stepRestart.
    BOOL Solve();

    void LoadCoefficients();
    // Stores both sets in the device profile (it is written to disk with the
    // profile's next save). Only sets that a successful Solve produced are stored.
    BOOL SaveCoefficients();

    // The set that maps samples p to targets q exactly; FALSE when the three samples
    // (nearly) lie on one line.
    static BOOL SolveAffine(const POINT p[3], const POINT q[3], CalibrationCoefficients& out);
    // The built-in set of a model group, or null for a model of no group.
    static const CalibrationCoefficients* GetModelDefaults(int modelCode);

    int m_nRawWidth = kRawSize;
    int m_nRawHeight = kRawSize;
    int m_nScreenWidth = 800;
    int m_nScreenHeight = 480;
    int m_nTargetCount = 3;
    std::vector<POINT> m_targets;
    std::vector<SampleGroup> m_groups;
    int m_nCurrentPoint = 0;
    int m_nStepResult = stepCollecting;
    BOOL m_bNormalCalibrated = FALSE;
    BOOL m_bFlippedCalibrated = FALSE;
    CalibrationCoefficients m_normal;
    CalibrationCoefficients m_flipped;
    int m_nModelCode = 0;
    BOOL m_bCalibratingFlipped = FALSE;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    int m_nPermitVariation = kDefaultPermitVariation;  // kept in the common profile; no test uses it

private:
    void MakeTargetPoints();
    int MeasureCount() const;
    SampleGroup* FindGroup(int pointIndex);
    const SampleGroup* FindGroup(int pointIndex) const;
    bool IsInsideTargetBox(int rx, int ry) const;
    void LoadSet(LPCWSTR section, BOOL& calibrated, CalibrationCoefficients& set);
    void SaveSet(LPCWSTR section, const CalibrationCoefficients& set);

    CXmlProfile* m_pDeviceProfile;
    CXmlProfile* m_pCommonProfile;
    bool m_bSolved = false;  // the sets come from a Solve of the current procedure
};
