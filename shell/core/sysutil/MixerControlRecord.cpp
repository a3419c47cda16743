/*
 * Builds a record that holds its own copy of the name, so the caller's text need not live on.
 */
#include "sysutil/MixerControlRecord.h"

MixerControlRecord::MixerControlRecord(LPCWSTR lineShortName, BYTE group_, WORD index_, BYTE controlClass_,
                                       DWORD lineId_, DWORD controlId_, LONG minimum_, LONG maximum_,
                                       DWORD itemCount_)
    : group(group_),
      index(index_),
      controlClass(controlClass_),
      lineId(lineId_),
      controlId(controlId_),
      minimum(minimum_),
      maximum(maximum_),
      itemCount(itemCount_) {
    // The array has no initialiser, so a null name would otherwise leave it unset.
    name[0] = 0;
    if (lineShortName) lstrcpynW(name, lineShortName, ARRAYSIZE(name));
}
