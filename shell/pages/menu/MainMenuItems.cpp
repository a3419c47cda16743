/*
 * Builds the main menu tree and turns the activation of an entry into a command for the item
 * server. The menu makes its entries in its constructor; one of them is the settings root, which
 * holds settings, which hold choices. Root, settings and choices share one class and are told
 * apart by level (0 for root and settings, 1 for choices) and setting type. PopulateChildren
 * clears and rebuilds the children from the settings store, and a setting with a current choice
 * keeps that choice's position as its own value. A choice's value is what OnActivate sends.
 */
#include "menu/MainMenuItems.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "classlib/Gdi.h"
#include "imagecache/ImageCache.h"
#include "imghelper/GdipImgHelper.h"
#include "itemserver/ItemCommands.h"
#include "launcher/LauncherFiles.h"
#include "settings/TdSetting.h"
#include "sysutil/Folders.h"
#include "tasks/AppManItem.h"

namespace {

struct MenuEntry {
    int itemId;
    int captionId;
    int imageId;
};

// Halves go away from zero: 48.5 becomes 49.
int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

CPalmoItemMainMenu::CPalmoItemMainMenu(IPalmoItemServer* server, CTdSetting* settings)
    : CPalmoItemContainBase([&] {
          PalmoItemInit init;
          init.server = server;
          return init;
      }()),
      m_pSettings(settings ? settings : CTdSetting::Instance()) {
    // Runs last, because building the entries needs both the server and m_pSettings. Called from a
    // constructor, it reaches this class's own version and not one of a derived class.
    PopulateChildren(1);
}

LPCWSTR STDMETHODCALLTYPE CPalmoItemMainMenu::GetCaption() {
    if (!m_pServer) return L"Tapdeck";
    LPCWSTR text = m_pServer->GetLanguageString(1);
    // Kept in a member because the caller gets a bare pointer; it holds until the next call
    // assigns the title again.
    m_strTitle = text ? text : L"";
    return m_strTitle;
}

int STDMETHODCALLTYPE CPalmoItemMainMenu::PopulateChildren(int) {
    // Cleared first, so that a rebuild replaces the entries and does not add them a second time.
    ClearChildren();
    // An unknown string id, or no server at all, gives an empty caption and never a null one.
    auto text = [&](int id) -> CString {
        LPCWSTR t = m_pServer ? m_pServer->GetLanguageString(id) : nullptr;
        return t ? CString(t) : CString();
    };
    auto addAppMan = [&](int itemId, LPCWSTR caption, int imageId, int mode) {
        auto* item = new CPalmoItemAppMan(caption, imageId, 0, mode, 0, itemId, nullptr, m_pServer);
        item->SetParent(this);
        AddChild(item);
    };
    auto addBarUi = [&](int itemId, int captionId, int imageId) {
        const CString caption = text(captionId);
        BarUiInit init = MakeBarUiInit(m_pServer, imageId, 0, caption, 0, itemId);
        init.parent = this;
        AddChild(new CPalmoItemBarUi(init));
    };
    addAppMan(1003, L"Quick Launch", -1, kAppManQuickLaunch);
    addAppMan(1004, text(2), 30100, kAppManLauncher);
    // The one conditional entry: left out only when settings exist and say that no TV screen is
    // free. The order of these calls is the order in the menu.
    if (!m_pSettings || !m_pSettings->m_bNoFreeTvScreen) addAppMan(1005, text(3), 30101, kAppManTasksByScreen);
    addAppMan(1006, text(4), 30102, kAppManWindowList);
    addBarUi(1007, 5, 30106);
    addBarUi(1008, 6, 30107);
    addBarUi(1009, 7, 30105);
    // Made at level 0 with the root type, so its own PopulateChildren builds the list of settings.
    // It gets the same settings store as the menu.
    auto* settings = new CPalmoItemTdSetting(1010, 0, text(8), 30108, 0, kSettingRoot, m_pServer, m_pSettings);
    settings->SetParent(this);
    AddChild(settings);
    addBarUi(1011, 9, 22600);
    return GetChildCount();
}

CPalmoItemTdSetting::CPalmoItemTdSetting(int itemId, int level, LPCWSTR caption, int imageId, int index,
                                         int settingType, IPalmoItemServer* server, CTdSetting* settings)
    : CPalmoItemBarUi(MakeBarUiInit(server, imageId, index, caption, level, itemId)),
      m_nSettingType(settingType),
      m_pSettings(settings ? settings : CTdSetting::Instance()) {}

// Positions count from 1 for the listed times because position 0 belongs to the fixed first choice
// with value 0. So 1000 ms, at index 3, gives 4, and 250 ms, which is not listed, gives 0. The
// list must stay the same as the one in BuildChoices.
int CPalmoItemTdSetting::FocusReturnPosition(int ms) {
    const int times[] = {50, 100, 500, 1000, 2000, 3000, 4000, 5000};
    for (int i = 0; i < 8; ++i)
        if (times[i] == ms) return i + 1;
    return 0;
}

// Rounds down to the nearest offered level: 74 gives position 2, the choice 50. Values below 0
// land on position 0 and values above 100 on position 4.
int CPalmoItemTdSetting::BrightnessPosition(int percent) {
    if (percent <= 24) return 0;
    if (percent <= 49) return 1;
    if (percent <= 74) return 2;
    if (percent <= 99) return 3;
    return 4;
}

// Needs GDI+ to be started. The caller's list is emptied first, so it ends up empty when no family
// is found.
void CPalmoItemTdSetting::ListFontFamilies(CStringArray* names) {
    names->RemoveAll();
    Gdiplus::InstalledFontCollection fonts;
    const INT count = fonts.GetFamilyCount();
    if (count <= 0) return;
    std::vector<Gdiplus::FontFamily> families(static_cast<size_t>(count));
    INT found = 0;
    fonts.GetFamilies(count, families.data(), &found);
    // Goes by the number really filled in, which can be lower than the count asked for before.
    for (INT i = 0; i < found; ++i) {
        // LF_FACESIZE characters is the room GetFamilyName requires for a name.
        WCHAR name[LF_FACESIZE] = {};
        families[static_cast<size_t>(i)].GetFamilyName(name);
        if (_wcsicmp(name, L"aharoni") != 0) names->Add(name);
    }
}

// The server writes its answer through the address of a local, so this command must be sent and
// not posted: the address is good only until this method returns. Without a server or an answer
// the mode stays 0, which callers treat as neither 3 nor 4.
int CPalmoItemTdSetting::MouseMode() {
    int mode = 0;
    if (m_pServer) m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_GET_MOUSE_MODE,
                                          reinterpret_cast<WPARAM>(&mode), 0, false);
    return mode;
}

