// File names of the per-device profiles.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// The profile file name for a device: its adapter text with every character that
// is not an ASCII letter, a digit, '_' or '-' replaced by '_', then ".xml". The
// adapter text comes from the device, so it must never reach another folder or
// name a device (such as "NUL"). An empty text gives the no-device profile "nodev.xml".
CString MakeProfileFileName(LPCWSTR deviceName);
