/*
 * Runs a page that edits one number with a wheel, a speed slider and tab buttons. The descriptor
 * is stored first, then OnInitDialog lays out and creates the controls, and RefreshControls hands
 * them the stored state. Afterwards the controls report through WindowProc, which updates the
 * descriptor and tells the sink. A sink may answer a tap or a tab click with a new descriptor,
 * which goes back through ApplyDescriptor. Changes of look mostly just set m_bRedrawNeeded, and
 * the redraw timer turns that into one Redraw when no host draws the page.
 */
#include "wheelsetting/LayerWheelSetting2.h"

#include "controls/WndlessSmallBtnCtrl.h"
#include "imagecache/ImageCache.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerTemplate.h"
#include "slide/WndlessSlideCtrl.h"
#include "wheel/WndlessWheelCtrl.h"

namespace {

const UINT kFlipRedrawMessage = WM_APP + 100;
const UINT kRedrawPeriodMs = 30;

// Keys of the key-navigation interface.
enum : int { kKeyClose = 4, kKeyPreviousTab = 1000, kKeyNextTab = 1001, kKeyTap = 2000 };

// What the inside of the dial shows for a descriptor type: a gauge shows its number.
int ItemKindForType(int type) { return type == kWheelTypeGauge ? 3 : 1; }

bool IsListType(int type) { return type >= 12 && type <= 16; }

}  // namespace

CLayerWheelSetting2::CLayerWheelSetting2(const RECT& layerRect, IValueSettingChangeEvent* sink,
                                         const WHEEL_DESCRIPTOR& descriptor, const CStringArray* captions,
                                         CWnd* parent, int pageId)
    : CLayerBaseSetting(IDD_LAYER_SETTING, L"", layerRect, parent, kLayerStylePlain), m_pSink(sink),
      m_nPageId(pageId) {
    m_nKindCode = kBarChoiceWheelPage;
    // The page holds its own reference to the sink, given back in the destructor.
    if (m_pSink) m_pSink->AddRef();
    if (captions && captions->GetSize() == 1) m_captions.Add(captions->GetAt(0));
    // No control exists yet, so this stores the descriptor and resets the speed; OnInitDialog
    // pushes it all to the wheel later.
    ApplyDescriptor(descriptor, 0);
}

CLayerWheelSetting2::~CLayerWheelSetting2() {
    DestroyControls();
    if (m_pSink) m_pSink->Release();
}

// Replaces what the page edits and shows. A list type (12 to 16) keeps its list handle and leaves
// the page's current range and step in place; another type brings its own range and has the list
// cleared.
void CLayerWheelSetting2::ApplyDescriptor(const WHEEL_DESCRIPTOR& descriptor, int tabIndex) {
    m_descriptor = descriptor;
    m_nType = descriptor.type;
    m_nTabIndex = tabIndex;
    if (!IsListType(m_nType)) {
        m_nMinimum = descriptor.minimum;
        m_nMaximum = descriptor.maximum;
        m_nStep = descriptor.step;
        m_descriptor.list = 0;
    }
    if (m_pWheel) m_pWheel->SetSelectedIndex(tabIndex);
    RefreshControls();
}

void CLayerWheelSetting2::RefreshControls() {
    // A refresh drops the speed the user chose: 4.5 puts the slider at 100 - 45 = 55.
    m_dSpeed = kDefaultSpeed;
    if (m_pSlider) m_pSlider->SetValue(SliderValueForSpeed(m_dSpeed));
    if (!m_pWheel) return;
    m_pWheel->SetCaptions(m_nTabCount, m_captions);
    m_pWheel->SetSelectedIndex(m_nTabIndex);
    m_pWheel->SetRange(m_dSpeed, m_nStep, m_nMinimum, 0, m_nMaximum);
    m_pWheel->SetValue(kValueAngle, m_descriptor.value);
    const int kind = ItemKindForType(m_nType);
    // CreateControls already records the kind it built the wheel with, so the wheel is switched
    // only when a new type needs the other kind, for example 3 for a gauge after 1.
    if (kind != m_nItemKind) {
        m_nItemKind = kind;
        m_pWheel->SetItemKind(kind);
    }
    m_pWheel->ClearItems(static_cast<COLORREF>(m_descriptor.wheelValue2));
    m_pWheel->SetItems(TRUE);
    m_bRedrawNeeded = true;
}