CPalmoItemTdSetting* CPalmoItemTdSetting::AddChoice(LPCWSTR caption, int imageId, INT_PTR value, BYTE state) {
    // The child count is read before the choice is added, so it is the new choice's own position,
    // starting at 0. Item id and setting type are taken over from the setting; only level 1 marks
    // it as a choice.
    auto* choice = new CPalmoItemTdSetting(m_nItemId, 1, caption, imageId, GetChildCount(), m_nSettingType, m_pServer,
                                           m_pSettings);
    choice->SetParent(this);
    choice->SetValue(value);
    choice->SetStateFlag(state);
    AddChild(choice);
    return choice;
}

int STDMETHODCALLTYPE CPalmoItemTdSetting::PopulateChildren(int) {
    ClearChildren();
    // Choices are the leaves of the tree and have no children.
    if (m_nLevel != 0) return 0;
    if (m_nSettingType == kSettingRoot) BuildSettings();
    else BuildChoices();
    return GetChildCount();
}

// Makes the root's children. The table order is the menu order, and a false last column leaves a
// setting out. Without a settings store the brightness, display and wireless rows are left out;
// the display row also needs at least two free TV screens, since with one there is nothing to
// choose.
void CPalmoItemTdSetting::BuildSettings() {
    struct Entry {
        int type, itemId, captionId, imageId;
        bool shown;
    };
    const CTdSetting* s = m_pSettings;
    const Entry entries[] = {
        {kSettingCalibration, 1101, 15, 30109, true},
        {kSettingBrightness, 1109, 30, 30304, s && s->m_bBrightnessSupported},
        {kSettingMouseMode, 1100, 16, -1, true},
        {kSettingFocusReturn, 1110, 31, 30310, true},
        {kSettingDisplay, 1102, 18, 30110, s && s->CountFreeTvScreens() > 1},
        {kSettingLanguage, 1103, 21, 30111, true},
        {kSettingFont, 1111, 22, 30116, true},
        {kSettingQuickLaunchAutoRun, 1108, 32, 30300, true},
        {kSettingWireless, 1104, 24, 30112, s && s->m_bWirelessFeatureSupported},
        {kSettingInformation, 1107, 29, 30115, true},
    };
    for (const Entry& e : entries) {
        if (!e.shown) continue;
        const CString caption = LanguageString(e.captionId);
        // Still level 0, but with its own type, so that the new item builds choices when it is
        // populated in turn.
        auto* item = new CPalmoItemTdSetting(e.itemId, 0, caption, e.imageId, 0, e.type, m_pServer, m_pSettings);
        item->SetParent(this);
        AddChild(item);
    }
}

