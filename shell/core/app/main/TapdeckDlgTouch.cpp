// The touch side of the main dialog: choosing the touch device, the touch
// library's notifications and the road of one touch to the layer it landed on.
#include "TapdeckDlg.h"

#include "TapdeckApp.h"
#include "Trace.h"
#include "classlib/HandlingWatch.h"
#include "layers/LayerBaseMessage.h"
#include "layers/LayerMaker.h"
#include "remote/LayerRemoteControl.h"
#include "selection/SelectionRules.h"
#include "settings/TdSetting.h"
#include "textinput/LayerTextInputSetting.h"
#include "textinput/TextInputMgr.h"
#include "touchpad/LayerTouchPad.h"
#include "wheelsetting/LayerWheelSetting2.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The rotation the library reports for a screen upside down.
constexpr int kRotationUpsideDown = 3;
// How long the monitor's backlight answer may take after the question.
constexpr DWORD kBacklightAnswerMs = 2000;

// A page's handling of a touch, by phase, where a slow one is told (worded apart from
// the touch road's own lines, which readers of the trace count).
const char* const kTouchOnPage[] = {"the page's handling of a touch's start", "the page's handling of a touch's move",
                                    "the page's handling of a touch's end"};

}  // namespace

int CTapdeckDlg::SelectTouchDevice(WORD wantedId) {
    if (!m_pTouchApi || !m_pSettings) return 0;
    const int count = TouchDeviceCountNow();
    const LPCWSTR monitor = m_selection.GetSelectedMonitorDevice();
    PMR_TOUCH_DEVICE_INFO chosen = {};
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        PMR_TOUCH_DEVICE_INFO info;
        if (!GetTouchDevice(i, info)) continue;
        wchar_t hid[260], display[36];
        ReadFixedText(info.hidInstance, hid);
        ReadFixedText(info.displayName, display);
        if (ContainsNoCase(m_selection.m_devicesInUse, hid)) continue;  // another instance serves it
        if (wantedId != 0) found = info.deviceId == wantedId;
        else found = monitor && _wcsicmp(display, monitor) == 0;
        if (found) chosen = info;
    }
    if (!found) {
        TdTrace("no touch device for %ls", monitor ? monitor : L"this monitor");
        return 0;
    }
    const WORD id = chosen.deviceId;
    m_selection.SetInitDone(&chosen);
    m_pTouchApi->SelectDevice(id);
    wchar_t adapter[20];
    ReadFixedText(chosen.adapterText, adapter);
    TapdeckApp()->LoadDeviceProfile(adapter);
    TdTrace("touch device %u selected (type %d, adapter %ls)", id, chosen.deviceType, adapter);

    const RECT r = m_selection.GetSelectedMonitorRect();
    const int width = r.right - r.left, height = r.bottom - r.top;
    m_calibration.SetScreenSize(width, height);
    m_calibration.SetRawSize(kTouchRawSize, kTouchRawSize);
    m_calibration.m_dScaleX = static_cast<double>(width) / kTouchRawSize;
    m_calibration.m_dScaleY = static_cast<double>(height) / kTouchRawSize;
    int model = m_selection.GetTargetPmrType(chosen.deviceType);
    m_calibration.SetModel(model, &r);

    SetTimer(TIMER_POSITION_POLL, 1000);
    if (m_pTouchApi->m_pfnRequestBrandelPosition) m_pTouchApi->m_pfnRequestBrandelPosition(id);
    if (model == 0) model = m_selection.GetTargetPmrType(chosen.deviceType);
    m_pSettings->m_bWirelessFeatureSupported = (model >= 107 && model <= 109);
    if (m_pSettings->m_bWirelessFeatureSupported && id && m_pTouchApi->m_pfnRequestBatteryChargeStatus) {
        m_pTouchApi->m_pfnRequestBatteryChargeStatus(id);
    }
    RequestBacklightStatus(id);

    CXmlProfile& profile = TapdeckApp()->m_profile;
    profile.WriteInt(L"PmrDevice", L"Type", model);
    profile.WriteString(L"PmrDevice", L"Serial", adapter);
    profile.WriteInt(L"FwVersion", L"major", chosen.firmwareMajor);
    profile.WriteInt(L"FwVersion", L"minor", chosen.firmwareMinor);
    profile.WriteInt(L"FwVersion", L"build", chosen.firmwareBuild);
    TapdeckApp()->SaveProfile();

    m_pSettings->m_nQuickLaunchAutoRun = profile.GetInt(L"Option", L"QuickLaunchAutoRun", 2);
    m_pSettings->m_bBrightnessSupported = !(model == 106 || model == 111);
    int minimum = 0, maximum = 0, step = 0, current = 0;
    if (m_pSettings->m_bBrightnessSupported && m_pTouchApi->m_pfnGetBrRange &&
        m_pTouchApi->m_pfnGetBrRange(id, &minimum, &maximum, &step) == 0) {
        if (m_pTouchApi->m_pfnGetBr) m_pTouchApi->m_pfnGetBr(id, &current);
        m_pSettings->SetBrightnessRange(maximum, minimum, step, current);
    }
    if (m_companion) m_companion->AnnounceRunningOn(monitor);
    return 1;
}

