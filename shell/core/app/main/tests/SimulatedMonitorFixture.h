// The test fixture of Tapdeck.exe on a simulated touch monitor (model 102 on
// \\.\DISPLAY2 unless a test picks another kind).
#pragma once

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SimulatedMonitor.h"
#include "profile/XmlProfile.h"

class TapdeckOnSimulatedMonitor : public ::testing::Test {
protected:
    static constexpr RECT kMonitor = CSimulatedTouchMonitor::kMonitor;

    explicit TapdeckOnSimulatedMonitor(const TouchMonitorKind& kind = kModel102Monitor) : monitor(kind) {}

    // The primary monitor, which the tests' user chose as the TV screen.
    static constexpr RECT kTvScreen = {0, 0, 1024, 768};

    void SetUp() override {
        PrepareProfile(monitor.Kind());
        std::string error;
        ASSERT_TRUE(monitor.Plug(&error)) << error;
    }
    void Tap(int x, int y) { ASSERT_TRUE(monitor.Tap({x, y})); }
    POINT RawOf(int x, int y) const { return monitor.RawOf(x, y); }
    // The samples of a straight stroke between two monitor pixels, one every 8 ms.
    std::vector<POINT> Stroke(POINT from, POINT to, int samples = 16) const {
        std::vector<POINT> raw;
        for (int i = 0; i < samples; ++i)
            raw.push_back(RawOf(from.x + (to.x - from.x) * i / (samples - 1), from.y + (to.y - from.y) * i / (samples - 1)));
        return raw;
    }
    void Swipe(POINT from, POINT to, int samples = 16) { ASSERT_TRUE(monitor.Touch(Stroke(from, to, samples))); }
    // Taps until the program's trace shows text: on a machine this loaded the
    // controller's samples may come so far apart that the touch library's filters
    // take them for the starts of separate touches and drop them.
    bool TapUntil(CTapdeckProcess& program, int x, int y, const std::string& text) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            Tap(x, y);
            if (program.WaitForLine(text, 4000)) return true;
        }
        return false;
    }

    // The folder of the device profiles, and the profile of a kind of monitor (named
    // after its adapter's serial).
    static std::wstring ProfileFolder() {
        wchar_t folder[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
        return std::wstring(folder) + L"\\OSTREL\\Tapdeck";
    }
    static std::wstring ProfilePath(const TouchMonitorKind& kind) {
        std::wstring name;
        for (const char* c = kind.serial; *c; ++c) name += static_cast<wchar_t>(tolower(*c));
        return ProfileFolder() + L"\\" + name + L".xml";
    }
    // The device profile of a user who chose the primary monitor as the TV screen and,
    // for a kind that says so, calibrated the monitor to the kind's coefficients. A
    // fresh prefix has no profile folder before the program's first run.
    static void PrepareProfile(const TouchMonitorKind& kind) {
        SHCreateDirectoryExW(nullptr, ProfileFolder().c_str(), nullptr);
        CXmlProfile profile;
        profile.Load(ProfilePath(kind).c_str());
        profile.WriteInt(L"TvScreen", L"left", kTvScreen.left);
        profile.WriteInt(L"TvScreen", L"top", kTvScreen.top);
        profile.WriteInt(L"TvScreen", L"right", kTvScreen.right);
        profile.WriteInt(L"TvScreen", L"bottom", kTvScreen.bottom);
        if (kind.calibrated) StoreCalibration(kind, profile);
        ASSERT_TRUE(profile.Save()) << "the device profile was not written";
    }
    static void StoreCalibration(const TouchMonitorKind& kind, CXmlProfile& profile) {
        const double values[6] = {kind.a, kind.b, kind.c, kind.d, kind.e, kind.f};
        const wchar_t* const keys[6] = {L"CalA", L"CalB", L"CalC", L"CalD", L"CalE", L"CalF"};
        for (const wchar_t* section : {L"Calibration", L"CalibrationFlip"}) {
            profile.WriteInt(section, L"Cal3PtDone", 1);
            for (int i = 0; i < 6; ++i) {
                wchar_t text[32];
                swprintf(text, 32, L"%f", values[i]);
                profile.WriteString(section, keys[i], text);
            }
        }
    }

    // Starts the program as the manager does for the monitor's model and waits for its
    // float button; *window: the program's window.
    void StartTapdeck(CTapdeckProcess& program, HWND* window) {
        manager.codes.clear();  // a program started before has reported already
        ASSERT_TRUE(program.Start(manager.CommandLine(monitor.Kind().model)));
        *window = manager.WaitForCode(TD_AGENT_DONE_INIT, 60000);
        ASSERT_NE(*window, nullptr) << "no start-up report";
        ASSERT_TRUE(program.WaitForLine("menu state 1001", 10000)) << Trace(program);
    }
    // Closes it as the manager does and waits for its end.
    void QuitTapdeck(CTapdeckProcess& program, HWND window) {
        SendMessageW(window, TapdeckIpcMessage(), AGENT_TD_CLOSE_TD, reinterpret_cast<LPARAM>(manager.m_hWnd));
        EXPECT_NE(program.WaitForExit(30000), -1) << Trace(program);
    }

    CSimulatedTouchMonitor monitor;
    CManagerWindow manager;
};
