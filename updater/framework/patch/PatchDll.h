// CPatchDll: the binding of one patch library, the DLL that comes out of an update
// item's archive and knows what that update replaces. The updaters never copy
// program files themselves: they load each library by path, bind its five C entry
// points, ask it for its size, let it apply the update with progress messages, and
// unload it. At most one library is loaded at a time.
//
// A library is downloaded code: it is loaded only when the publisher signed it for
// this product, the version it installs and its own name (PatchStatement.h). The check
// is made on the very file that is loaded, held open against changes until the
// library is unloaded; a program that runs elevated loads only copies it made itself
// in a folder only administrators may change (PrepareProtectedFolder), so that the
// user whose folder a library came from cannot swap it between the check and the
// load. What a library imports is looked for in its own folder and the system folder
// only.
//
// The owner a library is given in PatchDll_Init is the window handle of the update
// dialog (null during the size pass): the library posts its progress messages there.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "framework/signature/PatchStatement.h"
#include "framework/signature/PublisherKey.h"
#include "framework/signature/UpdateSignature.h"

class CUpdateItem;

// Whose signature a patch library must carry before it is loaded.
struct PatchTrust {
    PublisherKey key = BuiltInPublisherKey();
};

// The release an item's library must have been signed for.
PatchRelease PatchReleaseOf(const CUpdateItem& item);

class CPatchDll {
public:
    // Entry points, C calling convention.
    using InitFn = int(__cdecl*)(void* owner);
    using UninitFn = int(__cdecl*)();
    using GetLastErrorFn = int(__cdecl*)();
    using PatchFn = int(__cdecl*)(UINT progressMessage);
    using GetTotalFileSizeFn = int(__cdecl*)();

    // PatchDll_Patch's answers besides success.
    static constexpr int kPatchFailed = -1;
    static constexpr int kPatchNeedsRestart = 2;

    CPatchDll() = default;
    ~CPatchDll() { Unbind(); }
    CPatchDll(const CPatchDll&) = delete;
    CPatchDll& operator=(const CPatchDll&) = delete;

    void SetTrust(const PatchTrust& trust) { m_trust = trust; }

    // Checks the library against the signature of its release, loads it and binds all
    // five entry points; not 0 when they are all there and PatchDll_Init(owner)
    // answered not 0. A library that loaded stays loaded until Unbind, so its
    // GetLastError can still be asked. A library whose signature does not hold is never
    // loaded: GetRefusal tells why.
    int Bind(const char* path, const PatchRelease& release, HWND owner);
    // PatchDll_Uninit when it was found, then the library is freed and let go.
    void Unbind();

    bool IsLoaded() const { return m_module != nullptr; }
    // Why the last Bind did not load the library: valid when it was not refused.
    SignatureCheck GetRefusal() const { return m_refusal; }
    // PatchDll_GetTotalFileSize, 0 without it.
    int GetTotalFileSize() const { return m_getTotalFileSize ? m_getTotalFileSize() : 0; }
    // PatchDll_GetLastError when the library is loaded and exports it, else -1.
    int GetLibraryError() const { return m_module && m_getLastError ? m_getLastError() : -1; }
    // PatchDll_Patch; failure without it.
    int Patch(UINT progressMessage) const { return m_patch ? m_patch(progressMessage) : kPatchFailed; }

private:
    // Opens the file to load and holds it; false when it is missing or its signature
    // does not hold (m_refusal says which).
    bool HoldCheckedFile(const char* path, const PatchRelease& release);

    PatchTrust m_trust;
    SignatureCheck m_refusal = SignatureCheck::valid;
    HANDLE m_held = INVALID_HANDLE_VALUE;
    HMODULE m_module = nullptr;
    InitFn m_init = nullptr;
    UninitFn m_uninit = nullptr;
    GetLastErrorFn m_getLastError = nullptr;
    PatchFn m_patch = nullptr;
    GetTotalFileSizeFn m_getTotalFileSize = nullptr;
};

// Makes a folder that only administrators and the system may change (or gives an
// existing one that protection); false when it cannot be made.
bool PrepareProtectedFolder(const char* folder);

// The install step for one item: binds its library to the dialog, applies it and
// posts the outcome to the dialog: WM_APP+4 (3, the library's answer) when applied,
// WM_APP+2 (9, 0) when it failed, WM_APP+2 (32, 0) when its signature does not hold
// (33 when the system cannot check), WM_APP+2 (100 + its error, 0) when it could not
// be bound (99 when it did not load or cannot tell its error). installedVersion is
// what the installation says it is ("Ver" and "Bld"): an item that is not newer is
// refused before its library is looked at (WM_APP+2 (37, 0)), so that no signed
// library of an older release can be applied again; so is every item when the
// installation has no valid version (no installation to update).
void InstallPatchItem(CPatchDll& binding, const CUpdateItem& item, const char* installedVersion, HWND dialog);

// The progress message a library posts while it works (WM_APP+18): wParam the bytes
// done in this item, lParam this item's total bytes.
constexpr UINT WM_AU_PATCH_PROGRESS_MSG = WM_APP + 18;
// The error detail of a failed PatchDll_Patch, of a library without the publisher's
// signature, and the base of a binding failure.
constexpr int kPatchErrorApplied = 9;
constexpr int kPatchErrorNotAuthentic = 32;
constexpr int kPatchErrorNotNewer = 37;
constexpr int kPatchErrorBindBase = 100;