void CTapdeckDlg::OnTouchApiNotify(WPARAM code, LPARAM lParam) {
    const WORD id = PmrClientLParamId(lParam);
    const WORD value = PmrClientLParamValue(lParam);
    const bool matching = id == SelectedId();
    switch (code) {
    case PMRNOTI_DEVICELIST_CHANGED:
        if (m_pTouchApi && m_selection.m_bInitDone) OnDeviceListChanged();
        break;
    case PMRNOTI_TOUCH_START:
    case PMRNOTI_TOUCH_END:
    case PMRNOTI_TOUCH_MOVE:
        // The event block is the touch library's, sent from this thread; the same code
        // sent from elsewhere points at nothing of ours (posted ones never get here).
        if (SentFromAnotherThread()) break;
        if (HoldTouchWhileKeyboardStarts(code, reinterpret_cast<const PMR_TOUCH_EVENT*>(lParam))) break;
        OnLibraryTouch(code, reinterpret_cast<const PMR_TOUCH_EVENT*>(lParam));
        break;
    case PMRNOTI_SAFE_TO_UNLOAD_API: OnSafeToUnload(); break;
    case PMRNOTI_DISPLAY_INFO_CHANGED:
        // These two carry the device id in the low word.
        if (m_pTouchApi && m_selection.m_bInitDone && value == SelectedId()) OnDisplayInfoChanged(value);
        break;
    case PMRNOTI_DISPLAY_PROP_HANDLED:
        // Nothing changed: it only ends the wait of a display change.
        if (!m_pTouchApi || !m_selection.m_bInitDone || value != SelectedId() ||
            m_displaySelection == DisplaySelection::none)
            break;
        SetTimer(TIMER_RELAYOUT, 30);
        ReleaseDisplaySelection();
        break;
    case PMRNOTI_FLIP_STATE_DETECTED:
        // The library reports 0 (upright) or 1 (flipped); any other value is not its.
        if (!matching || value > 1) break;
        if (!IsFlipConfirmed(id, value)) {
            TdTrace("flip report %u not confirmed by the library", value);
            break;
        }
        m_selection.m_nFlipState = value;
        TdTrace("screen %s", value ? "flipped" : "not flipped");
        if (m_companion) {
            m_companion->CheckCompanionAlive();
            m_companion->PostToClaimant(TD_LUMBRA_FLIP_STATE, value == 1 ? 1 : 0);
        }
        break;
    case PMRNOTI_BRANDEL_POSITION:
        if (!matching) break;
        KillTimer(TIMER_POSITION_POLL);
        if (static_cast<int16_t>(value) != m_selection.m_nDockingPosition) {
            m_selection.m_nDockingPosition = static_cast<int16_t>(value);
            TdTrace("docking position %d", m_selection.m_nDockingPosition);
            ApplyPositionFlip();
        }
        break;
    case PMRNOTI_BATTERY_CHARGE_STATUS:
        if (!matching) break;
        if (m_pBattery) m_pBattery->SetChargeState(value);
        if (m_pTouchApi && m_pTouchApi->m_pfnRequestBatteryChargeLevel) m_pTouchApi->m_pfnRequestBatteryChargeLevel(id);
        break;
    case PMRNOTI_BATTERY_CHARGE_LEVEL:
        if (!matching || !m_pBattery) break;
        if (m_pBattery->AddLevelSample(value) == -1 && m_pTouchApi && m_pTouchApi->m_pfnRequestBatteryChargeLevel) {
            m_pTouchApi->m_pfnRequestBatteryChargeLevel(id);
        }
        break;
    case PMRNOTI_KEY_DOWN:
        if (matching && value >= 0x42 && value <= 0x44) StartKeyRepeat(0, value);
        break;
    case PMRNOTI_KEY_UP:
        if (!matching) break;
        if (value == 0x41) {
            const BOOL on = m_selection.m_bBacklightOn ? FALSE : TRUE;
            if (m_pTouchApi && m_pTouchApi->m_pfnSetBacklightStatus &&
                m_pTouchApi->m_pfnSetBacklightStatus(id, on) == 0) {
                m_selection.m_bBacklightOn = on;
                TdTrace("backlight %s", on ? "on" : "off");
            }
        } else if (value >= 0x42 && value <= 0x44) {
            StartKeyRepeat(2, value);
        }
        break;
    case PMRNOTI_BACKLIGHT_STATUS:
        if (matching) OnBacklightStatus(value);
        break;
    default: break;
    }
}

