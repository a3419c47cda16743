/*
 * Runs complete wheels against a real message-only host window, with picture and font caches set
 * up for each test. Touches go in through OnTouch, the tick turns them into values on winmm's
 * thread, and the results come back as messages that the test thread has to pump. So the touch
 * tests wait with PumpUntil rather than checking straight after a touch. The drawing tests need no
 * tick: they set a value, draw into a memory surface and compare single pixels or sums of alpha.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "TempFolder.h"
#include "ToolkitTestSupport.h"
#include "texthelper/GdipTextHelper2.h"
#include "wheel/WndlessWheelCtrl.h"

namespace {

constexpr double kTruePi = 3.14159265358979323846;

const UINT kNotifyMessage = WM_APP + 5260;
const int kWheelId = 7;

struct HostMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;  // reached the host by a send, not through its queue
};

// A message-only host window that records what its controls tell it.
class RecordingHost : public CWnd {
public:
    RecordingHost() { CreateMessageOnly(); }
    ~RecordingHost() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // A message counts as posted only if PumpUntil is just then dispatching a queued message
        // for this very window. One sent while the relay window's message is being dispatched
        // finds another handle in m_dispatching, and one sent from another thread finds null, so
        // both are marked as sent.
        if (message == WM_WHEEL_NOTIFY || message == kNotifyMessage)
            messages.push_back({message, wParam, lParam, m_dispatching != m_hWnd});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Pumps the thread's queue until the condition holds; false after 5 s.
    bool PumpUntil(const std::function<bool()>& done) {
        // Has to run on the thread that created the host, since a queue belongs to its thread. The
        // condition is tested only between full drains of the queue, so messages behind the
        // awaited one may have been handled too when this returns.
        const DWORD start = GetTickCount();
        while (!done()) {
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to
            // 0x10 is 32 ms.
            if (GetTickCount() - start > 5000) return false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                m_dispatching = msg.hwnd;
                DispatchMessageW(&msg);
                m_dispatching = nullptr;
            }
            // Gives the timer thread time to run its next tick instead of spinning on an empty
            // queue.
            Sleep(5);
        }
        return true;
    }
    // Gives the first match, with the code in the high word of wParam and the control id in the
    // low word. The pointer leads into the vector, so it must be used before more messages are
    // recorded, which may move the elements.
    const HostMessage* Find(int code) const {
        for (const HostMessage& m : messages)
            if (m.message == WM_WHEEL_NOTIFY && static_cast<int>(HIWORD(m.wParam)) == code) return &m;
        return nullptr;
    }
    std::vector<HostMessage> messages;

private:
    // The window whose queued message is being dispatched, null between dispatches.
    HWND m_dispatching = nullptr;
};

// A program folder with the wheel's pictures: a red 20 x 20 knob and a blue pie picture.
class WheelFixture : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        // CreateDirectoryW makes only the last level of a path, so each parent has to stand before
        // its children in this list.
        for (LPCWSTR sub : {L"Img", L"Img\\Settings", L"Img\\Settings\\Wheel", L"Img\\Settings\\Wheel\\T2",
                            L"Img\\Settings\\Wheel\\T4"})
            CreateDirectoryW(folder / sub, nullptr);
        ASSERT_TRUE(SolidPng(folder / L"Img\\Settings\\Wheel\\T2\\WheelBtn.png", 20, 20, 0xFFFF0000));
        // At 580 x 520 the picture's middle is (290, 260), the centre of the dial form.
        ASSERT_TRUE(SolidPng(folder / L"Img\\Settings\\Wheel\\T4\\Wheel_Progress.png", 580, 520, 0xFF0000FF));
        CImageCache::SetInstance(new CImageCache(folder.Path()));
        auto* fonts = new CFontCache;
        fonts->SetFaceName(L"DejaVu Sans");
        CFontCache::SetInstance(fonts);
    }
    void TearDown() override {
        // The wheels are locals of the test bodies and are already destroyed when this runs, so no
        // wheel is left that could still use the manager or the caches.
        manager.RemoveAll();
        CImageCache::SetInstance(nullptr);
        CFontCache::SetInstance(nullptr);
    }
    // A wheel of 500 x 500 at (0, 0) in the host, centre (250, 250) in the ring form.
    std::unique_ptr<CWndlessWheelCtrl> MakeWheel(int form, int kind, int id = kWheelId) {
        auto wheel = std::make_unique<CWndlessWheelCtrl>(form, kind, FALSE, kNotifyMessage);
        const RECT r = {0, 0, 580, 560};
        const RECT ring = {0, 0, 500, 500};
        wheel->Create(&host, id, &manager, form == kWheelRingForm ? &ring : &r);
        // With every scale at 1 the tests can use the plain radii: 133 for the hub, 193 for the
        // knob's path and 250 for the outer edge.
        wheel->SetScale(1.0, 1.0, 1.0);
        return wheel;
    }
    // The angle is in radians from 3 o'clock and grows clockwise, because y points down: kTruePi
    // gives (57, 250), which is 9 o'clock.
    static POINT OnRing(POINT centre, double angle) {
        return {static_cast<LONG>(std::lround(centre.x + 193 * std::cos(angle))),
                static_cast<LONG>(std::lround(centre.y + 193 * std::sin(angle)))};
    }

    // Members are destroyed in reverse order: the manager first, then the host window, and the
    // folder last.
    CTempFolder folder;
    RecordingHost host;
    CWindowlessControlFocusManager manager;
};

TEST_F(WheelFixture, PressingTheRingTurnsTheWheelOnTheNextTickAndTellsTheHost) {
    auto wheel = MakeWheel(kWheelRingForm, 3);
    wheel->StartInertia();
    wheel->SetRange(4.5, 1, 0, 0, 100);
    wheel->SetValue(270, 50);
    const POINT centre = wheel->GetTouchCentre();
    ASSERT_EQ(250, centre.x);

    // A quarter turn back from the knob at 12 o'clock. One unit takes 4.5 x 2 pi / 100 = 0.2827
    // radians, so -1.5708 is -5.56 units, cut to -5, and 50 becomes 45.
    const POINT nine = OnRing(centre, kTruePi);
    EXPECT_TRUE(wheel->OnTouch(nine.x, nine.y, FALSE));
    EXPECT_TRUE(manager.IsCaptureId(kWheelId));
    ASSERT_TRUE(host.PumpUntil([&] { return host.Find(kWheelValueChanged) != nullptr; }));
    const HostMessage* changed = host.Find(kWheelValueChanged);
    EXPECT_EQ(45, changed->lParam);
    EXPECT_EQ(static_cast<WPARAM>(kWheelId), LOWORD(changed->wParam));
    EXPECT_FALSE(changed->sent);  // digits are told by a post
    EXPECT_EQ(45, wheel->GetValue());

    EXPECT_TRUE(wheel->OnTouch(nine.x, nine.y, TRUE));
    EXPECT_FALSE(manager.HasCapture());
    // The release only marks the drag as ending; the next tick makes it idle, so the state has to
    // be waited for.
    ASSERT_TRUE(host.PumpUntil([&] { return wheel->GetDragState() == kWheelIdle; }));
    bool notified = false;
    // The notify message given to the constructor carries the bare control id in wParam, with no
    // code in the high word.
    for (const HostMessage& m : host.messages)
        notified |= m.message == kNotifyMessage && m.wParam == static_cast<WPARAM>(kWheelId);
    EXPECT_TRUE(notified);
}

TEST_F(WheelFixture, HubTapIsReportedWithoutTurning) {
    auto wheel = MakeWheel(kWheelRingForm, 3);
    wheel->StartInertia();
    wheel->SetRange(4.5, 1, 0, 0, 100);
    wheel->SetValue(270, 20);
    EXPECT_TRUE(wheel->OnTouch(250, 250, FALSE));
    // The press decides what the touch is: begun on the hub, it stays a tap even though the finger
    // moves to the ring and is lifted there.
    const POINT ring = OnRing(wheel->GetTouchCentre(), 0.5);
    EXPECT_TRUE(wheel->OnTouch(ring.x, ring.y, FALSE));
    EXPECT_TRUE(wheel->OnTouch(ring.x, ring.y, TRUE));
    ASSERT_TRUE(host.PumpUntil([&] { return host.Find(kWheelHubTapped) != nullptr; }));
    EXPECT_EQ(0, host.Find(kWheelHubTapped)->lParam);
    // This also shows that SetValue reports no value change to the host, since it was called
    // above.
    EXPECT_EQ(nullptr, host.Find(kWheelValueChanged));
    EXPECT_EQ(20, wheel->GetValue());
}

TEST_F(WheelFixture, TouchesAreTakenOnlyWhereAndWhenTheWheelMayTakeThem) {
    auto wheel = MakeWheel(kWheelRingForm, 3);  // no tick: states stay as touches leave them
    // The point is 251 above the centre, one pixel beyond the outer radius of 250.
    EXPECT_FALSE(wheel->OnTouch(250, 250 - 251, FALSE));  // beyond the outer radius
    EXPECT_EQ(kWheelIdle, wheel->GetDragState());

    EXPECT_TRUE(wheel->OnTouch(250, 50, FALSE));
    EXPECT_TRUE(wheel->OnTouch(250, 0 - 100, FALSE));  // outside, but the wheel holds the capture
    EXPECT_TRUE(wheel->OnTouch(250, 50, TRUE));
    EXPECT_EQ(kWheelReleasePending, wheel->GetDragState());
    // With no tick running nothing clears the pending release, so a new press is refused.
    EXPECT_FALSE(wheel->OnTouch(250, 50, FALSE));  // a release is still pending

    // Another control holding the capture keeps every touch from the wheel.
    auto other = MakeWheel(kWheelRingForm, 3, kWheelId + 1);
    // Forgets the pending release, so that the refusal below can come only from the other
    // control's capture.
    wheel->StartInertia();
    manager.SetCaptureControl(other.get());
    EXPECT_FALSE(wheel->OnTouch(250, 50, FALSE));
}

TEST_F(WheelFixture, PictureItemsTellTheHostBySendingOnTheInterfaceThread) {
    auto wheel = MakeWheel(kWheelRingForm, 8);
    wheel->StartInertia();
    wheel->SetRange(4.5, 1, 0, 20, 500);
    wheel->SetValue(270, 0);
    // One unit is 4.5 x 2 pi x 20 / (100 x 400) = 0.01414 radians here, so the quarter turn gives
    // 111, and the release settles it on the whole item at 100.
    const POINT p = OnRing(wheel->GetTouchCentre(), 0.0);  // 90 degrees on: about 111 units
    EXPECT_TRUE(wheel->OnTouch(p.x, p.y, FALSE));
    EXPECT_TRUE(wheel->OnTouch(p.x, p.y, TRUE));
    ASSERT_TRUE(host.PumpUntil([&] { return wheel->GetDragState() == kWheelIdle && wheel->GetValue() == 100; }));
    // The value changes on the timer thread before the host hears of it through the relay window,
    // hence a second wait. A tick between press and release may report an unsettled value first,
    // so every message is searched for 100.
    ASSERT_TRUE(host.PumpUntil([&] {
        for (const HostMessage& m : host.messages) {
            if (m.message == WM_WHEEL_NOTIFY && HIWORD(m.wParam) == kWheelValueChanged && m.lParam == 100) return true;
        }
        return false;
    }));
    for (const HostMessage& m : host.messages) {
        if (m.message == WM_WHEEL_NOTIFY && HIWORD(m.wParam) == kWheelValueChanged) {
            EXPECT_TRUE(m.sent);
        }
    }
}

TEST_F(WheelFixture, CaptionsAndTheirSelection) {
    auto wheel = MakeWheel(kWheelDialForm, 15);
    CStringArray captions;
    captions.Add(L"A");
    captions.Add(L"A caption far too long to stand in its box");
    // The count is held within 1 to 4. With a count of 7 and two captions in the array, the last
    // two places are left empty.
    wheel->SetCaptions(0, captions);
    EXPECT_EQ(1, wheel->GetCaptionCount());
    wheel->SetCaptions(7, captions);
    EXPECT_EQ(4, wheel->GetCaptionCount());
    EXPECT_EQ(1.0f, wheel->GetCompressFactor(0));
    EXPECT_LT(wheel->GetCompressFactor(1), 1.0f);
    EXPECT_EQ(1.0f, wheel->GetCompressFactor(2));  // empty
    EXPECT_EQ((RECT{246, -20, 335, 3}), wheel->GetCaptionRect());  // -20.5 truncated toward zero

    // Drops whatever the setup caused, so that the count below covers the three selections alone.
    host.messages.clear();
    wheel->SetSelectedIndex(4);  // outside
    wheel->SetSelectedIndex(0);  // unchanged
    wheel->SetSelectedIndex(2);
    EXPECT_EQ(2, wheel->GetSelectedIndex());
    ASSERT_TRUE(host.PumpUntil([&] { return !host.messages.empty(); }));
    // PumpUntil empties the whole queue before it looks again, so a message posted by either
    // ignored call would have been counted here as well.
    EXPECT_EQ(1u, host.messages.size());
    EXPECT_EQ(kNotifyMessage, host.messages[0].message);
}

// The first caption stands along the dial's rim at 46 degrees, squeezed into its box:
// the whole text, at the squeeze's share of its ink, inside the turned box.
TEST_F(WheelFixture, ACaptionWiderThanItsBoxIsSqueezedWholeIntoIt) {
    auto wheel = MakeWheel(kWheelDialForm, 15);
    CStringArray captions;
    captions.Add(L"Battery level of the wireless keyboard");
    wheel->SetCaptions(1, captions);
    const float squeeze = wheel->GetCompressFactor(0);
    ASSERT_LT(squeeze, 0.4f);
    SurfaceDC surface(580, 560);
    wheel->Draw(surface.dc(), nullptr, nullptr);

    // The caption unsqueezed and upright, for its ink.
    CGdipTextHelper2* font = CFontCache::Instance()->GetFont(1050, FALSE, 1.0);
    ASSERT_TRUE(font);
    SurfaceDC upright(900, 60);
    auto graphics = upright.surface().CreateGraphics();
    ASSERT_TRUE(graphics);
    font->DrawTextOnGraphics(&graphics->Get(), captions[0], RECT{0, 0, 900, 60}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Released before the pixels are read, as GDI+ may hold drawing back until the Graphics is
    // flushed or destroyed.
    graphics.reset();
    double uprightInk = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 900; ++x) uprightInk += AlphaOf(upright.At(x, y));

    const RECT box = wheel->GetCaptionRect();
    // The first caption's 46.03 degrees in radians, used to turn pixels back. For example (483,
    // 74) on the rim goes back to about (290, -8), inside the upright box that spans -20 to 3 in
    // height.
    const double angle = 0.803375040988889, c = std::cos(angle), s = std::sin(angle);
    double ink = 0;
    int outside = 0;
    for (int y = 0; y < 560; ++y)
        for (int x = 0; x < 580; ++x) {
            const DWORD p = surface.At(x, y);
            if (!AlphaOf(p) || RedOf(p) > 128) continue;  // empty, or the knob
            ink += AlphaOf(p);
            // Turned back about the dial's centre onto the upright caption box.
            const double u = 290 + (x - 290) * c + (y - 260) * s, v = 260 - (x - 290) * s + (y - 260) * c;
            if (u < box.left - 2 || u > box.right + 2 || v < box.top - 4 || v > box.bottom + 4) ++outside;
        }
    EXPECT_EQ(0, outside);
    // Squeezing the width scales the inked area by the same factor. At a squeeze of 0.3 the ratio
    // may lie between 0.225 and 0.375, while text both cut to 0.3 of its length and squeezed would
    // give about 0.09.
    EXPECT_NEAR(ink / uprightInk, squeeze, 0.25 * squeeze) << "the whole text, squeezed, not trimmed";
}

TEST_F(WheelFixture, RingFillsClockwiseFromTwelveAndTheKnobStandsAtItsAngle) {
    auto wheel = MakeWheel(kWheelRingForm, 15);
    wheel->SetRange(1, 1, 0, 0, 100);
    wheel->SetValue(0, 50);  // F = 180 degrees; the knob at 3 o'clock
    SurfaceDC surface(500, 500);
    wheel->Draw(surface.dc(), nullptr, nullptr);
    // Reads a pixel on the knob's path, in degrees from 3 o'clock. The half-filled arc runs from
    // -90 to 90, so -45 falls in the first colour (-90 to 15), 60 in the third (45 to 135) and 200
    // past the end.
    auto at = [&](double degrees) {
        const double a = degrees * kTruePi / 180;
        return surface.At(static_cast<int>(250 + 193 * std::cos(a)), static_cast<int>(250 + 193 * std::sin(a)));
    };
    EXPECT_EQ(0xFF7DCC18u, at(-45));  // green
    EXPECT_EQ(0xFFF0FF00u, at(60));   // yellow
    EXPECT_EQ(0u, at(200));           // past the value: nothing
    EXPECT_EQ(0xFFFF0000u, surface.At(250 + 193, 250));  // the knob
}

TEST_F(WheelFixture, DialRevealsThePiePictureUpToTheValue) {
    auto wheel = MakeWheel(kWheelDialForm, 10);
    wheel->SetRange(1, 1, 0, 0, 100);
    wheel->SetValue(90, 25);  // F = 90 degrees; the knob at 6 o'clock
    SurfaceDC surface(580, 560);
    wheel->Draw(surface.dc(), nullptr, nullptr);
    const POINT c = {290, 260};
    auto at = [&](double degrees, int radius) {
        const double a = degrees * kTruePi / 180;
        return surface.At(static_cast<int>(c.x + radius * std::cos(a)), static_cast<int>(c.y + radius * std::sin(a)));
    };
    EXPECT_EQ(0xFF0000FFu, at(-45, 220));  // inside the pie
    EXPECT_EQ(0u, at(45, 220));            // beyond it
    // The pie ends at 0 degrees. The end dot has a radius of 35, and 8 degrees along a path of 193
    // is only about 27 pixels away. The knob is set to 6 o'clock, clear of this spot.
    EXPECT_EQ(0xFF0000FFu, at(8, 193));    // the end dot reaches past the pie's edge
    EXPECT_EQ(0xFF7DCC18u, surface.At(c.x, c.y - 193));  // the opaque start dot
    EXPECT_EQ(0xFFFF0000u, surface.At(c.x, c.y + 193));  // the knob
}

}  // namespace
