/*
 * Checks the fade logic of CSystemVolumeControl against a fake device, then Init and the mixer
 * against the system the tests run on. The fixture hands the fake to the control, and the tests
 * send WM_TIMER straight to its window. No message loop runs, so real timer ticks are not
 * dispatched and the step count is exact. The fake records each level it is given, and the owner
 * window collects the notices.
 */
#include "volume/SystemVolumeControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A volume with a level history; mute may be unsupported (it then reads muted).
class FakeVolume : public IVolumeDevice {
public:
    FakeVolume(int level, int mute, bool hasMute = true) : level(level), mute(mute), hasMute(hasMute) {}
    int GetVolume() override { return level; }
    void SetVolume(int v) override {
        level = v;
        levels.push_back(v);
    }
    // Same rule as CEndpointVolume: without mute support the device reads muted, whatever was set.
    int GetMute() override { return hasMute ? mute : 1; }
    void SetMute(int m) override {
        if (hasMute) mute = m;
    }
    int level, mute;
    bool hasMute;
    std::vector<int> levels;
};

class NotifyOwner : public CWnd {
public:
    NotifyOwner() { CreateMessageOnly(L"volume owner"); }
    ~NotifyOwner() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INT_VOLUME_NOTIFY) notices.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> notices;
};

const GUID kContext = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

class Volume : public ::testing::Test {
protected:
    FakeVolume* Use(int level, int mute, bool hasMute = true) {
        auto device = std::make_unique<FakeVolume>(level, mute, hasMute);
        // The control owns the device; this pointer stays valid until the control replaces or
        // destroys it.
        FakeVolume* raw = device.get();
        control.UseDevice(std::move(device));
        return raw;
    }
    // Steps the fade by hand until it ends (at most 100 steps).
    void RunFade() {
        // The limit keeps a fade that fails to end from hanging the test.
        for (int i = 0; i < 100 && control.IsFading(); ++i) SendMessageW(control.m_hWnd, WM_TIMER, CSystemVolumeControl::kFadeTimerId, 0);
    }
    // Declared before control, so its window exists when control is constructed and is destroyed
    // after it.
    NotifyOwner owner;
    CSystemVolumeControl control{kContext, owner.m_hWnd};
};

TEST_F(Volume, ToggleFadesOutMutesAndFadesBackIn) {
    FakeVolume* v = Use(37, 0);
    control.ToggleMute();
    EXPECT_TRUE(control.IsFadingDown());
    RunFade();
    // From 37 in steps of 5 down to 2. The next step would be -3, so the fade ends: it mutes and
    // restores 37, the last entry.
    const std::vector<int> down = {32, 27, 22, 17, 12, 7, 2, 37};
    EXPECT_EQ(down, v->levels);
    EXPECT_EQ(1, v->mute);
    EXPECT_EQ(37, v->level);
    ASSERT_FALSE(owner.notices.empty());
    EXPECT_EQ(static_cast<WPARAM>(kVolumeFadeStep), owner.notices[0].first);
    EXPECT_EQ(32, owner.notices[0].second);

    v->levels.clear();
    control.ToggleMute();
    RunFade();
    // The 0 is written by ToggleMute before it unmutes. After 35 the next step, 40, passes the
    // target, so 37 is written instead.
    const std::vector<int> up = {0, 5, 10, 15, 20, 25, 30, 35, 37};
    EXPECT_EQ(up, v->levels);
    EXPECT_EQ(0, v->mute);
}

TEST(VolumeWithoutTimer, FadesRunThroughAtOnceInsteadOfStayingOpen) {
    NotifyOwner owner;
    CSystemVolumeControl control(kContext, owner.m_hWnd);
    control.DestroyWindow();  // no window: no timer can be made
    auto device = std::make_unique<FakeVolume>(37, 0);
    FakeVolume* v = device.get();
    control.UseDevice(std::move(device));
    // The whole fade runs inside this call, so the results can be checked straight away.
    control.ToggleMute();
    EXPECT_FALSE(control.IsFading());
    EXPECT_EQ(1, v->mute);
    EXPECT_EQ(37, v->level);
    control.ToggleMute();
    EXPECT_FALSE(control.IsFading());
    EXPECT_EQ(0, v->mute);
    EXPECT_EQ(37, v->level);
    control.SetMute(1);
    // Twelve steps from 0 to 60, within the limit of 22 that StartFade sets.
    control.SetVolume(60);  // muted: fades in to the new level
    EXPECT_FALSE(control.IsFading());
    EXPECT_EQ(0, v->mute);
    EXPECT_EQ(60, v->level);
}

