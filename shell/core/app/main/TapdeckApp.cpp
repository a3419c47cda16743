#include "TapdeckApp.h"

#include <commctrl.h>
#include <gdiplus.h>

#include "SlowHandlingTrace.h"
#include "TapdeckDlg.h"
#include "Trace.h"
#include "imghelper/GdiplusWork.h"
#include "listitem/PictureLoadJob.h"
#include "profile/ProfileFileName.h"
#include "sysutil/Folders.h"
#include "thumbnail/ThumbnailMaker.h"

namespace {

CTapdeckApp theApp;

// How long the exit waits for picture loaders still inside GDI+.
constexpr DWORD kLoaderExitWaitMs = 2000;

void StampInUse(CXmlProfile& profile, int inUse) {
    profile.WriteInt(L"Profile", L"InUse", inUse);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    profile.WriteLastUsed(now);
}

}  // namespace

CTapdeckApp* TapdeckApp() { return &theApp; }

CTapdeckApp::CTapdeckApp() : CXmlWinApp(L"Tapdeck") {}

CString CTapdeckApp::ProfileFolder() {
    CString folder = GetAppDataFolder() + L"OSTREL\\Tapdeck\\";
    CreateDirectories(folder);
    return folder;
}

BOOL CTapdeckApp::InitInstance() {
    Gdiplus::GdiplusStartupInput gdiplus;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    const CString folder = ProfileFolder();
    m_strProfilePath = folder + MakeProfileFileName(nullptr);
    m_commonProfile.Load(folder + L"CommonSetting.xml");
    m_profile.Load(m_strProfilePath);
    // The plain program start: the base of CXmlWinApp would load the profile again.
    CWinApp::InitInstance();

    // Absent before Windows Vista.
    using SetProcessDPIAwareFn = BOOL(WINAPI*)();
    if (const auto setDpiAware = reinterpret_cast<SetProcessDPIAwareFn>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware"))) {
        setDpiAware();
    }

    TdTrace("started: %ls", m_lpCmdLine);
    {
        // Everything slow on this thread from here on is told in the trace.
        CSlowHandlingTrace slowHandling;
        slowHandling.Start();
        slowHandling.TellAnswersAsked();
        CTapdeckDlg dialog;
        m_pMainWnd = &dialog;
        RunMainDialog(dialog);
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

void CTapdeckApp::RunMainDialog(CDialog& dialog) {
    // The dialog's own loop, as a modal one would run it, but offering every message
    // to the windows' PreTranslateMessage first: the layers take their outside
    // programs' messages there.
    if (!dialog.Create(CTapdeckDlg::IDD, nullptr)) return;
    MSG msg;
    for (;;) {
        DoIdleWork();  // while no message waits: the layer windows kept ahead
        if (!dialog.m_hWnd || ::GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        CHandlingScope handling(msg, "the main loop");
        if (PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (dialog.m_hWnd) dialog.DestroyWindow();
}

int CTapdeckApp::ExitInstance() {
    // The profiles first: nothing that follows may keep them from the disk.
    StampInUse(m_profile, 0);
    if (m_commonProfile.IsDirty()) m_commonProfile.Save();
    const int code = CXmlWinApp::ExitInstance();
    // A picture loader cut loose by a closed bar, a thumbnail worker let go at the
    // dialog's end, or pictures still decoding ahead (the text-input page's, the
    // skin's), may still be inside GDI+ and the image cache: both go only once none
    // runs, else they stay until the process ends.
    if (m_gdiplusToken && CPictureLoadJob::EndAtExit(kLoaderExitWaitMs) &&
        CThumbnailMaker::WaitUntilNoWorkerRuns(kLoaderExitWaitMs) &&
        WaitUntilNoGdiplusWork(kLoaderExitWaitMs)) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
    TdTrace("ended; profile %ls%s", static_cast<LPCWSTR>(m_strProfilePath),
            m_gdiplusToken ? "; picture loaders still ran" : "");
    return code;
}

void CTapdeckApp::EndProcessNow(UINT exitCode) {
    // What the exit saves, as it saves it.
    StampInUse(m_profile, 0);
    if (m_commonProfile.IsDirty()) m_commonProfile.Save();
    SaveProfile();
    TdTrace("ended at once; profile %ls", static_cast<LPCWSTR>(m_strProfilePath));
    ::TerminateProcess(::GetCurrentProcess(), exitCode);
}

void CTapdeckApp::LoadDeviceProfile(LPCWSTR deviceName) {
    m_strProfilePath = ProfileFolder() + MakeProfileFileName(deviceName);
    m_profile.Load(m_strProfilePath);
    StampInUse(m_profile, 1);
    m_profile.Save();
}

void CTapdeckApp::SaveProfile() {
    if (!m_strProfilePath.IsEmpty() && m_profile.IsDirty()) m_profile.Save();
}

int CTapdeckApp::GetCommonProfileInt(LPCWSTR section, LPCWSTR key, int defaultValue) const {
    return m_commonProfile.GetInt(section, key, defaultValue);
}
