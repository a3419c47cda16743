/*
 * Opens the real page on a message-only owner window and drives it with touches and the messages
 * its controls would send. A recording sink keeps the calls it gets, and the owner's queue is
 * searched for posted choices, so each test can compare both routes out of the page. The fixture
 * closes the page after each test and checks that its sink reference was given back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SkinFixture.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerTemplate.h"
#include "slide/WndlessSlideCtrl.h"
#include "wheel/WndlessWheelCtrl.h"
#include "wheelsetting/LayerWheelSetting2.h"

namespace {

// Records what the page tells its sink and answers taps with a prepared descriptor.
class RecordingSink : public IValueSettingChangeEvent {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Only counts: the sink is a member of the fixture, so reaching zero must not delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE OnValueChanged(int id, int index, int value) override {
        calls.push_back({L"value", id, index, value});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnItemSelected(int id, int choice, int entry, int* inOut, void** outDescriptor,
                                             void** outBlock) override {
        calls.push_back({L"select", id, choice, entry});
        // Closing the page passes null output pointers, so they are tested before an answer is
        // written.
        if (answer && inOut && outDescriptor && outBlock) {
            *inOut = answerTab;
            *outDescriptor = GlobalAlloc(GMEM_FIXED, sizeof(WHEEL_DESCRIPTOR));
            // The page frees the blocks with GlobalFree, so the answer is a fresh copy and the
            // test's descriptor stays intact.
            CopyMemory(*outDescriptor, answer, sizeof(WHEEL_DESCRIPTOR));
            *outBlock = GlobalAlloc(GMEM_FIXED, 16);
        }
        return S_OK;
    }
    // Leaves the changed flag at 0, so a tab click would not switch the page.
    HRESULT STDMETHODCALLTYPE OnQueryValue(int, int, int, int, int*, void**, void**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DrawEntryPicture(int id, int index, int entry, HDC, int width, int height) override {
        calls.push_back({L"draw", id, index, entry, width, height});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEntryText(int, int, int, LPWSTR) override { return S_OK; }
    int STDMETHODCALLTYPE GetEntryPath(int, int, int, LPWSTR) override { return 0; }

    struct Call {
        CString what;
        // The last two numbers default to 0, so value and select calls can be written with three.
        int a, b, c, d = 0, e = 0;
        bool operator==(const Call& o) const {
            return what == o.what && a == o.a && b == o.b && c == o.c && d == o.d && e == o.e;
        }
    };
    std::vector<Call> calls;
    int refs = 0;
    // Not owned; the descriptor must outlive the taps it answers. Null means the sink records the
    // call and gives no answer.
    const WHEEL_DESCRIPTOR* answer = nullptr;
    int answerTab = 0;
};

void PrintTo(const RecordingSink::Call& c, std::ostream* out) {
    *out << CStringA(c.what).GetString() << "(" << c.a << ", " << c.b << ", " << c.c << ", " << c.d << ", " << c.e
         << ")";
}

// The owner window: a message-only window whose WM_INT_BAR_CHOICE posts are taken back.
class ChoiceOwner : public CWnd {
public:
    ChoiceOwner() { CreateMessageOnly(); }
    ~ChoiceOwner() override { DestroyWindow(); }
    // Choices are posted, not sent, so they wait in the thread's queue until taken here. The
    // filter leaves other messages alone, and a second call returns only newer choices.
    std::vector<MSG> TakeChoices() {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessageW(&msg, m_hWnd, WM_INT_BAR_CHOICE, WM_INT_BAR_CHOICE, PM_REMOVE)) taken.push_back(msg);
        return taken;
    }
};

class WheelSettingTest : public GdiplusTest {
protected:
    // The local caption array may go away on return because the page copies its single text.
    // Returns null when the window cannot be created, which the tests assert on.
    CLayerWheelSetting2* Open(const WHEEL_DESCRIPTOR& descriptor, int pageId) {
        CStringArray captions;
        captions.Add(L"Battery");
        page.reset(new CLayerWheelSetting2(kLayer, &sink, descriptor, &captions, &owner, pageId));
        if (!page->Create(IDD_LAYER_SETTING, nullptr)) return nullptr;
        return page.get();
    }
    void TearDown() override {
        // The window is closed while the page object is still whole; the count is checked after
        // the reset because the page's destructor does the release.
        if (page) page->DestroyWindow();
        page.reset();
        EXPECT_EQ(sink.refs, 0);
    }

    const RECT kLayer = {0, 0, 1024, 600};
    SkinFolder skin;
    ChoiceOwner owner;
    RecordingSink sink;
    // Declared last and so destroyed first, before the sink and owner it points to.
    std::unique_ptr<CLayerWheelSetting2> page;
};

// A gauge over 0..100 in steps of 1 with value 42, whose taps report to the parent window.
const WHEEL_DESCRIPTOR kGauge = {kWheelTypeGauge, kWheelReportToParent, 0, 0, 100, 1, 42, 0, 0};

TEST_F(WheelSettingTest, GaugeShowsItsValueClampedIntoTheRange) {
    CLayerWheelSetting2* gauge = Open(kGauge, kMenuBatteryGauge);
    ASSERT_TRUE(gauge);
    EXPECT_EQ(sink.refs, 1);
    EXPECT_EQ(gauge->GetWheel()->GetValue(), 42);
    EXPECT_EQ(gauge->GetTabIndex(), 0);
    // The default speed 4.5 gives slider position 55.
    EXPECT_EQ(gauge->GetSlider()->GetValue(), 55);

    // Covers a value above the range, one below it, one inside, and a smaller maximum that pulls
    // 60 down to 50.
    struct {
        int maximum, value, shown;
    } cases[] = {{100, 130, 100}, {100, -5, 0}, {100, 77, 77}, {50, 60, 50}};
    for (const auto& c : cases) {
        gauge->SetRange(c.maximum, c.value);
        EXPECT_EQ(gauge->GetValue(), c.shown);
        EXPECT_EQ(gauge->GetWheel()->GetValue(), c.shown);
    }
}

TEST_F(WheelSettingTest, GaugeClosesOnAnyReleaseEvenOnTheWheel) {
    CLayerWheelSetting2* gauge = Open(kGauge, kMenuGauge);
    ASSERT_TRUE(gauge);
    const POINT centre = gauge->GetWheel()->GetTouchCentre();
    gauge->OnTouch(centre.x, centre.y, 0, 0, 0, 0, 0, 0);
    // Pressing alone must not close the gauge; only the release below does.
    EXPECT_TRUE(owner.TakeChoices().empty());
    gauge->OnTouch(centre.x + 5, centre.y, 2, 10, 0, 0, 0, 0);
    const std::vector<MSG> choices = owner.TakeChoices();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].wParam, static_cast<WPARAM>(kBarChoiceWheelPage));
    EXPECT_EQ(choices[0].lParam, 0);
    // The sink hears of the dismissal once and gets no value change, so the touch did not edit
    // anything.
    EXPECT_EQ(sink.calls, (std::vector<RecordingSink::Call>{{L"select", kSettingEventDismissed, 0, 0}}));
    EXPECT_EQ(gauge->GetValue(), 42);
    EXPECT_EQ(gauge->GetWheel()->GetDragState(), 0);  // the wheel never took the touch
}

TEST_F(WheelSettingTest, WheelNotificationsReachTheSinkAndTheOwner) {
    CLayerWheelSetting2* gauge = Open(kGauge, kMenuGauge);
    ASSERT_TRUE(gauge);
    const WPARAM wheel = CLayerWheelSetting2::kWheelId;
    // The notification code goes in the high word and the control id in the low word, as
    // WindowProc unpacks them.
    SendMessageW(gauge->m_hWnd, WM_WHEEL_NOTIFY, (kWheelValueChanged << 16) | wheel, 64);
    EXPECT_EQ(gauge->GetValue(), 64);
    SendMessageW(gauge->m_hWnd, WM_WHEEL_DRAWITEM, (48 << 16) | 10654, 0);
    SendMessageW(gauge->m_hWnd, WM_SLIDE_CHANGED, CLayerWheelSetting2::kSliderId, 20);
    // Slider position 20 means (100 - 20) / 10 = 8.0.
    EXPECT_DOUBLE_EQ(gauge->GetSpeed(), 8.0);
    EXPECT_EQ(sink.calls, (std::vector<RecordingSink::Call>{{L"value", kMenuGauge, 0, 64},
                                                            {L"draw", kMenuGauge, 0, 10654, 48, 48}}));

    // A tap on a wheel that reports to its parent posts the choice record.
    SendMessageW(gauge->m_hWnd, WM_WHEEL_NOTIFY, (kWheelHubTapped << 16) | wheel, 0);
    const std::vector<MSG> choices = owner.TakeChoices();
    ASSERT_EQ(choices.size(), 1u);
    // The pointer refers to a member of the page, so it can be read here while the page is still
    // open.
    const auto* choice = reinterpret_cast<const WHEEL_CHOICE*>(choices[0].lParam);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->sink, static_cast<void*>(&sink));
    EXPECT_EQ(choice->pageId, kMenuGauge);
    EXPECT_EQ(choice->tabIndex, 0);
    // The tap reports 64, the value set by the notification above, not the 42 the gauge was opened
    // with.
    EXPECT_EQ(choice->value, 64);
}

TEST_F(WheelSettingTest, TapAsksTheSinkWhichMayAnswerTheNextDescriptor) {
    // Type 3 is neither a gauge nor a list type, and report kind 0 sends the tap to the sink
    // instead of the owner.
    const WHEEL_DESCRIPTOR asking = {3, 0, 0, 0, 10, 1, 4, 0, 0};
    const WHEEL_DESCRIPTOR next = {3, 0, 0, 10, 20, 2, 15, 0, 0};
    CLayerWheelSetting2* wheelPage = Open(asking, 1200);
    ASSERT_TRUE(wheelPage);
    sink.answer = &next;
    sink.answerTab = 1;
    SendMessageW(wheelPage->m_hWnd, WM_WHEEL_NOTIFY, (kWheelHubTapped << 16) | CLayerWheelSetting2::kWheelId, 0);
    EXPECT_TRUE(owner.TakeChoices().empty());
    EXPECT_EQ(sink.calls, (std::vector<RecordingSink::Call>{{L"select", 1200, 0, 4}}));
    // The answer named tab 1 while the page was on tab 0, so its range 10..20 and value 15 replace
    // the old ones.
    EXPECT_EQ(wheelPage->GetTabIndex(), 1);
    EXPECT_EQ(wheelPage->GetMinimum(), 10);
    EXPECT_EQ(wheelPage->GetMaximum(), 20);
    EXPECT_EQ(wheelPage->GetWheel()->GetValue(), 15);

    // The same tab again: the answer is dropped (and freed).
    sink.answerTab = 1;
    sink.answer = &asking;
    SendMessageW(wheelPage->m_hWnd, WM_WHEEL_NOTIFY, (kWheelHubTapped << 16) | CLayerWheelSetting2::kWheelId, 0);
    // The ignored answer has a maximum of 10, so 20 shows that it was not applied.
    EXPECT_EQ(wheelPage->GetMaximum(), 20);
}

}  // namespace
