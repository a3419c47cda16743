/*
 * Builds the skinned window of the download manager and switches its look from one run state to
 * the next. OnInitDialog loads the language texts, lays out the controls in unscaled design units,
 * zooms and centres the window, then attaches the update parts and starts the run. From then on
 * SetState turns a state number into enabled buttons, visible layers, texts and bar positions. It
 * also reads the flags for restart, automatic mode, cancel and error, so a caller sets those first
 * and changes the state afterwards.
 */
#include "dialog/AutoUpdateDlg.h"

#include "framework/unzip/UnzipProcess.h"
#include "framework/workers/DownloadProcess.h"

#include "UpdaterResourceIds.h"
#include "dialog/UpdateDialogRules.h"
#include "framework/strings/UpdaterLanguageFile.h"
#include "registry/RegistryHelpers.h"

namespace wizet {

namespace {

// Design units, before ZoomToSystemDpi: the positions given in CreateControls are measured against
// this 500 by 450 area.
constexpr int kDesignWidth = 500;
constexpr int kDesignHeight = 450;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
const char kProductName[] = "Tapdeck";

}  // namespace

CKelvoAutoUpdateManagerDlg::CKelvoAutoUpdateManagerDlg(UINT templateId, CWnd* parent)
    : CQVWizetDlg(templateId, parent), m_strCommandLine(::GetCommandLineA()) {
    // Windows gives one message number per string within a session, so programs that register the
    // same text understand each other; a changed text would cut that link.
    m_nUpdateMessage = ::RegisterWindowMessageA("Tapdeck AUTOUPDATE Apps IPC Msg");
    m_nProbeMessage = ::RegisterWindowMessageA("Tapdeck_QVUPDATER_ARE_YOU_ME");
}

// Defined here and not in the header because the unique_ptr members need the complete
// CDownloadProcess and CUnzipProcess, which the header only declares forward.
CKelvoAutoUpdateManagerDlg::~CKelvoAutoUpdateManagerDlg() = default;

CString CKelvoAutoUpdateManagerDlg::LanguageFilePath() { return UpdaterLanguageFilePathFromRegistry(); }

// Gives an empty text as long as the string table has not been created, so it may be called early.
CStringA CKelvoAutoUpdateManagerDlg::Text(int number) const {
    return m_pStrings ? m_pStrings->GetString(number) : CStringA();
}

CStringA CKelvoAutoUpdateManagerDlg::InstallFolder() const {
    return CStringA(ReadRegString(L"Path", L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe"));
}

void CKelvoAutoUpdateManagerDlg::SetupLabel(CQVWizetLabel& label, UINT id, int x, int y, int width, int height,
                                            float size, BOOL bold, COLORREF colour, const CStringA& text) {
    label.SubclassDlgItem(id, this);
    label.SetFont("tahoma", size, bold, FALSE, FALSE, FALSE);
    label.SetTextColor(colour, 255);
    label.SetText(text);
    AddLayer(&label, 1, kLayerKindLabel, x, y, width, height);
}

// The images are taken as normal, hover, pressed, while SetImages wants normal, pressed, hover;
// the call below swaps them. A fontSize of 0 leaves font, text colour and alignment alone, as for
// the close button, which has no caption.
void CKelvoAutoUpdateManagerDlg::SetupButton(CQVWizetButton& button, UINT id, UINT normal, UINT hover, UINT pressed,
                                             UINT disabled, int x, int y, int width, int height,
                                             const CStringA& text, float fontSize) {
    button.SubclassDlgItem(id, this);
    button.SetImages(normal, pressed, hover, disabled);
    if (fontSize > 0) {
        button.SetFont("Tahoma", fontSize, FALSE, FALSE, FALSE, FALSE);
        button.SetTextColor(kWhite, 255);
        button.Caption().m_nTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }
    button.SetText(text);
    AddLayer(&button, 1, kLayerKindButton, x, y, width, height);
}

// Finds the layer by the address of its owning control. Null when the control has no layer, so
// callers test the result.
CQVWizetLayer* CKelvoAutoUpdateManagerDlg::LayerOf(CWnd& control) {
    for (INT_PTR i = 0; i < m_layers.GetSize(); ++i)
        if (m_layers[i]->m_pOwner == &control) return m_layers[i];
    return nullptr;
}

// Needs m_pStrings loaded, because the captions are read from it while the controls are made.
void CKelvoAutoUpdateManagerDlg::CreateControls() {
    SetupLabel(m_title, IDC_AU_TITLE, 9, 3, 300, 25, 14, TRUE, kWhite, "Auto Update Manager");
    SetupButton(m_close, IDC_AU_CLOSE, IDP_AU_CLOSE_NORMAL, IDP_AU_CLOSE_HOVER, IDP_AU_CLOSE_PRESSED, 0,
                kDesignWidth - 26, 7, 16, 16, "", 0);
    SetupLabel(m_version, IDC_AU_VERSION, 67, 58, 375, 25, 14, TRUE, kBlack, kProductName);
    SetupLabel(m_upperText, IDC_AU_UPPER_TEXT, 72, 200, 356, 20, 12, FALSE, kBlack, Text(kTextFileProgress));
    SetupLabel(m_lowerText, IDC_AU_LOWER_TEXT, 72, 250, 356, 20, 12, FALSE, kBlack, Text(kTextTotalProgress));
    SetupButton(m_start, IDC_AU_START, IDP_AU_BUTTON_NORMAL, IDP_AU_BUTTON_HOVER, IDP_AU_BUTTON_PRESSED,
                IDP_AU_BUTTON_DISABLED, 256, 311, 73, 21, Text(kTextStart), 14);
    SetupButton(m_cancel, IDC_AU_CANCEL, IDP_AU_BUTTON_NORMAL, IDP_AU_BUTTON_HOVER, IDP_AU_BUTTON_PRESSED,
                IDP_AU_BUTTON_DISABLED, 337, 311, 73, 21, Text(kTextCancel), 14);
    SetupButton(m_finish, IDC_AU_FINISH, IDP_AU_BUTTON_NORMAL, IDP_AU_BUTTON_HOVER, IDP_AU_BUTTON_PRESSED,
                IDP_AU_BUTTON_DISABLED, 418, 311, 73, 21, Text(kTextFinish), 14);

    const struct {
        CQVWizetPicture* picture;
        UINT id, image;
        int x;
    } stages[] = {{&m_stageDownload, IDC_AU_STAGE_DOWNLOAD, IDP_AU_STAGE_DOWNLOAD, 105},
                  {&m_stageInstall, IDC_AU_STAGE_INSTALL, IDP_AU_STAGE_INSTALL, 218},
                  {&m_stageDone, IDC_AU_STAGE_DONE, IDP_AU_STAGE_DONE, 331}};
    for (const auto& stage : stages) {
        stage.picture->SubclassDlgItem(stage.id, this);
        stage.picture->SetImage(stage.image);
        AddLayer(stage.picture, 1, kLayerKindButton, stage.x, 104, 64, 64);
    }
    const struct {
        CQVWizetProgress* bar;
        UINT id;
        int y;
    } bars[] = {{&m_fileProgress, IDC_AU_PROGRESS_FILE, 220}, {&m_totalProgress, IDC_AU_PROGRESS_TOTAL, 270}};
    for (const auto& bar : bars) {
        bar.bar->SubclassDlgItem(bar.id, this);
        bar.bar->SetImages(IDP_AU_PROGRESS_TRACK, IDP_AU_PROGRESS_SEGMENT);
        bar.bar->SetRange(0, 100);
        bar.bar->SetPos(0);
        AddLayer(bar.bar, 1, kLayerKindProgress, 72, bar.y, 356, 13);
    }
    // MakeBanner is virtual and runs here, not in the constructor, so that an override in a
    // derived class takes effect. m_pBanner keeps ownership; AddLayer gets the bare pointer.
    m_pBanner = MakeBanner();
    m_pBanner->SubclassDlgItem(IDC_AU_BANNER, this);
    AddLayer(m_pBanner.get(), 1, kLayerKindButton, 9, 341, 480, 100);
    m_pBanner->SetEnabledLook(FALSE);

    // The look before the first SetState, which then decides these three anew from the state.
    m_start.SetEnabledLook(TRUE);
    m_cancel.SetEnabledLook(TRUE);
    m_finish.SetEnabledLook(FALSE);
}

BOOL CKelvoAutoUpdateManagerDlg::OnInitDialog() {
    CQVWizetDlg::OnInitDialog();
    HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_UPDATER_ICON));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    // Must come before CreateControls, which fetches its captions through Text.
    m_pStrings = std::make_unique<CStringRSCHelper>(LanguageFilePath());
    m_pStrings->Load();  // a table that could not be read answers empty texts

    SetWindowText(L"Auto Update Manager");
    SetSize(kDesignWidth, kDesignHeight, TRUE);
    SetBackground(IDP_AU_BACKGROUND, 255);
    CreateControls();
    ZoomToSystemDpi();
    // Read after the zoom, so the centring uses the window's current size. On a primary screen of
    // 1920 by 1080, a window of 500 by 450 goes to x 710, y 315.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - m_nWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - m_nHeight) / 2;
    SetWindowPos(nullptr, x, y, m_nWidth, m_nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    AttachUpdateParts();
    // Last, since the run works with the controls and the update parts prepared above.
    StartRun();
    return TRUE;
}

void CKelvoAutoUpdateManagerDlg::SetState(int state) {
    m_nState = state;
    const bool offer = state == kStateOffer, package = state == kStateInstallPackage;
    // A range test: the state numbers from downloading to unpacked must stay consecutive, with no
    // unrelated state between them.
    const bool running = state >= kStateDownloading && state <= kStateUnpacked;
    m_start.SetEnabledLook(offer || package);
    m_cancel.SetEnabledLook(offer || running);
    m_finish.SetEnabledLook(state == kStateDone || state == kStateError);
    ShowLayer(m_cancel, !package);
    ShowLayer(m_finish, !package);

    // A run that was cancelled or failed also passes through finishing; the done picture then
    // stays hidden.
    const bool finishingHidden = state == kStateFinishing && (m_bCancel || m_bError);
    ShowLayer(m_stageDownload, state >= kStateDownloading && state <= kStateUnpacked);
    ShowLayer(m_stageInstall, state == kStateInstalling);
    ShowLayer(m_stageDone, state == kStateDone || (state == kStateFinishing && !finishingHidden));

    auto showBars = [this](bool shown) {
        ShowLayer(m_fileProgress, shown);
        ShowLayer(m_totalProgress, shown);
    };
    auto setBars = [this](int value) {
        m_fileProgress.SetPos(value);
        m_totalProgress.SetPos(value);
    };
    switch (state) {
    case kStateOffer:
        m_upperText.SetText(Text(kTextPressStart));
        ShowLayer(m_upperText, true);
        ShowLayer(m_lowerText, false);
        showBars(false);
        break;
    case kStateDownloading:
        m_upperText.SetText(Text(kTextFileProgress));
        ShowLayer(m_upperText, true);
        ShowLayer(m_lowerText, true);
        showBars(true);
        break;
    // The texts stay as they are; only visibility is ensured.
    case kStateDownloaded:
    case kStateUnpacking:
        ShowLayer(m_upperText, true);
        ShowLayer(m_lowerText, true);
        showBars(true);
        break;
    // The bars start again from 0 and the labels return to their progress texts; which layers are
    // visible is left as it was.
    case kStateUnpacked:
        setBars(0);
        m_upperText.SetText(Text(kTextFileProgress));
        m_lowerText.SetText(Text(kTextTotalProgress));
        break;
    case kStateDone: {
        setBars(100);
        showBars(false);
        m_upperText.SetText(Text(m_bReboot ? kTextRestartNeeded : kTextCompleted));
        ShowLayer(m_upperText, true);
        CStringA lower;
        // Automatic mode shows a countdown for restart or close. Without it, a needed restart asks
        // for Finish, and otherwise the text is empty and its line hidden.
        if (m_nAutoMode) lower.Format(Text(m_bReboot ? kTextRestartCountdown : kTextCloseCountdown), CountdownLimit(m_bReboot != FALSE));
        else if (m_bReboot) lower = Text(kTextPressFinishToRestart);
        m_lowerText.SetText(lower);
        ShowLayer(m_lowerText, !lower.IsEmpty());
        break;
    }
    case kStateClosing:
    case kStateError: {
        setBars(0);
        showBars(false);
        // Closing shows the bare failure text. The error state adds the number: with the texts
        // "Failed" and "Error" and detail 30 it reads "Failed (Error : 30)."
        CStringA upper = Text(kTextFailed);
        if (state == kStateError)
            upper.Format("%s (%s : %d).", Text(kTextFailed).GetString(), Text(kTextError).GetString(), m_nErrorDetail);
        m_upperText.SetText(upper);
        ShowLayer(m_upperText, true);
        ShowLayer(m_lowerText, false);
        break;
    }
    // Turns the window into a download page with Start as its only action button. The background,
    // button images and layer rectangles changed here stay so, as no other case sets them back.
    case kStateInstallPackage:
        SetBackground(IDP_AU_PACKAGE_BACKGROUND, m_nTargetAlpha);
        m_start.SetImages(IDP_AU_DOWNLOAD_NORMAL, IDP_AU_DOWNLOAD_PRESSED, IDP_AU_DOWNLOAD_HOVER, 0);
        m_start.SetText("");
        if (CQVWizetLayer* layer = LayerOf(m_start)) layer->SetRect(151, 247, 197, 52);
        // Moves the lower text to y 92, above the upper text at y 200, so here it serves as the
        // main message.
        if (CQVWizetLayer* layer = LayerOf(m_lowerText)) layer->SetRect(65, 92, 370, 110);
        m_lowerText.SetTextFormat(DT_CENTER | DT_VCENTER);
        {
            CStringA message;
            message.Format(Text(kTextNeedsInstallation), kProductName);
            m_lowerText.SetText(message);
        }
        m_upperText.SetText(Text(kTextPressDownload));
        ShowLayer(m_upperText, true);
        ShowLayer(m_lowerText, true);
        showBars(false);
        break;
    default:  // installing and finishing keep their texts
        break;
    }
    // Comes after every change above, so that the redrawn window shows the complete new state.
    UpdateLayered(FALSE, FALSE);
}

}  // namespace wizet
