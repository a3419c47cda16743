#include "RcEnvironment.h"

#include <mmsystem.h>

#include "HWComHid2.h"
#include "HWComOld.h"
#include "HWComPad.h"
#include "mmtimer/MmTimerObj.h"

namespace {

class CSystemDeviceSource : public CRcDeviceSource {
public:
    CHWComBase* Create(RcFamily family) override {
        switch (family) {
        case RcFamily::OldReceiver: return new CHWComOld;
        case RcFamily::PadReceiver: return new CHWComPad;
        case RcFamily::Hid1: return new CHWComHid1;
        case RcFamily::Hid2: return new CHWComHid2;
        default: return nullptr;
        }
    }
};

class CPollTimer : public CMmTimerObj {
public:
    explicit CPollTimer(std::function<void()> tick) : m_tick(std::move(tick)) {}
    ~CPollTimer() override { KillAllMmTimers(); }

protected:
    void OnMmTimer(int) override { m_tick(); }

private:
    std::function<void()> m_tick;
};

class CSystemTimeSource : public CRcTimeSource {
public:
    DWORD NowMs() override { return timeGetTime(); }
    void Wait(DWORD ms) override { Sleep(ms); }
    void StartTicks(UINT periodMs, std::function<void()> tick) override {
        StopTicks();
        m_timer = std::make_unique<CPollTimer>(std::move(tick));
        m_timer->SetMmTimer(kPollTimerId, periodMs);
    }
    void StopTicks() override { m_timer.reset(); }

private:
    static const int kPollTimerId = 1;
    std::unique_ptr<CPollTimer> m_timer;
};

}  // namespace

CRcDeviceSource& SystemDeviceSource() {
    static CSystemDeviceSource source;
    return source;
}

std::unique_ptr<CRcTimeSource> MakeSystemTimeSource() { return std::make_unique<CSystemTimeSource>(); }