void CTapdeckDlg::OnLibraryTouch(WPARAM code, const PMR_TOUCH_EVENT* event) {
    ++m_nTouchCallbacks;
    OnTouchEvent(code, event);
    if (--m_nTouchCallbacks > 0 || !m_bQuitAfterTouchCallback) return;
    // Still inside the library's send: the quit decided meanwhile is finished from the
    // main loop, once the library has returned.
    PostMessage(WM_INT_QUIT);
}

void CTapdeckDlg::OnDeviceListChanged() {
    const RECT before = m_selection.GetSelectedMonitorRect();
    wchar_t selectedHid[260];
    ReadFixedText(m_selection.m_device.hidInstance, selectedHid);
    for (int i = 0, n = TouchDeviceCountNow(); i < n; ++i) {
        PMR_TOUCH_DEVICE_INFO info;
        wchar_t hid[260];
        if (!GetTouchDevice(i, info)) continue;
        ReadFixedText(info.hidInstance, hid);
        if (_wcsicmp(hid, selectedHid) != 0) continue;
        KillTimer(TIMER_DEVICE_GONE);
        m_selection.UpdateDeviceInfo(&info);  // ids change with every refresh
        ResetBatteryCurve();
        if (m_pTouchApi->m_pfnStartHandle) m_pTouchApi->m_pfnStartHandle();
        m_pTouchApi->SelectDevice(info.deviceId);
        if (!SameRect(before, m_selection.GetSelectedMonitorRect())) SetTimer(TIMER_RELAYOUT, 30);
        ReleaseDisplaySelection();
        TdTrace("touch device found again as %u", info.deviceId);
        return;
    }
    TdTrace("touch device gone");
    m_selection.m_device.deviceId = 0;
    SetTimer(TIMER_DEVICE_GONE, 10000);
}

void CTapdeckDlg::OnDisplayInfoChanged(WORD id) {
    // The library changed its record of the device: what it holds now tells whether
    // anything changed at all.
    for (int i = 0, n = TouchDeviceCountNow(); i < n; ++i) {
        PMR_TOUCH_DEVICE_INFO info;
        if (!GetTouchDevice(i, info) || info.deviceId != id) continue;
        wchar_t now[36], held[36];
        ReadFixedText(info.displayName, now);
        ReadFixedText(m_selection.m_device.displayName, held);
        if (_wcsicmp(now, held) == 0 && SameRect(info.monitorRect, m_selection.m_device.monitorRect)) return;
        m_selection.UpdateDeviceInfo(&info);
        SetTimer(TIMER_RELAYOUT, 30);
        ReleaseDisplaySelection();
        return;
    }
}

