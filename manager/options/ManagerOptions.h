// CManagerOptions: the manager's persistent choices, kept in its XML profile in the
// sections "Option" and "Enable":
//
//   Option/CHKVER           update checking: 0 never, 1 notify, 2 notify and update
//   Option/Lang             native name of the chosen language; empty: not chosen yet
//   Enable/<model key>      per model row: 0 off, 1 on, 2 not yet shown in the menu
//   Option/UseAsTouchMouse  1: the monitors act as a touch mouse
//   Option/TouchMouseMode   0 draw, 1 scroll
//   Option/ReturnFocus      index of the Return Focus menu, 0..8
//
// Values read from the profile are kept as they are, also outside their range.
// The dialog's thread and the agent thread both change the options and save them:
// they do so holding GetLock().
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "classlib/Sync.h"
#include "options/ModelTable.h"
#include "profile/XmlProfile.h"
#include "registry/RegistryHelpers.h"

class CManagerOptions {
public:
    enum { kEnableOff = 0, kEnableOn = 1, kEnableNotShown = 2 };
    enum { kCheckNever = 0, kCheckNotify = 1, kCheckUpdate = 2 };
    static constexpr int kReturnFocusDefault = 4;  // one second

    // Reads the options from the profile, which must outlive this object. userKey:
    // the key under HKEY_CURRENT_USER that may seed CHKVER.
    explicit CManagerOptions(CXmlProfile& profile, LPCWSTR userKey = kTapdeckRegKey);
    CManagerOptions(const CManagerOptions&) = delete;
    CManagerOptions& operator=(const CManagerOptions&) = delete;

    // Fills the record from the profile; CHKVER falls back to the user key's value
    // "CHKVER" (1 when missing) when the profile has none. The manager never writes
    // that value: it only seeds the option.
    void Load();
    // Writes the record into the profile, writes the profile file when that changed
    // it, and reads the file back. FALSE when the file could not be written: the
    // profile then keeps the new values in memory, still marked modified.
    BOOL Save();

    CCriticalSection& GetLock() { return m_lock; }
    CXmlProfile& GetProfile() { return m_profile; }

    // The record, named as in the profile.
    int CHKVER = kCheckNotify;
    CString Lang;
    int Enable[kModelRowCount] = {};
    int UseAsTouchMouse = 0;
    int TouchMouseMode = 0;
    int ReturnFocus = kReturnFocusDefault;

private:
    CXmlProfile& m_profile;
    CString m_strUserKey;
    CCriticalSection m_lock;
};

// The manager's section and key names.
constexpr LPCWSTR kOptionSection = L"Option";
constexpr LPCWSTR kEnableSection = L"Enable";
