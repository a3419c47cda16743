/*
 * Picks a display name: the application object's if it has one, else one cut from the path of the
 * running program.
 */
#include "framework/transfer/AppName.h"

#include "classlib/App.h"

CStringA TransferAgentName() {
    if (CWinApp* app = AfxGetApp())
        if (!app->m_strAppName.IsEmpty()) return CStringA(app->m_strAppName);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString name(path);
    name = name.Mid(name.ReverseFind(L'\\') + 1);
    const int dot = name.ReverseFind(L'.');
    // A leading dot is no extension mark, so such a name stays whole.
    if (dot > 0) name = name.Left(dot);
    return CStringA(name);
}