bool CTapdeckDlg::IsFlipConfirmed(WORD id, int flipped) {
    // The library calls its screen flipped when it reports it upside down; a report
    // that says otherwise is not the library's.
    if (!m_pTouchApi || !m_pTouchApi->m_pfnGetScreenRotate) return true;
    int rotation = 0;
    m_pTouchApi->m_pfnGetScreenRotate(id, &rotation);
    return (rotation == kRotationUpsideDown ? 1 : 0) == (flipped == 1 ? 1 : 0);
}

void CTapdeckDlg::RequestBacklightStatus(WORD id) {
    if (m_pTouchApi && m_pTouchApi->m_pfnRequestBacklightStatus && m_pTouchApi->m_pfnRequestBacklightStatus(id) == 0) {
        m_backlightAskedAt = ::GetTickCount();
    }
}

void CTapdeckDlg::OnBacklightStatus(WORD value) {
    // The monitor answers only the program's own question; a report nobody asked for
    // (any process can post one) would otherwise make every touch be dropped.
    if (!m_backlightAskedAt || ::GetTickCount() - *m_backlightAskedAt > kBacklightAnswerMs) {
        TdTrace("backlight report %u not asked for", value);
        return;
    }
    m_selection.m_bBacklightOn = value == 1;
    TdTrace("backlight %s", value == 1 ? "on" : "off");
    // "Off" is taken but does not end the question: another process may post it ahead
    // of the monitor, whose "on" still counts then. Only "on" answers it for good; an
    // "on" posted by someone else at worst lets touches through, as before the question.
    if (value == 1) m_backlightAskedAt.reset();
}

void CTapdeckDlg::RequestScreenFlip(bool query) {
    if (!m_pTouchApi) return;
    if (query) {
        if (m_pTouchApi->m_pfnRequestScreenFlipState) m_pTouchApi->m_pfnRequestScreenFlipState(SelectedId());
        return;
    }
    const LPCWSTR key = PositionFlipKey(m_selection.m_nDockingPosition);
    TapdeckApp()->m_profile.WriteInt(L"ScreenFlip", key, m_selection.m_nFlipState == 0 ? 1 : 0);
    TapdeckApp()->SaveProfile();
    if (m_pTouchApi->m_pfnRequestScreenFlip) m_pTouchApi->m_pfnRequestScreenFlip(SelectedId());
}

void CTapdeckDlg::ApplyPositionFlip() {
    const int position = m_selection.m_nDockingPosition;
    const int wanted =
        TapdeckApp()->m_profile.GetInt(L"ScreenFlip", PositionFlipKey(position), DefaultFlipOfPosition(position));
    if (wanted != m_selection.m_nFlipState && m_pTouchApi) RequestScreenFlip(false);
}

void CTapdeckDlg::StartKeyRepeat(int mode, WORD key) {
    if (mode == 2) {
        KillTimer(TIMER_KEY_REPEAT);
        m_heldKey.Release();
        return;
    }
    if (mode == 0) {
        KillTimer(TIMER_KEY_REPEAT);
        SetTimer(TIMER_KEY_REPEAT, key == 0x42 ? 1000 : 200);
        if (m_pSettings) SetKeyBrightness(m_heldKey.Press(key, m_pSettings->m_nBrightnessPercent));
        return;
    }
    const int brightness = m_pSettings ? m_heldKey.Repeat(m_pSettings->m_nBrightnessPercent) : -1;
    if (brightness < 0) {
        TdTrace("key 0x%x held: its repeat ends", key);
        StartKeyRepeat(2, key);
        return;
    }
    SetKeyBrightness(brightness);
}

void CTapdeckDlg::SetKeyBrightness(int brightness) {
    if (brightness >= 0) DoCommand(WM_INT_SET_BRIGHTNESS, brightness, 0, false);
}

