/*
 * Runs one bar window: a folded round button, or an open bar with tabs, indicators and up to two
 * icon rows. OnInitDialog creates the rows, and SetBarMode places bar and rows when the mode or
 * the layer changes. An open bar is composed into m_composed and blended from there until m_nLook
 * differs, while StepAnimation draws the folded button frame by frame. Touches arrive in layer
 * coordinates and go to the target picked at touch-down. A report to the sink may close the bar
 * from inside its own call, which is why BusyScope and DestroyWhenIdle work together.
 */
#include "bars/LayerBarSetting.h"

#include <algorithm>

#include "bars/BarBusyScope.h"
#include "bars/BarGeometry.h"
#include "bars/FoldedButtonFrames.h"
#include "bars/LayerBarSettingIV.h"
#include "controls/WndlessBtnCtrl.h"
#include "controls/WndlessSmallIndicator.h"
#include "imagecache/ImageCache.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerIconCtrl.h"

namespace {

const int kTabImage = 30001, kTabPressedImage = 30002;
const RECT kTabImageRect = {0, 0, 292, 81};
const COLORREF kTabCaptionColours[3] = {0x970F97, 0x646464, 0x212121};
const int kShadowImage = 30000;
const int kTvLabelImage = 30003, kMonitorLabelImage = 30004;
const int kIndicatorBackgroundImage = 30330;
// Brightness, battery, antenna: normal and disabled pictures.
const int kIndicatorImages[3][2] = {{30335, 30336}, {30331, 30332}, {30333, 30334}};
const int kBottomEdgeOffset = 4;

}  // namespace

// Takes a reference on the sink and the server, given back in the destructor. The mode is merely
// stored here, and OnInitDialog applies it once there is a window. Tab captions are copied when
// choiceCount equals the array's size; on a mismatch the bar has no tabs.
CLayerBarSetting::CLayerBarSetting(const RECT& layerRect, IValueSettingChangeEvent* sink, UINT templateId,
                                   const BAR_DESCRIPTOR* descriptor, int choiceCount, const CStringArray* choices,
                                   CWnd* parent, int barId, int barMode, LPCWSTR pathText,
                                   IPalmoItemServer* server, double scale)
    : CLayerBaseSetting(templateId, L"", layerRect, parent),
      m_nTemplateId(templateId),
      m_nBarId(barId),
      m_nBarMode(barMode),
      m_dScale(scale),
      m_pSink(sink),
      m_pServer(server),
      m_strPath(pathText ? pathText : L"") {
    m_nKindCode = kBarChoiceBar;
    if (m_pSink) m_pSink->AddRef();
    if (m_pServer) m_pServer->AddRef();
    if (choices && choiceCount > 0 && choiceCount == static_cast<int>(choices->GetSize()))
        for (int i = 0; i < choiceCount; ++i) m_choices.Add(choices->GetAt(i));
    m_ptFolded = InitialFoldedPosition(m_rcLayer, FoldedScale());
    if (descriptor) PushLevel(*descriptor, 0);
}

// DestroyWindow does most of this teardown itself; the calls are repeated for a bar whose window
// was not made or is already gone. The flag behind m_alive goes false first, so whoever still
// holds it can tell that the bar is ending.
CLayerBarSetting::~CLayerBarSetting() {
    *m_alive = false;
    if (IsWindow()) DestroyWindow();
    EndDrag();
    DestroyControls();
    FreeLevels();
    if (m_pBackEntry) m_pBackEntry->Release();
    if (m_pServer) m_pServer->Release();
    if (m_pSink) m_pSink->Release();
}

// The folded button scales with the image cache rather than with m_dScale, because DrawFolded
// draws its pictures at the size they have in the cache.
double CLayerBarSetting::FoldedScale() const {
    return m_pImageCache ? m_pImageCache->GetStandardScale() : 1.0;
}

// ---- set-up -------------------------------------------------------------------------