// Adds one choice for each value on offer and stores the position of the current one as this
// setting's value. The early returns for a missing settings store leave both the list empty and
// the value as it was.
void CPalmoItemTdSetting::BuildChoices() {
    CTdSetting* s = m_pSettings;
    // Stays 0 when nothing matches, which selects the first choice.
    INT_PTR selected = 0;
    switch (m_nSettingType) {
    case kSettingDisplay: {
        if (!s) return;
        int number = 0;
        for (POSITION pos = s->m_TvScreens.GetHeadPosition(); pos;) {
            CTvScreen& screen = s->m_TvScreens.GetNext(pos);
            // Skipped before the number is raised, so the touch monitor leaves no gap: with the
            // touch monitor first and two others after it, these become Display1 and Display2.
            if (screen.m_bTouchMonitor) continue;
            CString caption;
            caption.Format(L"Display%d (%d x %d)", ++number, screen.m_rect.right - screen.m_rect.left,
                           screen.m_rect.bottom - screen.m_rect.top);
            // Read before AddChoice, so the count is the position this screen is about to take.
            if (screen.m_bChosen) selected = GetChildCount();
            // The value is the number shown, from 1, while the selection is a position from 0.
            // Activation uses neither but the device name stored here.
            AddChoice(caption, -1, number)->m_strDisplayName = screen.m_strDeviceName;
        }
        break;
    }
    case kSettingLanguage:
        if (!s) return;
        for (INT_PTR i = 0; i < s->m_strLanguageNames.GetSize(); ++i) AddChoice(s->m_strLanguageNames[i], -1, i, 1);
        selected = s->m_nLanguageIndex;
        break;
    case kSettingWireless:
        AddChoice(LanguageString(25), 30113, 0);
        // Not a position in the list, so that no choice counts as the selected one.
        SetValue(-2);
        return;
    case kSettingQuickLaunchAutoRun:
        if (!s) return;
        AddChoice(LanguageString(33), 30302, 0);
        AddChoice(LanguageString(34), 30301, 1);
        AddChoice(LanguageString(35), 30303, 2);
        // The stored setting serves directly as the position because the three values 0, 1 and 2
        // equal their places in the list.
        selected = s->m_nQuickLaunchAutoRun;
        break;
    case kSettingFocusReturn: {
        if (!s) return;
        AddChoice(LanguageString(36), 30311, 0);
        // Must match the list in FocusReturnPosition in content and order, or the wrong choice is
        // marked as selected.
        const int times[] = {50, 100, 500, 1000, 2000, 3000, 4000, 5000};
        for (int i = 0; i < 8; ++i) {
            CString caption;
            // Below 1000 the number is shown as it is with string 37; from 1000 on it is divided
            // and gets string 38, so 2000 reads 2 followed by string 38.
            if (times[i] < 1000) caption.Format(L"%d %s", times[i], LanguageString(37).GetString());
            else caption.Format(L"%d %s", times[i] / 1000, LanguageString(38).GetString());
            AddChoice(caption, 30312 + i, times[i]);
        }
        selected = FocusReturnPosition(s->m_nFocusReturnDelay);
        break;
    }
    case kSettingBrightness: {
        if (!s) return;
        // Same five levels as BrightnessPosition counts on; their pictures run from 30305 to
        // 30309.
        const int levels[] = {0, 25, 50, 75, 100};
        for (int i = 0; i < 5; ++i) {
            CString caption;
            caption.Format(L"%d", levels[i]);
            AddChoice(caption, 30305 + i, levels[i]);
        }
        selected = BrightnessPosition(s->m_nBrightnessPercent);
        break;
    }
    case kSettingFont: {
        if (!s) return;
        // Refills the list in the settings store itself, so each choice's value is an index into
        // the list as it stands there now.
        ListFontFamilies(&s->m_strFontNames);
        for (INT_PTR i = 0; i < s->m_strFontNames.GetSize(); ++i) {
            AddChoice(s->m_strFontNames[i], -1, i, 1);
            // Compared without regard to case; a chosen font that is no longer installed matches
            // nothing and leaves the first one selected.
            if (s->m_strFontNames[i].CompareNoCase(s->m_strFontName) == 0) selected = i;
        }
        break;
    }
    default:
        return;
    }
    SetValue(selected);
}