TEST_F(Volume, ToggleDuringAFadeReversesIt) {
    FakeVolume* v = Use(50, 0);
    control.ToggleMute();
    // Two steps: 50 to 45 to 40.
    SendMessageW(control.m_hWnd, WM_TIMER, CSystemVolumeControl::kFadeTimerId, 0);
    SendMessageW(control.m_hWnd, WM_TIMER, CSystemVolumeControl::kFadeTimerId, 0);
    EXPECT_EQ(40, v->level);
    control.ToggleMute();
    EXPECT_TRUE(control.IsFading());
    EXPECT_FALSE(control.IsFadingDown());
    RunFade();
    EXPECT_EQ(50, v->level);
    EXPECT_EQ(0, v->mute);
}

TEST_F(Volume, SetVolumeWhileMutedFadesInToTheNewLevel) {
    FakeVolume* v = Use(80, 1);
    control.SetVolume(20);
    // Already unmuted before the first step, at level 0.
    EXPECT_EQ(0, v->mute);
    RunFade();
    const std::vector<int> levels = {0, 5, 10, 15, 20};
    EXPECT_EQ(levels, v->levels);

    control.SetVolume(60);  // not muted: at once
    EXPECT_EQ(60, v->level);
    EXPECT_FALSE(control.IsFading());
}

TEST_F(Volume, SetVolumeDuringAFadeOutTurnsItIntoAFadeIn) {
    FakeVolume* v = Use(50, 0);
    control.ToggleMute();
    SendMessageW(control.m_hWnd, WM_TIMER, CSystemVolumeControl::kFadeTimerId, 0);
    // The target stays the 50 that ToggleMute read at the start, so the fade returns there and not
    // to 10.
    control.SetVolume(10);  // not applied
    EXPECT_FALSE(control.IsFadingDown());
    RunFade();
    EXPECT_EQ(50, v->level);
}

TEST_F(Volume, WithoutMuteSupportEveryToggleFadesInFromZero) {
    FakeVolume* v = Use(30, 0, false);
    for (int round = 0; round < 2; ++round) {
        v->levels.clear();
        control.ToggleMute();
        // The device reads muted each time, so ToggleMute takes its unmute branch in both rounds.
        // The second round starts from 30 again because the first one ended there.
        EXPECT_FALSE(control.IsFadingDown());
        RunFade();
        ASSERT_FALSE(v->levels.empty());
        EXPECT_EQ(0, v->levels.front());
        EXPECT_EQ(30, v->levels.back());
    }
}

TEST(SystemVolume, WithoutTheEndpointLibraryTheLevelReadsZero) {
    NotifyOwner owner;
    CSystemVolumeControl control(kContext, owner.m_hWnd);
    control.Init();
    EXPECT_EQ(0, control.GetVolume());
    // The endpoint path reads muted when closed; the mixer path without a mixer reads not muted.
    if (control.UsesEndpoint()) {
        EXPECT_EQ(1, control.GetMute());
    }
    control.SetVolume(50);  // nothing to set, nothing breaks
    // On the closed endpoint path SetVolume has started a fade in that cannot finish: the level
    // reads 0, so each step computes 5 and stays below 50. This call turns it into a fade out,
    // whose first step reaches -5 and ends it. On the mixer path without a mixer the sound reads
    // not muted, so this call itself starts a fade out that ends the same way.
    control.ToggleMute();
    for (int i = 0; i < 30 && control.IsFading(); ++i) SendMessageW(control.m_hWnd, WM_TIMER, CSystemVolumeControl::kFadeTimerId, 0);
    EXPECT_FALSE(control.IsFading());
}

TEST(SystemVolume, MixerListAndOpenUnderThisSystem) {
    // Wine may have no mixer here: then opening fails and nothing is listed.
    const auto names = CSimpleMixer::ListMixerNames();
    CSimpleMixer mixer;
    // No name means the mixer with id 0, and no window means no change notices.
    EXPECT_EQ(!names.empty(), mixer.Open(nullptr, nullptr));
    EXPECT_EQ(0, mixer.GetLevel(1));
}

}  // namespace
