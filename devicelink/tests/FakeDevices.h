// Device objects, a device source and a time source for driving the device manager
// without hardware: scripted open results, statuses and packets, recorded sends.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "HWComBase.h"
#include "RcEnvironment.h"

// What a test scripts for one device object, and what it can observe afterwards
// (also once the manager has deleted the object).
struct FakeDeviceState {
    // --- script ---
    int openResult = kOpened;
    int kind = kKindHid1;
    int hwType = 7;
    DWORD firmware = 0;
    std::vector<CString> interfaces;  // HID families: the family's matching interfaces
    std::deque<int> statuses;         // ReadStatus results; 2 once empty
    std::deque<std::vector<BYTE>> setAside;
    std::vector<BYTE> current = std::vector<BYTE>(8, 0);
    int sendResult = 1;
    bool goneOnClose = true;  // Close makes IsOpened false
    std::function<void()> onDelete;
    std::function<void()> onSend;        // runs inside SendData, before it returns
    std::function<void()> onOpen;        // runs inside Open, before it returns
    std::function<void()> onReadStatus;  // runs inside ReadStatus, before it returns

    // --- observations ---
    bool opened = false;
    bool deleted = false;
    int closeCount = 0;
    int wantedInterface = -1;
    CString openedPath;
    std::vector<std::vector<BYTE>> sends;
    std::vector<std::vector<BYTE>> pushed;
    int irMode = -1;
    int irRuntimeCalls = 0;
};

using FakeState = std::shared_ptr<FakeDeviceState>;

class CFakeDevice : public CHWComBase {
public:
    explicit CFakeDevice(FakeState state) : m_state(std::move(state)) {}
    ~CFakeDevice() override {
        m_state->deleted = true;
        if (m_state->onDelete) m_state->onDelete();
    }

    int Open(int) override {
        if (m_state->onOpen) m_state->onOpen();
        m_state->opened = m_state->openResult == kOpened;
        if (m_state->opened) {
            m_kind = m_state->kind;
            m_hwType = m_state->hwType;
        }
        return m_state->openResult;
    }
    int OpenInterface(const WCHAR* path) override {
        m_state->openedPath = path;
        return Open(0);
    }
    void Close() override {
        ++m_state->closeCount;
        if (m_state->goneOnClose) m_state->opened = false;
    }
    BOOL IsOpened() const override { return m_state->opened; }
    DWORD GetFirmwareVer() override { return m_state->firmware; }
    int ReadStatus() override {
        if (m_state->onReadStatus) m_state->onReadStatus();
        if (m_state->statuses.empty()) return 2;
        const int status = m_state->statuses.front();
        m_state->statuses.pop_front();
        return status;
    }
    void GetPacket(BYTE* buffer, int length) override {
        for (int i = 0; i < length && i < static_cast<int>(m_state->current.size()); ++i) buffer[i] = m_state->current[i];
    }
    int GetDeletedPacket(BYTE* buffer, int length) override {
        if (m_state->setAside.empty()) return 0;
        const std::vector<BYTE> packet = m_state->setAside.front();
        m_state->setAside.pop_front();
        for (int i = 0; i < length && i < static_cast<int>(packet.size()); ++i) buffer[i] = packet[i];
        return 1;
    }
    int PushPacket(const BYTE* packet) override {
        m_state->pushed.emplace_back(packet, packet + 8);
        return 1;
    }
    int SendData(const BYTE* report, int longReport) override {
        const FakeState state = m_state;  // the test may look at it after a wrongful delete
        state->sends.emplace_back(report, report + (longReport ? 64 : 8));
        if (state->onSend) state->onSend();
        return state->sendResult;
    }
    void SetIrConfig(int mode, KelvoRcIrCallback) override { m_state->irMode = mode; }
    void SetIrRuntimeMode() override { ++m_state->irRuntimeCalls; }
    int GetInterfaceCount() const override { return static_cast<int>(m_state->interfaces.size()); }
    CString GetInterfacePath(int i) const override {
        return i >= 0 && i < GetInterfaceCount() ? m_state->interfaces[static_cast<size_t>(i)] : CString();
    }
    void SetWantedInterface(int i) override { m_state->wantedInterface = i; }

private:
    FakeState m_state;
};

// Hands out scripted devices per family, in order; a family with no script left
// is not present.
class CFakeDeviceSource : public CRcDeviceSource {
public:
    FakeState Add(RcFamily family, FakeDeviceState script = FakeDeviceState()) {
        auto state = std::make_shared<FakeDeviceState>(std::move(script));
        m_scripts[family].push_back(state);
        return state;
    }
    CHWComBase* Create(RcFamily family) override {
        auto& queue = m_scripts[family];
        if (queue.empty()) return nullptr;
        FakeState state = queue.front();
        queue.pop_front();
        return new CFakeDevice(state);
    }

private:
    std::map<RcFamily, std::deque<FakeState>> m_scripts;
};

// Time that moves only when the test or a wait moves it.
class CFakeTimeSource : public CRcTimeSource {
public:
    DWORD NowMs() override { return now; }
    void Wait(DWORD ms) override {
        waits.push_back(ms);
        now += ms;
    }
    void StartTicks(UINT periodMs, UINT resolutionMs, PollCalls) override {
        period = periodMs;
        resolution = resolutionMs;
        ++starts;
    }
    void StopTicks() override { ++stops; }
    bool StopTicksWithin(DWORD, std::function<void()>) override {
        ++stops;
        return true;
    }

    DWORD now = 1000000;
    std::vector<DWORD> waits;
    UINT period = 0, resolution = 0;
    int starts = 0, stops = 0;
};

// Collects the client messages posted to a message-only window of this thread.
class NotificationSink {
public:
    static const UINT kMessage = WM_APP + 0xE1;
    NotificationSink() {
        m_hwnd = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~NotificationSink() { DestroyWindow(m_hwnd); }
    HWND Window() const { return m_hwnd; }
    // The posted (wParam, lParam) pairs since the last call, in order.
    std::vector<std::pair<WPARAM, LPARAM>> Take() {
        std::vector<std::pair<WPARAM, LPARAM>> result;
        MSG msg;
        while (PeekMessageW(&msg, m_hwnd, kMessage, kMessage, PM_REMOVE)) result.emplace_back(msg.wParam, msg.lParam);
        return result;
    }
    // Only the wParam codes.
    std::vector<WPARAM> Codes() {
        std::vector<WPARAM> codes;
        for (const auto& m : Take()) codes.push_back(m.first);
        return codes;
    }

private:
    HWND m_hwnd = nullptr;
};
