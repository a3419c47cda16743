/*
 * Gives the device manager the real machine: one shared, stateless source of new device objects,
 * and separate time sources that each own at most one ticker.
 */
#include "RcEnvironment.h"

#include <mmsystem.h>

#include "HWComHid2.h"
#include "HWComOld.h"
#include "HWComPad.h"
#include "PollTicker.h"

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

class CSystemTimeSource : public CRcTimeSource {
public:
    DWORD NowMs() override { return timeGetTime(); }
    void Wait(DWORD ms) override { Sleep(ms); }
    void StartTicks(UINT periodMs, UINT resolutionMs, PollCalls calls) override {
        // The old ticker goes first: assigning straight over it would build the new one before the
        // old was destroyed, so both would exist at once.
        StopTicks();
        m_ticker = std::make_unique<CPollTicker>(periodMs, resolutionMs, std::move(calls));
    }
    void StopTicks() override { m_ticker.reset(); }
    // The ticker stays until StopTicks or the end of this object: after a hand-over
    // nothing of this object may be touched.
    bool StopTicksWithin(DWORD waitMs, std::function<void()> afterCall) override {
        // With no ticker the answer is true at once, and afterCall is dropped without being
        // called.
        return !m_ticker || m_ticker->StopWithin(waitMs, std::move(afterCall));
    }

private:
    std::unique_ptr<CPollTicker> m_ticker;
};

}  // namespace

CRcDeviceSource& SystemDeviceSource() {
    static CSystemDeviceSource source;
    return source;
}

std::unique_ptr<CRcTimeSource> MakeSystemTimeSource() { return std::make_unique<CSystemTimeSource>(); }
