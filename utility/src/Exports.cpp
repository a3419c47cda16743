// The exports of JW_COM. Each one is a thin shell over the library's parts; none
// reports an error or shows anything.
#define JW_COM_BUILD
#include "utility/JW_COM.h"

#include <shlobj.h>

#include "AutoRun.h"
#include "LangStringTable.h"
#include "MediaFolders.h"
#include "OutputText.h"
#include "ProcessTermination.h"
#include "SystemChecks.h"
#include "classlib/ResourceModules.h"
#include "sysutil/Folders.h"

namespace {

const RegisteredPrograms kKelvoPrograms[] = {
    {L"Corvel.exe", {L"Corvel.exe"}},
    {L"Quorra HD.exe", {L"Quorra HD.exe"}},
    {L"Kelvo.exe", {L"Kelvo VFD.exe", L"Kelvo Timer.exe", L"Kelvo.exe"}},
};
const RegisteredPrograms kDravikPrograms[] = {{L"Dravik.exe", {L"Dravik.exe"}}};
const RegisteredPrograms kFaciaPrograms[] = {{L"Facia.exe", {L"Facia.exe"}}};
const RegisteredPrograms kGlowbarPrograms[] = {{L"Glowbar.exe", {L"Glowbar.exe"}}};

int WriteShellFolder(char* out, int csidl) {
    if (!out || !IsNt4OrLater()) return 0;
    WriteTextWhole(out, JW_PATH_BUFFER_SIZE, GetSpecialFolderPath(csidl, FALSE));
    return 1;
}

}  // namespace

// The library's string resources are found through the class library's resource
// list, like those of the programs that load it.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        AfxAddResourceModule(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxRemoveResourceModule(instance);
    }
    return TRUE;
}

extern "C" {

int __cdecl GetString(char* out, UINT id) {
    if (!out) return 0;
    CString text;
    AfxLoadResourceString(id, text);
    // The calling program's own resources come first and may be longer than any of ours.
    WriteTextCut(out, JW_STRING_BUFFER_SIZE, text);
    return 1;
}

int __cdecl GetAppDataPath(char* out, int common) {
    const int result = WriteShellFolder(out, common ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA);
    if (result) EnsureMediaFolders(GetSpecialFolderPath(CSIDL_PERSONAL, FALSE));
    return result;
}

int __cdecl GetMyDocumentPath(char* out, int common) {
    return WriteShellFolder(out, common ? CSIDL_COMMON_DOCUMENTS : CSIDL_PERSONAL);
}

int __cdecl IsMCEVersion(void) { return IsMediaCenterVersion() ? 1 : 0; }

int __cdecl IsWow64(void) { return IsWow64Process() ? 1 : 0; }

int __cdecl IsDefaultLang(int langId) {
    return LanguageMatchesSystem(langId, LANGIDFROMLCID(GetSystemDefaultLCID())) ? 1 : 0;
}

int __cdecl GetLangString(char* out, int id, UINT langId, const char* folder) {
    if (!out) return 0;
    // An id that selects no language file reads none (the folder alone is no file):
    // the empty table gives the string resources.
    LPCWSTR fileName = LanguageFileName(langId);
    const bool hasFile = fileName && folder;
    CLangStringTable table(hasFile ? CString(folder) + fileName : CString());
    if (hasFile) table.Load();
    WriteTextCut(out, JW_TEXT_BUFFER_SIZE, table.Lookup(id));
    return out[0] ? 1 : 0;
}

int __cdecl KillKelvoProcess(void) {
    EndRegisteredPrograms(kKelvoPrograms);
    return 1;
}

int __cdecl KillDravik(void) {
    EndRegisteredPrograms(kDravikPrograms);
    return 1;
}

int __cdecl KillFaciaProcess(void) {
    EndRegisteredPrograms(kFaciaPrograms);
    return 1;
}

int __cdecl KillGlowbarProcess(void) {
    EndRegisteredPrograms(kGlowbarPrograms);
    return 1;
}

int __cdecl SetQUORRAAutoRun(void) {
    SetQuorraAutoRun();
    return 1;
}

}  // extern "C"