void CTapdeckDlg::ClearProfileFlagAndSave() {
    m_bCalibrationMode = FALSE;
    TapdeckApp()->SaveProfile();
}

void CTapdeckDlg::OnTouchEvent(WPARAM code, const PMR_TOUCH_EVENT* event) {
    LARGE_INTEGER arrived;
    QueryPerformanceCounter(&arrived);
    const char* notTaken = TouchNotTakenBecause(event);
    if (notTaken) {
        // Said once a touch, as it begins: a touch the monitor's user made and the
        // program left alone tells why.
        if (code == PMRNOTI_TOUCH_START && event)
            TdTrace("left a touch beginning on device %u alone: %s", static_cast<unsigned>(event->deviceId), notTaken);
        // Once the monitor is chosen but no device was found for it, the touch of a
        // device tells which one is ours; before the choice nothing is decided.
        if (event && m_pTouchApi && m_selection.m_bBacklightOn && !m_selection.m_bInitDone && code == PMRNOTI_TOUCH_END &&
            m_bMonitorChosen)
            SelectTouchDevice(event->deviceId);
        return;
    }
    if (event->motion) m_motion = *event->motion;
    else m_motion = {};

    const BOOL flipped = m_selection.m_nFlipState == 1;
    const POINT raw = RawPointOfEvent(event->x, event->y, flipped);
    if (m_bCalibrationMode) {
        // The calibration view samples the raw points itself.
        const int rawPhase = code == PMRNOTI_TOUCH_START ? 0 : (code == PMRNOTI_TOUCH_MOVE ? 1 : 2);
        if (m_pOpenDetailView) m_pOpenDetailView->OnTouch(raw.x, raw.y, rawPhase, 0, 0, 0, 0.0, 0.0);
        return;
    }

    POINT screen = {};
    m_calibration.Transform(flipped, raw.x, raw.y, &screen);
    m_motion.x = screen.x;
    m_motion.y = screen.y;
    if (code == PMRNOTI_TOUCH_START) m_jitter.Start(screen.x, screen.y, m_motion);
    else m_jitter.Next(screen.x, screen.y, m_motion);
    ScaleMotionToPixels(m_motion, flipped, m_calibration.m_dScaleX, m_calibration.m_dScaleY);

    const int phase = code == PMRNOTI_TOUCH_START ? 0 : (code == PMRNOTI_TOUCH_MOVE ? 1 : 2);
    // With the performance counter of the event's arrival: the touch road's time.
    TdTrace("%s", TouchTraceLine(phase, raw, screen, arrived.QuadPart).c_str());
    DispatchTouch(phase);
}

const char* CTapdeckDlg::TouchNotTakenBecause(const PMR_TOUCH_EVENT* event) const {
    if (!event) return "no event";
    if (!m_pTouchApi) return "no touch library";
    if (!m_selection.m_bBacklightOn) return "the monitor's backlight is off";
    if (!m_selection.m_bInitDone) return "no touch device is chosen yet";
    if (m_companion && m_companion->ClaimsDisplay()) return "the companion program has the monitor";
    if (event->deviceId != SelectedId()) return "another device than the monitor's";
    return nullptr;
}

int CTapdeckDlg::HitTest(POINT pt) {
    TouchScene scene;
    scene.menuState = m_nMenuState;
    auto describe = [this](const CWnd* layer, HitLayer& out) {
        out.shown = IsLayerShown(layer);
        out.rect = LayerRectInDialog(layer, m_hWnd);
    };
    if (m_pTextInputCtrl) {
        // The keyboard program's areas, in its coordinates: the monitor's.
        scene.hasTextInputControl = true;
        for (int i = 0, n = m_pTextInputCtrl->GetKeyCount(); i < n; ++i) {
            scene.textInputAreas.push_back(m_pTextInputCtrl->GetKeyRect(i));
        }
        scene.textInputFixedAreas[0] = m_pTextInputCtrl->GetResultRect();
        scene.textInputFixedAreas[1] = m_pTextInputCtrl->GetInputArea();
    }
    describe(m_pTextInputLayer, scene.textInputLayer);
    describe(m_pSettingCenter, scene.settingCenter);
    describe(m_pInfoPage, scene.infoPage);
    describe(BarLayer(m_pFloatBar), scene.floatBar);
    describe(BarLayer(m_pSubMenuBar), scene.subMenuBar);
    describe(m_pTouchPad, scene.touchPad);
    describe(m_pRemoteControl, scene.remoteControl);
    if (m_pRemoteControl && m_pRemoteControl->HasOpenBars()) {
        // Its bars lie outside the page: the page takes every touch while one is open.
        scene.remoteHasSubPanels = true;
        GetClientRect(&scene.remoteClientRect);
    }
    return HitTestTouch(scene, pt, &m_nTextInputPart);
}

