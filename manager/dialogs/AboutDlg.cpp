/*
 * Fills the about dialog from the registry and the language texts, and opens the notices file
 * through the shell. The version is read once, at construction, so a dialog that is hidden and
 * shown again keeps the same text. ApplyLanguage can run repeatedly and reads the company id each
 * time to choose the contact details. The OK button arrives as WM_COMMAND and the link as
 * WM_NOTIFY; other input goes on to the base class.
 */
#include "dialogs/AboutDlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include "ManagerResources.h"
#include "registry/RegistryHelpers.h"

namespace {
constexpr LPCWSTR kHomepage = L"https://www.ostrel.com/tapdeck";
constexpr LPCWSTR kEmail = L"support@ostrel.com";
constexpr LPCWSTR kPartnerHomepage = L"https://www.ostrel.com/partner";
constexpr LPCWSTR kPartnerEmail = L"partner@ostrel.com";
constexpr LPCWSTR kNotice = L"Copyright (C) Ostrel, Inc. All rights reserved.";
}  // namespace

CString ReadInstalledVersionText() {
    CString text;
    // Both temporary strings live until the statement ends, so their pointers stay valid during
    // the call. Ver "3" and Bld "12" give "3.12".
    text.Format(L"%s.%s", ReadRegString(L"Ver", kTapdeckRegKey).GetString(),
                ReadRegString(L"Bld", kTapdeckRegKey).GetString());
    return text;
}

CString ThirdPartyNoticesPath() { return GetMainProgramFolder() + L"\\ThirdPartyNotices.txt"; }

CAbout::CAbout(const CManagerLanguage* language, CWnd* parent)
    : CManagerModelessDialog(IDD_ABOUT, language, parent), m_strVersion(ReadInstalledVersionText()) {}

BOOL CAbout::OnInitDialog() {
    ApplyLanguage();
    // Set here and not in ApplyLanguage because the version does not depend on the language.
    SetItemText(IDC_ABOUT_VERSION, m_strVersion);
    return TRUE;
}

void CAbout::ApplyLanguage() {
    SetWindowText(Text(2));
    SetItemText(IDC_ABOUT_VERSION_LABEL, Text(11));
    SetItemText(IDC_ABOUT_HOMEPAGE_LABEL, Text(12));
    SetItemText(IDC_ABOUT_EMAIL_LABEL, Text(13));
    SetItemText(IDC_ABOUT_OK, Text(16));
    const bool partner = ReadCompanyId() == kCompanyPartnerEdition;
    SetItemText(IDC_ABOUT_HOMEPAGE, partner ? kPartnerHomepage : kHomepage);
    SetItemText(IDC_ABOUT_EMAIL, partner ? kPartnerEmail : kEmail);
    SetItemText(IDC_ABOUT_NOTICE, kNotice);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_ABOUT_NOTICE), partner ? SW_HIDE : SW_SHOW);
}

BOOL CAbout::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_ABOUT_OK) {
        OnOK();
        return TRUE;
    }
    return CManagerModelessDialog::OnCommand(wParam, lParam);
}

LRESULT CAbout::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // NM_RETURN is the keyboard's way of activating the link, so Enter works like a click.
        if (header && header->idFrom == IDC_ABOUT_THIRD_PARTY && (header->code == NM_CLICK || header->code == NM_RETURN)) {
            ::ShellExecuteW(m_hWnd, L"open", ThirdPartyNoticesPath(), nullptr, nullptr, SW_SHOWNORMAL);
            return 0;
        }
    }
    return CManagerModelessDialog::WindowProc(message, wParam, lParam);
}