// The bounds are set before the value so that clamping uses the new ones: SetRange(50, 60) shows
// 50.
void CLayerWheelSetting2::SetRange(int maximum, int value) {
    m_nMinimum = 0;
    m_nMaximum = maximum;
    m_nStep = 1;
    SetValue(value);
}

void CLayerWheelSetting2::SetValue(int value) {
    m_descriptor.value = ClampWheelValue(value, m_nMinimum, m_nMaximum);
    // Before the wheel exists the clamped value is just stored, and RefreshControls passes it on
    // once the controls are created.
    if (!m_pWheel) return;
    m_pWheel->SetRange(m_dSpeed, m_nStep, m_nMinimum, 0, m_nMaximum);
    // The knob stays where it is, whereas RefreshControls turns it to kValueAngle.
    m_pWheel->SetValue(m_pWheel->GetKnobAngle(), m_descriptor.value);
    m_bRedrawNeeded = true;
}

// The order matters: the controls are created from m_layout, and scaling and RefreshControls need
// the controls.
BOOL CLayerWheelSetting2::OnInitDialog() {
    CLayerBaseSetting::OnInitDialog();
    SetTimer(kRedrawTimer, kRedrawPeriodMs);
    CImageCache* cache = CImageCache::Instance();
    const double scale = cache ? cache->GetStandardScale() : 1.0;
    m_layout = LayoutWheelSetting(m_rcLayer.right - m_rcLayer.left, m_rcLayer.bottom - m_rcLayer.top, scale);
    CreateControls();
    m_pWheel->SetScale(scale, 1.0, 1.0);
    m_pWheel->UpdateLayout();
    m_pSlider->SetScale(scale, 1.0, 1.0);
    m_pSlider->UpdateLayout();
    for (auto& tab : m_pTabs) {
        if (!tab) continue;
        tab->SetScale(scale, 1.0, 1.0);
        tab->UpdateLayout();
    }
    RefreshControls();
    return TRUE;
}

// The wheel comes first because the slider is constructed around the wheel's touch centre. Slots
// of m_pTabs from m_nTabCount on stay null, so loops over the array test each pointer.
void CLayerWheelSetting2::CreateControls() {
    m_nItemKind = ItemKindForType(m_nType);
    m_pWheel.reset(new CWndlessWheelCtrl(kWheelDialForm, m_nItemKind, TRUE, WM_WHEEL_PAGE_CHANGED));
    m_pWheel->Create(this, kWheelId, &m_focus, &m_layout.wheel);
    m_pWheel->StartInertia();

    const POINT centre = m_pWheel->GetTouchCentre();
    m_pSlider.reset(new CWndlessSlideCtrl(centre.x, centre.y));
    m_pSlider->Create(this, kSliderId, &m_focus, &m_layout.slider);

    for (int i = 0; i < m_nTabCount; ++i) {
        const RECT& r = m_layout.tabs[i];
        const RECT image = {0, 0, 136, 136};  // design units of every tab picture
        m_pTabs[i].reset(new CWndlessSmallBtnCtrl(kTabImageId + i, image, m_layout.tabMargins[i],
                                                  WM_WHEEL_PAGE_CHANGED));
        // Tab ids run on from kFirstTabId; WindowProc subtracts it again to get the tab index.
        m_pTabs[i]->Create(this, kFirstTabId + i, &m_focus, &r);
    }
}

// Empties the focus manager before freeing the controls that were created with it. Both
// DestroyWindow and the destructor come here; a second run finds null pointers and does no harm.
void CLayerWheelSetting2::DestroyControls() {
    m_focus.RemoveAll();
    for (auto& tab : m_pTabs) tab.reset();
    m_pSlider.reset();
    m_pWheel.reset();
}