// Choices act when touched. At level 0 calibration, mouse mode and information have no choices to
// open; the root counts as an action entry too, although it has children. The other settings
// answer false.
bool STDMETHODCALLTYPE CPalmoItemTdSetting::IsActionEntry() {
    if (m_nLevel != 0) return true;
    switch (m_nSettingType) {
    case kSettingRoot:
    case kSettingCalibration:
    case kSettingMouseMode:
    case kSettingInformation: return true;
    default: return false;
    }
}

LPCWSTR STDMETHODCALLTYPE CPalmoItemTdSetting::GetCaption() {
    // The choice's value picks the text, so changing the value changes the caption at the next
    // call. Any value but 0 and 1 keeps the last caption.
    if (IsBatteryChoice() && m_pServer) {
        if (m_nValue == 0) m_strCaption = LanguageString(25);
        else if (m_nValue == 1) m_strCaption = LanguageString(26);
        return m_strCaption;
    }
    // Other choices keep the caption they were made with. Settings look theirs up again at each
    // call and so follow a change of language; the pointer returned is into m_strCaption and holds
    // until that changes.
    if (m_nLevel != 0 || !m_pServer) return m_strCaption;
    switch (m_nSettingType) {
    case kSettingRoot: m_strCaption = LanguageString(8); break;
    case kSettingCalibration: m_strCaption = LanguageString(15); break;
    case kSettingMouseMode: {
        // The caption tells the current mode; a mode other than 3 and 4 leaves the caption as it
        // was.
        const int mode = MouseMode();
        if (mode == 3) m_strCaption = LanguageString(16);
        else if (mode == 4) m_strCaption = LanguageString(17);
        break;
    }
    case kSettingDisplay: m_strCaption = LanguageString(18); break;
    case kSettingLanguage: m_strCaption = LanguageString(21); break;
    case kSettingWireless: m_strCaption = LanguageString(24); break;
    case kSettingInformation: m_strCaption = LanguageString(29); break;
    case kSettingFocusReturn: m_strCaption = LanguageString(31); break;
    case kSettingBrightness: m_strCaption = LanguageString(30); break;
    case kSettingFont: m_strCaption = LanguageString(22); break;
    case kSettingQuickLaunchAutoRun: {
        CLauncherReader reader;
        const CString target = reader.GetQuickLaunchTarget();
        // The target is named only when its path is that of a file; otherwise the plain setting
        // name is shown. The companion program gets string 27 in place of its own title.
        if (!target.IsEmpty() && GetPathKind(target) == kPathFile) {
            const bool companion = target.CompareNoCase(GetLumbraProgram()) == 0;
            m_strCaption.Format(L"%s - %s", LanguageString(32).GetString(),
                                companion ? LanguageString(27).GetString() : CPalmoItemAppMan::ProgramTitle(target).GetString());
        } else {
            m_strCaption = LanguageString(32);
        }
        break;
    }
    default: break;
    }
    return m_strCaption;
}