BOOL CLayerBarSetting::OnInitDialog() {
    CLayerBaseSetting::OnInitDialog();
    SetTimer(kRedrawTimer, kRedrawPeriodMs);
    // An animation begun before the window existed starts now.
    if (m_nAnimationKind != kFoldedNoAnimation) SetTimer(kAnimationTimer, kAnimationPeriodMs);

    RECT window = {};
    GetWindowRect(&window);
    const COLORREF colour = GetBarScheme(m_nColourScheme).colour;
    for (int i = 0; i < 2; ++i) {
        auto* row = new CLayerBarSettingIV(window, i, this, colour, m_dScale);
        if (!row->Create(m_nTemplateId, this)) {
            // A row that could not be created stays null in m_pRows; the layout, touch and key
            // code checks for that.
            delete row;
            continue;
        }
        m_pRows[i] = row;
        row->m_rcLayer = window;
        row->m_bSnapToWorkArea = FALSE;
        if (m_pGuiHost) m_pGuiHost->ShowObject(row, FALSE);
        else row->ShowWindow(SW_HIDE);
        // A disabled window gets no mouse or keyboard input from the system; touches reach the row
        // through the bar's OnTouch instead.
        row->EnableWindow(FALSE);
        row->SetZOrderMode(kTopMost);
        // Drawn once SetBarMode below has given it its own size.
    }
    SetBarMode(m_nBarMode);
    // Under a GUI host DrawContent stops after the base drawing until this is set, so the placing
    // done by SetBarMode above shows no half-built bar.
    m_bBuilt = true;
    CreateControls();
    PopulateSubBars();
    return TRUE;
}