void CLayerWheelSetting2::DrawContent(CDC* pDC) {
    CLayerBaseSetting::DrawContent(pDC);
    if (HasHost()) return;  // a compositor draws the controls itself
    // Later controls cover earlier ones where their rectangles overlap: the wheel lies over the
    // tabs and the slider over the wheel.
    for (auto& tab : m_pTabs)
        if (tab) tab->Paint(pDC, TRUE);
    if (m_pWheel) m_pWheel->Paint(pDC, TRUE);
    if (m_pSlider) m_pSlider->Paint(pDC, TRUE);
}

BOOL CLayerWheelSetting2::DestroyWindow() {
    DestroyControls();
    // The timers belong to the window, so they are killed while it still exists.
    if (IsWindow()) {
        KillTimer(kRedrawTimer);
        KillTimer(kKeyRepeatTimer);
        KillTimer(kSpareTimer);
    }
    return CLayerBaseSetting::DestroyWindow();
}

// Destroys nothing itself. The owner gets a choice with a zero lParam, unlike the record a tap
// posts, and the sink gets null output pointers because no answer is wanted.
void CLayerWheelSetting2::RequestClose() {
    PostChoice(0);
    if (m_pSink) m_pSink->OnItemSelected(kSettingEventDismissed, 0, 0, nullptr, nullptr, nullptr);
}

// The first control that takes the touch ends the handling. On a page that is not a gauge, a
// release (phase 2) that no control takes closes it too.
void CLayerWheelSetting2::OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) {
    CLayerBaseSetting::OnTouch(x, y, phase, gesture, dx, dy, vx, vy);
    const BOOL release = phase == 2;
    if (!IsGauge()) {
        if (m_pWheel && m_pWheel->OnTouch(x, y, release)) return;
        if (m_pSlider && m_pSlider->OnTouch(x, y, release)) return;
        for (auto& tab : m_pTabs)
            if (tab && tab->OnTouch(x, y, release)) return;
    }
    if (release) RequestClose();
}

void CLayerWheelSetting2::OnTimer(UINT_PTR id) {
    if (id == kRedrawTimer) {
        if (m_bRedrawNeeded && !HasHost()) {
            // Cleared before drawing, so a change flagged during Redraw is kept for the next tick.
            m_bRedrawNeeded = false;
            Redraw(FALSE, FALSE, 0);
        }
        return;
    }
    CLayerBaseSetting::OnTimer(id);
}

void CLayerWheelSetting2::OnWheelTapped() {
    if (m_descriptor.reportKind == kWheelReportToParent) {
        // The record is a member because the owner reads it through the posted pointer after this
        // method has returned.
        m_choice = {m_pSink, m_nPageId, m_nTabIndex, m_descriptor.value};
        PostChoice(reinterpret_cast<LPARAM>(&m_choice));
        return;
    }
    if (!m_pSink) return;
    // If the sink leaves these alone, the null descriptor makes ReadSinkDescriptor fail and the
    // page stays as it is.
    int tab = -1;
    void* descriptor = nullptr;
    void* block = nullptr;
    m_pSink->OnItemSelected(m_nPageId, m_nTabIndex, m_descriptor.value, &tab, &descriptor, &block);
    WHEEL_DESCRIPTOR next;
    // An answer for the current tab is ignored: on tab 0 an answer for tab 1 is applied, and a
    // second one for tab 1 is not.
    if (tab != m_nTabIndex && ReadSinkDescriptor(descriptor, &next)) ApplyDescriptor(next, tab);
    FreeSinkBlocks(descriptor, block);
}

// Asks the sink before switching. The tab changes only if the sink sets the changed flag, and a
// click on the current tab never applies an answer.
void CLayerWheelSetting2::OnTabClicked(int tab) {
    if (!m_pSink) return;
    int changed = 0;
    void* descriptor = nullptr;
    void* block = nullptr;
    m_pSink->OnQueryValue(m_nPageId, m_nTabIndex, tab, m_descriptor.value, &changed, &descriptor, &block);
    // Another tab with a changed answer: the sink's descriptor, or the page's own copy.
    if (changed && tab != m_nTabIndex) {
        WHEEL_DESCRIPTOR next = m_descriptor;
        // The result can be ignored: on failure next still holds the page's own descriptor, so the
        // new tab keeps the same range and value.
        ReadSinkDescriptor(descriptor, &next);
        ApplyDescriptor(next, tab);
    }
    FreeSinkBlocks(descriptor, block);
}