// Gives -1 when the server drew the picture. When it could not, or the item has no special
// picture, the base class draws instead, so a failed attempt here still ends in a normal image.
int STDMETHODCALLTYPE CPalmoItemTdSetting::DrawImage(HDC dc, int width, int height, int variant) {
    if (m_pServer && dc && width && height) {
        if (m_nSettingType == kSettingMouseMode && m_nLevel == 0) {
            const int mode = MouseMode();
            const int image = mode == 3 ? 30104 : (mode == 4 ? 30103 : m_nImageId);
            if (m_pServer->DrawImage(image, dc, width, height, variant)) return -1;
        } else if (m_nSettingType == kSettingLanguage && m_nLevel == 1 && m_pSettings &&
                   m_nValue >= 0 && m_nValue < m_pSettings->m_strLanguageCountries.GetSize()) {
            // The index is in range by the condition above, which matters because the country list
            // may be shorter than the list of language names.
            if (m_pServer->DrawFlagImage(m_pSettings->m_strLanguageCountries[m_nValue], dc, width, height)) return -1;
        } else if (m_nSettingType == kSettingFont && m_nLevel == 1) {
            if (m_pServer->DrawOutlineText(m_strCaption, dc, width, height)) return -1;
        }
    }
    return CPalmoItemBarUi::DrawImage(dc, width, height, variant);
}

bool STDMETHODCALLTYPE CPalmoItemTdSetting::AttachView(IPalmoItemInfoHandler* control) {
    m_pControl = control;
    NotifyControl(FALSE, FALSE);
    return true;
}

bool STDMETHODCALLTYPE CPalmoItemTdSetting::DrawItemImage(HDC dc, int width, int height) {
    // Turns the -1 that stands for a finished drawing into true.
    return DrawImage(dc, width, height, kItemImageNormal) == -1;
}

// Sent and not posted, so a pointer in wParam, such as a display choice's device name, need only
// live as long as this call.
void CPalmoItemTdSetting::SendChoice(UINT message, WPARAM wParam) {
    if (m_pServer) m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), message, wParam, 0, false);
}