void CLayerBarSetting::CreateControls() {
    const int count = static_cast<int>(m_choices.GetSize());
    // Ids run on without a gap: with three captions the tabs get kFirstTabId to kFirstTabId + 2
    // and the first indicator gets kFirstTabId + 3.
    int id = kFirstTabId;
    for (int i = 0; i < count; ++i) {
        auto button = std::make_unique<CWndlessBtnCtrl>(kTabImage, kTabPressedImage, 0, kTabImageRect, RECT{0, 0, 0, 0});
        const RECT r = BarTabButtonRect(BarTabSlot(i, count), m_dScale);
        button->Create(this, id++, &m_focus, &r);
        button->SetScale(m_dScale, 1.0, 1.0);
        button->EnableControl(TRUE);
        button->ShowControl(SW_SHOWNA);
        button->MoveControl(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        button->SetText(m_choices[i]);
        button->SetCaptionColors(kTabCaptionColours[0], kTabCaptionColours[1], kTabCaptionColours[2]);
        m_tabs.push_back(std::move(button));
    }
    for (int i = 0; i < kIndicatorCount; ++i) {
        auto indicator = std::make_unique<CWndlessSmallIndicator>(kIndicatorImages[i][0], kIndicatorImages[i][1],
                                                                  WM_INT_INDICATOR_CHANGED);
        const RECT r = BarIndicatorRect(i, m_dScale);
        indicator->Create(this, id++, &m_focus, &r);
        indicator->SetScale(m_dScale, 1.0, 1.0);
        // It starts disabled; ApplyIndicatorValue below enables it if the stored value is 0 or
        // more.
        indicator->EnableControl(FALSE);
        indicator->ShowControl(SW_SHOWNA);
        indicator->MoveControl(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        m_pIndicators[i] = std::move(indicator);
        ApplyIndicatorValue(i);
    }
    // The disabled button marks the current tab.
    if (kCurrentChoice < static_cast<int>(m_tabs.size())) m_tabs[kCurrentChoice]->EnableControl(FALSE);
    LookChanged();
}

void CLayerBarSetting::DestroyControls() {
    LookChanged();
    // The controls were created with &m_focus, so the list is emptied before they are freed and is
    // not left pointing at dead controls.
    m_focus.RemoveAll();
    for (auto& tab : m_tabs) tab->OnDestroy();
    m_tabs.clear();
    for (auto& indicator : m_pIndicators) {
        if (indicator) indicator->OnDestroy();
        indicator.reset();
    }
}

CWndlessBtnCtrl* CLayerBarSetting::GetTabButton(int index) const {
    return index >= 0 && index < static_cast<int>(m_tabs.size()) ? m_tabs[index].get() : nullptr;
}

// The result can be null for a valid index too, before CreateControls has run and after
// DestroyControls.
CWndlessSmallIndicator* CLayerBarSetting::GetIndicator(int index) const {
    return index >= 0 && index < kIndicatorCount ? m_pIndicators[index].get() : nullptr;
}

// ---- layout ---------------------------------------------------------------------------

void CLayerBarSetting::SetBarMode(int mode) {
    m_nBarMode = mode;
    LookChanged();
    const int layerWidth = m_rcLayer.right - m_rcLayer.left;
    if (mode == kBarModeFolded) {
        // m_ptFolded is a screen position while m_rcBar is relative to the layer: with the layer's
        // left edge at 1920 and the button at 2000, x becomes 80.
        const POINT at = {m_ptFolded.x - m_rcLayer.left, m_ptFolded.y - m_rcLayer.top};
        m_rcBar = ComputeFoldedRect(at, FoldedScale());
    } else {
        m_rcBar = ComputeBarRect(mode, layerWidth, m_dScale);
    }
    m_nWidth = m_nBaseWidth = m_rcBar.right - m_rcBar.left;
    m_nHeight = m_nBaseHeight = m_rcBar.bottom - m_rcBar.top;
    m_rcClip = m_rcLayer;
    if (IsWindow()) {
        PlaceInParent(&m_rcBar, TRUE);
        if (!m_pGuiHost) RedrawNowOrWhenShown();
    }
    // The rows take the bar's rectangle on the screen as their layer, but are placed by r, which
    // is relative to the bar.
    RECT absolute = m_rcBar;
    OffsetRect(&absolute, m_rcLayer.left, m_rcLayer.top);
    for (int i = 0; i < 2; ++i) {
        CLayerBarSettingIV* row = m_pRows[i];
        if (!row) continue;
        const RECT r = BarRowRect(i, m_dScale);
        row->m_rcLayer = absolute;
        row->m_rcClip = absolute;
        row->SetRowSize(r.right - r.left, r.bottom - r.top);
        row->PlaceInParent(&r, TRUE);
        if (!m_pGuiHost) row->RedrawNowOrWhenShown();
    }
    ShowSubBars(IsWindow() && IsBarShown());
}

void CLayerBarSetting::MoveTo(const RECT& layerRect) {
    // The button moves along with its layer, and the shift has to be worked out before m_rcLayer
    // is overwritten: a layer going from left 0 to 1920 takes a button at 200 to 2120.
    m_ptFolded.x += layerRect.left - m_rcLayer.left;
    m_ptFolded.y += layerRect.top - m_rcLayer.top;
    m_rcLayer = layerRect;
    SetBarMode(m_nBarMode);
}

void CLayerBarSetting::SetFoldedPosition(POINT screen) {
    // In an open mode the point is just stored and takes effect at the next
    // SetBarMode(kBarModeFolded).
    m_ptFolded = screen;
    if (m_nBarMode == kBarModeFolded) SetBarMode(kBarModeFolded);
}

bool CLayerBarSetting::IsBarShown() {
    if (m_pGuiHost) return (m_pGuiHost->IsObjectShown(this) & 0xFF) == 1;
    return IsWindowVisible() != FALSE;
}

void CLayerBarSetting::ShowSubBars(bool barShown) {
    for (int i = 0; i < 2; ++i) {
        CLayerBarSettingIV* row = m_pRows[i];
        if (!row) continue;
        // Folded shows no row, two-row mode shows both, and the other open modes show row 0 alone.
        const bool show = barShown && m_nBarMode != kBarModeFolded && (m_nBarMode == kBarModeTwoRows || i == 0);
        if (m_pGuiHost) {
            m_pGuiHost->ShowObject(row, show);
            continue;
        }
        // Drawn before it shows; one never drawn is drawn by the show, once.
        if (show) row->RedrawNowOrWhenShown();
        row->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    }
}

void CLayerBarSetting::ShowBar(bool show) {
    if (m_pGuiHost) m_pGuiHost->ShowObject(this, show);
    else ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void CLayerBarSetting::OnWindowPosChanged(WINDOWPOS* pos) {
    CLayerBaseSetting::OnWindowPosChanged(pos);
    // The rows have a visibility of their own, so they follow the bar from here, whichever call
    // showed or hid it.
    if (pos->flags & SWP_SHOWWINDOW) ShowSubBars(true);
    if (pos->flags & SWP_HIDEWINDOW) ShowSubBars(false);
    if (m_nBarMode == kBarModeFolded && !(pos->flags & SWP_NOMOVE)) {
        // Only the folded button's own moves count (not the set-up's full-layer placing).
        RECT window = {};
        GetWindowRect(&window);
        // Computed at the origin, the rectangle's right and bottom are the button's width and
        // height; a window of any other size leaves m_ptFolded alone.
        const RECT folded = ComputeFoldedRect({0, 0}, FoldedScale());
        if (window.right - window.left == folded.right && window.bottom - window.top == folded.bottom)
            m_ptFolded = {window.left, window.top};
    }
}

// ---- indicators and entries -------------------------------------------------------------

void CLayerBarSetting::SetIndicatorValue(int index, int value) {
    if (index < 0 || index >= kIndicatorCount) return;
    // Kept too when the controls are not made yet: they take it as they are made.
    m_indicatorValues[index] = value;
    ApplyIndicatorValue(index);
}

void CLayerBarSetting::ApplyIndicatorValue(int index) {
    CWndlessSmallIndicator* indicator = GetIndicator(index);
    if (!indicator) return;
    const int value = m_indicatorValues[index];
    // A negative value disables the indicator and is not passed on to it; 0 and above enable it
    // first and then set the value if it differs.
    if (value < 0) {
        if (indicator->IsEnabled()) indicator->EnableControl(FALSE);
    } else {
        if (!indicator->IsEnabled()) indicator->EnableControl(TRUE);
        if (indicator->GetValue() != value) indicator->SetValue(value);
    }
    LookChanged();
}

void CLayerBarSetting::RemoveEntry(IPalmoItemClient* item) {
    if (m_pRows[0]) m_pRows[0]->RemoveItemIcon(item);
}

void CLayerBarSetting::RefreshSubBars() {
    for (CLayerBarSettingIV* row : m_pRows)
        if (row) row->MarkAllRebuild();
    UpdateTitle();
}

void CLayerBarSetting::ResetSubBars() {
    // Icons and highlight (index -1 clears it) are dropped before the refill, so nothing of the
    // former content carries over.
    for (CLayerBarSettingIV* row : m_pRows)
        if (row) {
            row->ClearItems();
            row->FocusIconAt(-1, FALSE, TRUE);
        }
    // Inside a level the row shows its back entry again, or every entry after it
    // would be reported one place off.
    if (GetBackEntryFlag() && m_nBarMode != kBarModeTwoRows && m_pRows[0]) ShowLevelInRow(0);
    else PopulateSubBars();
}

// ---- drawing --------------------------------------------------------------------------------

// The cache holds the pictures already scaled to the monitor: they are drawn at (or
// within a pixel of) their own size, where the default interpolation is exact and
// many times cheaper than the bicubic one.
void CLayerBarSetting::DrawImage(CDC* dc, int id, int x, int y) {
    if (CGdipImgHelper* image = m_pImageCache ? m_pImageCache->GetImage(id) : nullptr) image->DrawAt(dc, x, y);
}

void CLayerBarSetting::DrawImageIn(CDC* dc, int id, const RECT& r) {
    if (CGdipImgHelper* image = m_pImageCache ? m_pImageCache->GetImage(id) : nullptr)
        image->Draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CLayerBarSetting::DrawContent(CDC* dc) {
    CLayerBaseSetting::DrawContent(dc);
    if (!dc || (m_pGuiHost && !m_bBuilt)) return;
    if (m_nBarMode == kBarModeFolded) {
        DrawFolded(dc);
        return;
    }
    // A change of size, for example from one row to two, needs a new bitmap; otherwise the
    // existing one is reused.
    if (m_composed.Width() != m_nWidth || m_composed.Height() != m_nHeight) {
        m_composed.Destroy();
        if (!m_composed.Create(m_nWidth, m_nHeight) || !m_composed.EnsureDC()) {
            DrawOpenBar(dc);  // no memory for the copy: drawn directly
            return;
        }
        // The bitmap is new, so the stamp of the old one must not pass for current in the
        // comparison below.
        m_nComposedLook = 0;
    }
    if (m_nComposedLook != m_nLook) {
        // Without clearing, partly transparent pictures would blend onto the previous composition
        // and grow denser.
        m_composed.Clear();
        CBorrowedDC composed(m_composed.GetDC());
        DrawOpenBar(&composed);
        m_nComposedLook = m_nLook;
    }
    // AC_SRC_ALPHA takes the transparency from each pixel and expects premultiplied colours; the
    // constant 255 adds no fading of its own.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc->GetSafeHdc(), 0, 0, m_nWidth, m_nHeight, m_composed.GetDC(), 0, 0, m_nWidth, m_nHeight, blend);
}

void CLayerBarSetting::DrawOpenBar(CDC* dc) {
    const bool twoRows = m_nBarMode == kBarModeTwoRows;
    if (twoRows) {
        DrawImageIn(dc, kTvLabelImage, BarTvLabelRect(m_dScale));
        DrawImageIn(dc, kMonitorLabelImage, BarMonitorLabelRect(m_dScale));
    } else {
        DrawImageIn(dc, kIndicatorBackgroundImage, BarIndicatorBackgroundRect(m_dScale));
    }
    // The order matters from here on: enabled tabs lie under the shadow and the edge pictures,
    // while the disabled one, the current tab, is painted last and lies on top.
    for (auto& tab : m_tabs)
        if (tab->IsEnabled()) tab->Paint(dc, TRUE);
    if (!twoRows)
        for (auto& indicator : m_pIndicators)
            if (indicator) indicator->Paint(dc, TRUE);
    DrawImage(dc, kShadowImage, 0, BarShadowY(0, m_dScale));
    if (twoRows) DrawImage(dc, kShadowImage, 0, BarShadowY(1, m_dScale));
    const int count = static_cast<int>(m_choices.GetSize());
    const int firstTab = GetBarScheme(m_nColourScheme).firstTabImage;
    // Each tab short of kMaxTabs moves one picture on: a full set uses firstTab, two fewer use
    // firstTab + 2, and a larger count is held at firstTab.
    DrawImage(dc, firstTab + std::max(kMaxTabs - count, 0), 0, 0);
    DrawImage(dc, firstTab + kBottomEdgeOffset, 0, BarBottomEdgeY(twoRows, m_dScale));
    for (auto& tab : m_tabs)
        if (!tab->IsEnabled()) tab->Paint(dc, TRUE);
}

void CLayerBarSetting::DrawFolded(CDC* dc) {
    if (!m_pImageCache) return;
    const FoldedFrame frame = ComputeFoldedFrame(m_nFrame);
    const double s = FoldedScale();
    auto draw = [&](int id, int x, int y, BYTE alpha) {
        CGdipImgHelper* image = m_pImageCache->GetImage(id);
        if (!image) return;
        // The picture belongs to the cache, so its alpha is put back after drawing; otherwise its
        // next use would inherit this frame's fade.
        const int keep = image->m_nAlpha;
        image->m_nAlpha = alpha;
        image->Draw(dc, x, y, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()), TRUE);
        image->m_nAlpha = keep;
    };
    // Painted from back to front: background, disc, case, focus ring. The empty frame has neither
    // disc nor case parts, so nothing is drawn for it.
    if (frame.caseParts) draw(kFoldedBackgroundImage, 0, 0, frame.caseAlpha);
    if (frame.disc) {
        const RECT disc = FoldedDiscRect(frame.discPosition, s);
        draw(frame.discImage, disc.left, disc.top, frame.discAlpha);
    }
    if (frame.caseParts) {
        draw(frame.caseImage, 0, 0, frame.caseAlpha);
        const POINT ring = FoldedFocusRingPosition(s);
        draw(kFoldedFocusRingImage, ring.x, ring.y, frame.caseAlpha);
    }
}

// ---- folded-button animations -------------------------------------------------------------------

void CLayerBarSetting::BeginAnimation(int kind) {
    // Sets the counters and leaves the drawing to StepAnimation. For kFoldedHide, which is {9, 16,
    // 23}, m_nFrame starts at 8: seven ticks draw frames 9 to 15, and the eighth reaches 16 and
    // ends on frame 23. Beginning another animation replaces a running one, whose end action is
    // then dropped.
    const FoldedAnimation animation = GetFoldedAnimation(static_cast<FoldedAnimationKind>(kind));
    m_nAnimationKind = kind;
    m_nFrame = animation.first - 1;  // the first tick shows the first frame
    m_nEndFrame = animation.end;
    // The timer ticks only while an animation runs.
    if (IsWindow()) SetTimer(kAnimationTimer, kAnimationPeriodMs);
}

void CLayerBarSetting::StartShowAnimation() {
    if (m_nBarMode != kBarModeFolded) return;
    // The empty frame is drawn before the window is shown, so that showing it does not flash the
    // picture left from last time.
    m_nFrame = kFoldedEmptyFrame;
    m_nAnimationKind = kFoldedNoAnimation;
    if (IsWindow()) Redraw(FALSE, FALSE, 0);
    ShowBar(true);
    BeginAnimation(kFoldedShow);
}

void CLayerBarSetting::StartHideAnimation() {
    if (m_nBarMode == kBarModeFolded) BeginAnimation(kFoldedHide);
}

void CLayerBarSetting::PrepareCloseAnimation() {
    if (m_nBarMode != kBarModeFolded) return;
    BeginAnimation(kFoldedClose);
    // The tap's answer shows at once instead of a timer period later.
    StepAnimation();
}

void CLayerBarSetting::StepAnimation() {
    // KillTimer does not take back a timer message that is already queued, so a late tick can
    // still arrive after the end.
    if (m_nAnimationKind == kFoldedNoAnimation) return;
    if (++m_nFrame < m_nEndFrame) {
        DrawFrame();
        return;
    }
    // The kind is cleared and the timer stopped before the last frame is drawn, so a new animation
    // begun by the frame listener keeps its state and its timer.
    const int kind = m_nAnimationKind;
    m_nAnimationKind = kFoldedNoAnimation;
    if (IsWindow()) KillTimer(kAnimationTimer);
    m_nFrame = GetFoldedAnimation(static_cast<FoldedAnimationKind>(kind)).restFrame;
    DrawFrame();
    if (kind == kFoldedHide) ShowBar(false);
    if (kind == kFoldedClose) {
        // This is posted, so the owner resets the menu after the current tick has returned.
        if (HWND parent = OwnerHwnd()) ::PostMessageW(parent, WM_INT_HIDE_AND_RESET_MENU, 0, 0);
    }
}

void CLayerBarSetting::DrawFrame() {
    // The listener also hears of a frame whose Redraw failed, with shown false.
    const bool shown = Redraw(FALSE, FALSE, 0) != FALSE;
    if (m_frameListener) m_frameListener(m_nFrame, shown);
}

// ---- window ----------------------------------------------------------------------------------------

void CLayerBarSetting::OnTimer(UINT_PTR id) {
    switch (id) {
    case kRedrawTimer:
        if (m_bRedrawNeeded && !m_pGuiHost) {
            // The flag is cleared before drawing, so a request raised during Redraw waits for the
            // next tick instead of being lost. Several requests within one period cost a single
            // redraw.
            m_bRedrawNeeded = false;
            Redraw(FALSE, FALSE, 0);
        }
        return;
    case kAnimationTimer:
        StepAnimation();
        return;
    default:
        CLayerBaseSetting::OnTimer(id);
    }
}

LRESULT CLayerBarSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INT_INDICATOR_CHANGED:
        LookChanged();
        return 0;
    case NOTIFY_BAR_SETTING_IV_FOCUS_CHANGED:
        OnRowFocusChanged(static_cast<int>(wParam));
        return 0;
    case NOTIFY_BAR_SETTING_IV_AT_REST:
        if (m_rowRestListener) m_rowRestListener(static_cast<int>(wParam));
        return 0;
    case WM_INT_IV_DRAG_OUT:
        // This message is sent, not posted: the row waits for the answer, and StartDrag's result
        // tells it whether the touch has become a drag.
        return StartDrag(static_cast<int>(wParam), lParam != 0);
    default:
        return CLayerBaseSetting::WindowProc(message, wParam, lParam);
    }
}

BOOL CLayerBarSetting::DestroyWindow() {
    // The drag and the timers end first, then the rows go before the levels whose entries they
    // show. The pointers are cleared on the way because the destructor runs part of this again.
    EndDrag();
    if (IsWindow()) {
        KillTimer(kRedrawTimer);
        KillTimer(kAnimationTimer);
    }
    for (CLayerBarSettingIV*& row : m_pRows) {
        if (!row) continue;
        if (row->IsWindow()) row->DestroyWindow();
        delete row;
        row = nullptr;
    }
    DestroyControls();
    FreeLevels();
    if (m_pBackEntry) {
        m_pBackEntry->Release();
        m_pBackEntry = nullptr;
    }
    return CLayerBaseSetting::DestroyWindow();
}

void CLayerBarSetting::DestroyWhenIdle() {
    // A busy bar is still on the call stack, so it is hidden and marked for deletion instead of
    // being freed under its own caller.
    if (m_nBusy > 0) {
        m_bDeletePending = true;
        if (IsWindow()) ShowBar(false);
        return;
    }
    DestroyNow();
}

void CLayerBarSetting::DestroyNow() {
    // The window goes first, while the object is still whole. As this ends in delete this, the bar
    // must have been made with new, and a caller may not touch it afterwards.
    if (IsWindow()) DestroyWindow();
    delete this;
}

// ---- touches and keys ---------------------------------------------------------------------------

void CLayerBarSetting::Dismiss() {
    // Choice 0 is posted before the sink hears of the dismissal. The sink may close the bar in
    // answer, so callers hold a BusyScope across this call.
    PostChoice(0);
    if (m_pSink) m_pSink->OnItemSelected(kSettingEventDismissed, 0, 0, nullptr, nullptr, nullptr);
}

void CLayerBarSetting::OnTouch(int x, int y, int phase, int gesture, int dx, int dy, double vx, double vy) {
    if (m_bDropping) return;  // a second drop of the same entry would insert it twice
    CLayerBaseSetting::OnTouch(x, y, phase, gesture, dx, dy, vx, vy);
    BusyScope busy(this);
    // Layer coordinates become bar coordinates: with the bar's left edge at 300, a touch at x 420
    // is at 120 in the bar. Rows and drags both work with these.
    const POINT at = {x - m_rcBar.left, y - m_rcBar.top};
    m_ptLastTouch = at;
    if (phase == 0 && !m_pDragIcon) {  // a new touch-down while dragging keeps dragging
        const bool rows = m_nBarMode != kBarModeFolded;
        const RECT bar = {0, 0, m_nWidth, m_nHeight};
        const RECT row0 = BarRowRect(0, m_dScale), row1 = BarRowRect(1, m_dScale);
        // The target chosen at touch-down holds until phase 2 unless a drag takes over, so a
        // finger that slides off a row still drives it. A touch on the bar beside the rows gets no
        // target and does not dismiss the bar.
        if (rows && m_pRows[0] && PtInRect(&row0, at)) m_nTouchTarget = kTargetRow0;
        else if (rows && m_nBarMode == kBarModeTwoRows && m_pRows[1] && PtInRect(&row1, at))
            m_nTouchTarget = kTargetRow1;
        else if (!PtInRect(&bar, at)) m_nTouchTarget = kTargetOutside;
        else m_nTouchTarget = kTargetNone;
    }
    switch (m_nTouchTarget) {
    case kTargetRow0:
    case kTargetRow1:
        // The subtraction needs kTargetRow1 to follow kTargetRow0 directly. The row may send
        // WM_INT_IV_DRAG_OUT during this call, so StartDrag can run before it returns.
        m_pRows[m_nTouchTarget - kTargetRow0]->OnTouch(at.x, at.y, phase, gesture, dx, dy, vx, vy);
        break;
    case kTargetDragging:
        DragTouch(at, phase);
        break;
    case kTargetOutside:
        if (phase == 2) {
            // The target is reset before Dismiss, which may let the owner close the bar. A touch
            // that began on the bar and ends outside does not come here.
            m_nTouchTarget = kTargetNone;
            Dismiss();
        }
        break;
    default:
        break;
    }
    // The bar may be gone after the calls above. The scope lives on the stack and can still tell,
    // so it is asked before a member is touched again.
    if (!busy.Alive()) return;
    if (phase == 2) m_nTouchTarget = kTargetNone;
}

void CLayerBarSetting::EnableKeyInput(int on) {
    // Two-row mode ignores the request, off as well as on, and keeps the former setting.
    if (m_nBarMode == kBarModeTwoRows) return;
    m_bKeyInput = on;
    if (m_pRows[0]) m_pRows[0]->EnableKeyInput(on);
}

int CLayerBarSetting::OnKeyInput(int key, int state) {
    if (!m_bKeyInput) return 0;
    const int kKeyClose = 4;
    // Other states of this key go on to row 0 like the other keys. A dismissal answers 1, and 0 is
    // returned when key input is off or there is no row.
    if (key == kKeyClose && state == 1) {
        BusyScope busy(this);
        Dismiss();
        return 1;
    }
    return m_pRows[0] ? m_pRows[0]->OnKeyInput(key, state) : 0;
}
