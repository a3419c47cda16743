// JW_COM: the shared utility library of the Kelvo product line. Plain C exports
// with the C calling convention; every text is narrow (ANSI code page).
//
// Text results are written, with their terminator, into the caller's buffer, which
// must hold JW_PATH_BUFFER_SIZE bytes for the two folder exports,
// JW_STRING_BUFFER_SIZE bytes for GetString (the buffers of the line's programs hold
// 184) and JW_TEXT_BUFFER_SIZE bytes for GetLangString. Longer texts are cut at a
// character boundary; a folder that does not fit is given as an empty text.
#pragma once

#include <windows.h>

#define JW_PATH_BUFFER_SIZE MAX_PATH
#define JW_TEXT_BUFFER_SIZE 512
#define JW_STRING_BUFFER_SIZE 184

#ifdef JW_COM_BUILD
#define JW_COM_API __declspec(dllexport)
#else
#define JW_COM_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The library's string resource id (the calling program's own resources are
// searched first); "" when there is none. 1.
JW_COM_API int __cdecl GetString(char* out, UINT id);
// The application-data folder of the current user (common = 0) or of all users,
// without trailing backslashes; also creates "My Music" and "My Videos" in the
// user's documents folder. 1, or 0 on systems before Windows NT 4.
JW_COM_API int __cdecl GetAppDataPath(char* out, int common);
// The documents folder of the current user (common = 0) or the common documents
// folder, without trailing backslashes. 1, or 0 on systems before Windows NT 4.
JW_COM_API int __cdecl GetMyDocumentPath(char* out, int common);
// 1 on a Media Center system.
JW_COM_API int __cdecl IsMCEVersion(void);
// 1 when the process is a 32-bit process on 64-bit Windows.
JW_COM_API int __cdecl IsWow64(void);
// 1 when the Windows language id langId (9, English, always) matches the system's
// default language: the primary language, and for Chinese and Portuguese also the
// sub-language.
JW_COM_API int __cdecl IsDefaultLang(int langId);

// The text id of the language langId from the language file "JW_<code>.dat" in
// folder (which ends with a backslash), else the library's string resource. 1 when
// the text is not empty.
JW_COM_API int __cdecl GetLangString(char* out, int id, UINT langId, const char* folder);

// End the running programs of the product line, found through their App Paths
// registrations; a program of the same name elsewhere is left alone. 1.
JW_COM_API int __cdecl KillKelvoProcess(void);
JW_COM_API int __cdecl KillDravik(void);
JW_COM_API int __cdecl KillFaciaProcess(void);
JW_COM_API int __cdecl KillGlowbarProcess(void);
// Registers the Quorra media program to start at log-on (the Run value "Quorra HD").
// 1.
JW_COM_API int __cdecl SetQUORRAAutoRun(void);

#ifdef __cplusplus
}
#endif
