// What the device link library's tests with simulated devices share: plugging,
// pumping this thread's messages while waiting, and a device object whose insides
// the tests may look at.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "HWComHid2.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"

namespace simhelp {

using devicesim::Bytes;
using devicesim::SimDevice;

const DWORD kWaitMs = 5000;

inline std::unique_ptr<SimDevice> Plug(const devicesim::HidIdentity& identity) {
    std::string error;
    auto device = SimDevice::Plug(identity, &error);
    EXPECT_TRUE(device) << error;
    return device;
}

// Dispatches this thread's messages (device broadcasts reach windows made on it)
// until the condition holds or the deadline passes.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD deadlineMs = kWaitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition()) return true;
        if (GetTickCount() - start > deadlineMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Pumps messages for a while: for broadcasts that must not change anything.
inline void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// A HID device object of either generation with its transport open to the tests.
template <typename Base>
class OpenHid : public Base {
public:
    using Base::m_list;
    using Base::m_listIndex;
};

}  // namespace simhelp