bool STDMETHODCALLTYPE CPalmoItemTdSetting::OnActivate(IUnknown** released, int* result) {
    if (m_nSettingType == kSettingMouseMode && m_nLevel == 0) {
        const int mode = MouseMode();
        // Toggles between 3 and 4; any other mode, including the 0 of an unanswered query, goes to
        // 3.
        SendChoice(WM_INT_SET_MOUSE_MODE, mode == 3 ? 4 : 3);
        return true;
    }
    if (m_nLevel == 1) {
        switch (m_nSettingType) {
        case kSettingWireless:
            // The one command here that is posted; it carries a plain menu number and no pointer.
            // Value 0 asks for the battery gauge menu and value 1 for the other gauge.
            if ((m_nValue == 0 || m_nValue == 1) && m_pServer)
                m_pServer->SendCommand(static_cast<IPalmoItemClient*>(this), WM_INT_LAUNCH_MENU,
                                       m_nValue == 0 ? kMenuBatteryGauge : kMenuGauge, 0, true);
            break;
        case kSettingLanguage: SendChoice(WM_INT_SET_LANGUAGE, static_cast<WPARAM>(m_nValue)); break;
        case kSettingFont: SendChoice(WM_INT_SET_FONT, static_cast<WPARAM>(m_nValue)); break;
        case kSettingQuickLaunchAutoRun: SendChoice(WM_INT_SET_QUICK_LAUNCH_AUTORUN, static_cast<WPARAM>(m_nValue)); break;
        case kSettingFocusReturn: SendChoice(WM_INT_SET_FOCUS_RETURN, static_cast<WPARAM>(m_nValue)); break;
        case kSettingBrightness: SendChoice(WM_INT_SET_BRIGHTNESS, static_cast<WPARAM>(m_nValue)); break;
        case kSettingDisplay:
            // The main dialog takes the chosen screen by its device name.
            if (!m_strDisplayName.IsEmpty())
                SendChoice(WM_INT_SET_TV_SCREEN, reinterpret_cast<WPARAM>(m_strDisplayName.GetString()));
            break;
        default: break;
        }
    }
    // Choices come here as well after sending their command, so the result returned for them is
    // the base class's.
    return CPalmoItemBarUi::OnActivate(released, result);
}

bool STDMETHODCALLTYPE CPalmoItemTdSetting::HasOverlay() { return IsBatteryChoice(); }

// Splits a square of the given size into an even margin, the inner length, the filled part of it
// and the height of one piece. Size 198 at 25 percent gives margin 2, length 194, filled 49 (from
// 48.5) and segment 5 (from 4.58).
CPalmoItemTdSetting::GaugeLayout CPalmoItemTdSetting::Gauge(int size, int percent) {
    GaugeLayout g;
    g.margin = Round(size / 99.0);
    g.length = size - 2 * g.margin;
    g.filled = Round(g.length * percent / 100.0);
    g.segment = Round(g.length / 42.333333333333336);
    return g;
}

void STDMETHODCALLTYPE CPalmoItemTdSetting::DrawOverlay(HDC dc, int size, int) {
    if (!IsBatteryChoice() || !dc) return;
    int percent = 0;
    // Only value 0 shows a charge, held within 0 to 100. Otherwise the percent stays 0, the filled
    // height is 0 and no piece is drawn.
    if (m_nValue == 0 && m_pSettings) percent = std::max(0, std::min(100, m_pSettings->m_nBatteryPercent));
    const GaugeLayout g = Gauge(size, percent);
    CImageCache* cache = GetImageCache();
    // A segment of 0, which very small sizes give, would keep the loop below from ever advancing.
    if (!cache || g.segment <= 0) return;
    CDC target;
    target.Attach(dc);
    auto draw = [&](int imageId, int offset) {
        // A piece whose picture cannot be had is left out and the others are still drawn.
        if (CGdipImgHelper* picture = cache->GetImageSized(imageId, g.length, g.segment))
            picture->DrawAt(&target, g.margin, g.margin + offset);
    };
    // The gauge fills from the bottom. For size 99 at 50 percent (length 97, filled 49, segment 2)
    // the bottom piece goes to offset 95, the top piece to 48 and the middle ones to 50, 52 and so
    // on to 94, the last overlapping the bottom piece by one pixel.
    if (g.filled >= g.segment) draw(12605, g.length - g.segment);
    if (g.filled >= 2 * g.segment) draw(12603, g.length - g.filled);
    for (int offset = g.length + g.segment - g.filled; offset < g.length - g.segment; offset += g.segment) draw(12604, offset);
    // The dc belongs to the caller, so target lets go of it before its destructor runs.
    target.Detach();
}
