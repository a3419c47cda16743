/*
 * Creates the dialog's window only when none exists, then reuses it.
 */
#include "dialogs/ManagerModelessDialog.h"

BOOL CManagerModelessDialog::ShowDialog() {
    if (!IsWindow() && !Create(m_templateId, m_pParent)) return FALSE;
    ShowWindow(SW_SHOW);
    SetForegroundWindow(m_hWnd);
    return TRUE;
}