// Leaves out untouched when it returns false. GlobalSize may report more than was asked for, hence
// a minimum size and not an exact one.
bool CLayerWheelSetting2::ReadSinkDescriptor(void* descriptor, WHEEL_DESCRIPTOR* out) {
    // The sink allocated it; a block too small to be a descriptor is not read.
    if (!descriptor || GlobalSize(descriptor) < sizeof(WHEEL_DESCRIPTOR)) return false;
    CopyMemory(out, descriptor, sizeof(WHEEL_DESCRIPTOR));
    return true;
}

// The page owns both blocks once the sink returns, so callers free them whether or not the answer
// was used. The second block is not read here.
void CLayerWheelSetting2::FreeSinkBlocks(void* descriptor, void* block) {
    if (descriptor) GlobalFree(descriptor);
    if (block) GlobalFree(block);
}

void CLayerWheelSetting2::OnWheelNotify(int code, LPARAM lParam) {
    if (code == kWheelValueChanged) {
        // The wheel already shows this value, so it is stored and reported but not sent back to
        // the wheel.
        m_descriptor.value = static_cast<int>(lParam);
        if (m_pSink) m_pSink->OnValueChanged(m_nPageId, m_nTabIndex, m_descriptor.value);
    } else if (code == kWheelHubTapped) {
        OnWheelTapped();
    }
}

LRESULT CLayerWheelSetting2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kFlipRedrawMessage:
    case WM_WHEEL_PAGE_CHANGED:
        m_bRedrawNeeded = true;
        return 0;
    case WM_WHEEL_NOTIFY:
        OnWheelNotify(HIWORD(wParam), lParam);
        return 0;
    case WM_SLIDE_CHANGED:
        // Position 20 gives speed (100 - 20) / 10 = 8.0, which lasts until the next
        // RefreshControls.
        m_dSpeed = SpeedForSliderValue(static_cast<int>(lParam));
        if (m_pWheel) m_pWheel->SetRange(m_dSpeed, m_nStep, m_nMinimum, 0, m_nMaximum);
        return 0;
    case WM_SMALLBTN_CLICKED: {
        const int tab = static_cast<int>(LOWORD(wParam)) - kFirstTabId;
        // Ids outside the page's tabs are swallowed without effect.
        if (tab >= 0 && tab < m_nTabCount) OnTabClicked(tab);
        return 0;
    }
    case WM_WHEEL_DRAWITEM:
        // The low word names the entry; the high word is one side of a square, passed as both
        // width and height.
        if (m_pSink)
            m_pSink->DrawEntryPicture(m_nPageId, m_nTabIndex, LOWORD(wParam), reinterpret_cast<HDC>(lParam),
                                      HIWORD(wParam), HIWORD(wParam));
        return 0;
    default:
        return CLayerBaseSetting::WindowProc(message, wParam, lParam);
    }
}

void CLayerWheelSetting2::EnableKeyInput(int on) { m_bKeyInput = on; }

// Returns 0 only while key input is off. Otherwise the key counts as handled, even when its state
// is not 1 or the key is unknown.
int CLayerWheelSetting2::OnKeyInput(int key, int state) {
    if (!m_bKeyInput) return 0;
    if (state != 1) return 1;
    switch (key) {
    case kKeyClose:
        RequestClose();
        break;
    case kKeyPreviousTab:
    case kKeyNextTab: {
        // Steps through the tabs and the "no tab" position before the first.
        int next = m_nTabIndex + (key == kKeyNextTab ? 1 : -1);
        // With one tab, both keys alternate between 0 and -1: next from 0 gives 1, which wraps to
        // -1, and previous from -1 gives -2, which wraps to 0. The sink is not asked and the
        // descriptor stays.
        if (next >= m_nTabCount) next = -1;
        if (next < -1) next = m_nTabCount - 1;
        m_nTabIndex = next;
        if (m_pWheel) m_pWheel->SetSelectedIndex(next);
        m_bRedrawNeeded = true;
        break;
    }
    case kKeyTap:
        OnWheelTapped();
        break;
    default:
        break;
    }
    return 1;
}
