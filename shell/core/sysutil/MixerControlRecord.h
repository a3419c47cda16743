// MixerControlRecord: one usable mixer control, as the system volume control keeps
// it in its list.
#pragma once

#include <windows.h>

struct MixerControlRecord {
    // A null name gives the empty text; longer names are cut to 63 characters.
    MixerControlRecord(LPCWSTR lineShortName, BYTE group, WORD index, BYTE controlClass, DWORD lineId,
                       DWORD controlId, LONG minimum, LONG maximum, DWORD itemCount);

    BYTE group;
    WORD index;
    BYTE controlClass;  // worked out by the caller from the control's type
    DWORD lineId;
    DWORD controlId;
    WCHAR name[64];     // the mixer line's short name
    LONG minimum;
    LONG maximum;
    DWORD current = 0;
    DWORD itemCount;    // items of a multiple-item control, else 0
};
