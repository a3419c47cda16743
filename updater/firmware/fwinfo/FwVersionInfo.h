// How the firmware updater names a device's firmware for the server's version
// information, and how it reads the server's versions back: product keys, version
// texts, the flashing target and the product's display name. Pure functions.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// Product id of a device that runs its boot loader.
inline constexpr WORD kFwBootLoaderProductId = 0xFFFF;
// The current version the server's versions are compared with when every version
// must count as newer (boot loader, or the switch "all").
inline constexpr wchar_t kFwNoVersion[] = L"0.000000";

// A firmware version word as the device reports it: bits 15-13 major, 12-9, 8-5 and
// 4-0 the three minor fields.
struct FwVersionParts {
    int major, a, b, c;
};
FwVersionParts SplitFwVersion(WORD version);
// "%d.%.2d%.2d%.2d" of the four fields: 0x6485 gives "3.020405".
CString FwVersionText(WORD version);

// Two products report 0x2323 for the firmware that is really 0x2223.
WORD CorrectReportedVersion(WORD productId, WORD version);

// The version-information key of a device: the edition ("COMMON" counts as
// "RELEASE"), an underscore and the product id (or the boot loader's version) as
// "%.4X".
CString FwProductKey(LPCWSTR edition, WORD idOrBootVersion);

// The boot loader's version in its reply packet (F9 01 lo hi ...); the loader that
// answers 145 is the one of version 3200. False for any other packet.
bool ReadBootLoaderVersion(const BYTE* packet8, WORD* version);

// The flashing target of the server's VERSION text "M.AABBCC": M << 13 | AA << 9 |
// BB << 5 | CC. False, with no target, for a text that is not of that form or whose
// fields do not fit their bits.
bool FwTargetVersion(LPCWSTR itemVersion, WORD* target);
// The VERSION text as the dialog shows it, a dot before the last four characters:
// "3.020405" shows as "3.02.0405". Shorter texts are shown as they are.
CString FwDisplayVersion(LPCWSTR itemVersion);

// The product's name from the version information's display text: cut before
// "EVALUATION", then "TEST", then "Retail"; underscores become blanks; trailing
// white space goes.
CString FwProductName(LPCWSTR displayText);
