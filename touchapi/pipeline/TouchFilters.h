// The filters every touch sample passes, first to last: two eaters, the pressure
// gate, the in-bound jump filter and the moving average. A release (touch lifted,
// or any link notification that is not a sample) passes the same chain.
//
// Raw samples are noisy when a finger lands and lifts, carry spurious releases and
// now and then a wild jump; the chain smooths all of that before the motion tracker
// sees it.
#pragma once

#include <array>
#include <cstdint>

#include "TouchPoint.h"

class CTouchFilterBase {
public:
    explicit CTouchFilterBase(int hardwareIndex = -1) : m_hardwareIndex(hardwareIndex) {}
    virtual ~CTouchFilterBase() = default;
    CTouchFilterBase(const CTouchFilterBase&) = delete;
    CTouchFilterBase& operator=(const CTouchFilterBase&) = delete;

    // A sample, and a release; sender is the filter that passed it on.
    virtual void OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) = 0;
    virtual void OnRelease(const CTouchFilterBase& sender) = 0;

    void SetNext(CTouchFilterBase* next) { m_next = next; }
    int HardwareIndex() const { return m_hardwareIndex; }

protected:
    void PassData(PMR_TOUCH_POINT& point) {
        if (m_next) m_next->OnData(point, *this);
    }
    void PassRelease() {
        if (m_next) m_next->OnRelease(*this);
    }

private:
    CTouchFilterBase* m_next = nullptr;  // not owned
    int m_hardwareIndex;
};

// Base of the two eaters: counts events since its reset and eats up to a limit.
class CTouchFilterEater : public CTouchFilterBase {
public:
    using CTouchFilterBase::CTouchFilterBase;

protected:
    // Counts one more event; true while the count is within the limit (eat it).
    bool CountAndEat();
    void ResetCount() { m_counter = 0; }

private:
    int32_t m_limit = 3;
    int32_t m_counter = 0;
};

// Swallows the first three releases after a sample; every further one passes.
class CTouchFilter_DummyEater final : public CTouchFilterEater {
public:
    using CTouchFilterEater::CTouchFilterEater;
    void OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) override;
    void OnRelease(const CTouchFilterBase& sender) override;
};

// Turns the first three samples of every touch into releases: a landing finger's
// first reports are unreliable.
class CTouchFilter_StartEater final : public CTouchFilterEater {
public:
    using CTouchFilterEater::CTouchFilterEater;
    void OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) override;
    void OnRelease(const CTouchFilterBase& sender) override;
};

// A sample without pressure, or with flag 0x7F, is a release.
class CTouchFilter_Pressure final : public CTouchFilterBase {
public:
    using CTouchFilterBase::CTouchFilterBase;
    void OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) override;
    void OnRelease(const CTouchFilterBase& sender) override;
};

// A sample that steps 300 or more from the previous raw sample on either axis is
// moved back to that sample's position; the next sample is compared with the
// jumped sample's own position, so a real fast move costs one sample.
class CTouchFilter_InBound final : public CTouchFilterBase {
public:
    using CTouchFilterBase::CTouchFilterBase;
    void OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) override;
    void OnRelease(const CTouchFilterBase& sender) override;

private:
    int32_t m_maxStepX = 300;
    int32_t m_maxStepY = 300;
    int32_t m_previousX = -1;
    int32_t m_previousY = -1;
    int32_t m_previousPressure = 50;
    int32_t m_previousFlag = 50;
};

// Running mean of the last five samples, each field rounded half up.
class CTouchFilter_Average final : public CTouchFilterBase {
public:
    static constexpr int kWindow = 5;

    using CTouchFilterBase::CTouchFilterBase;
    void OnData(PMR_TOUCH_POINT& point, const CTouchFilterBase& sender) override;
    void OnRelease(const CTouchFilterBase& sender) override;

private:
    // The held copies as a ring: no allocation per sample.
    std::array<PMR_TOUCH_POINT, kWindow> m_samples{};
    int m_count = 0;
    int m_next = 0;
};