int CTapdeckDlg::ClassifyGesture(int phase, const PMR_MOTION_RECORD* motion) {
    if (!motion || !m_pTouchApi) return GESTURE_NONE;
    if (phase != 2) return GestureWhileTouching(motion->state);
    int longPress = 0, moved = 0, swipe = 0, few = 0;
    if (m_pTouchApi->m_pfnGetCurTouchInfo) m_pTouchApi->m_pfnGetCurTouchInfo(SelectedId(), &longPress, &moved, &swipe, &few);
    return GestureAtEnd(longPress, moved, swipe);
}

void CTapdeckDlg::LayerTouch(CLayerBaseSetting* page, int phase, int gesture) {
    if (!page) return;
    CHandlingScope handling(kTouchOnPage[phase], &typeid(*page));
    page->OnTouch(m_motion.x, m_motion.y, phase, gesture, m_motion.dx, m_motion.dy, m_motion.vx, m_motion.vy);
}

void CTapdeckDlg::DispatchTouch(int phase) {
    if (phase == 0) m_nHitCode = HitTest({m_motion.x, m_motion.y});
    if (m_nHitCode == HIT_NONE) return;
    const int gesture = ClassifyGesture(phase, &m_motion);
    if (phase == 2) TdTrace("gesture %d on hit %d in menu state %d", gesture, m_nHitCode, m_nMenuState);
    switch (m_nHitCode) {
    case HIT_BACKGROUND:
        if (m_nMenuState == 1001) {
            if (m_pMouse) m_pMouse->OnTouch(m_motion, phase == 2);
            if (phase == 0) KillTimer(TIMER_HIDE_FLOAT_BAR);
            if (phase == 2) SetTimer(TIMER_HIDE_FLOAT_BAR, 3000);
        } else if (phase == 2) {
            PostMessage(WM_INT_LAUNCH_MENU, 1001, 0);
        }
        break;
    case HIT_FLOAT_BAR: OnFloatBarTouch(phase, gesture); break;
    case HIT_TEXT_INPUT_CONTROL:
        // The keyboard program takes its keys as the mouse clicks them.
        if (m_nMenuState == 1007 && m_pMouse) m_pMouse->OnTouch(m_motion, phase == 2);
        break;
    case HIT_TEXT_INPUT_LAYER:
        if (m_nMenuState == 1007) LayerTouch(m_pTextInputLayer, phase, gesture);
        break;
    case HIT_SUB_MENU_BAR: LayerTouch(BarLayer(m_pSubMenuBar), phase, gesture); break;
    case HIT_TOUCH_PAD:
        if (m_pTouchPad) {
            CHandlingScope handling(kTouchOnPage[phase], &typeid(*m_pTouchPad));
            const MouseTouchRecord record = TouchRecordOf(m_motion);
            m_pTouchPad->OnTouch(m_motion.x, m_motion.y, phase, &record);
        }
        break;
    case HIT_REMOTE_CONTROL: LayerTouch(m_pRemoteControl, phase, gesture); break;
    case HIT_SETTING_CENTER: LayerTouch(m_pSettingCenter, phase, gesture); break;
    case HIT_INFO_PAGE: LayerTouch(m_pInfoPage, phase, gesture); break;
    default: break;
    }
}
