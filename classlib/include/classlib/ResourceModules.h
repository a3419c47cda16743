// Where the class library looks for string resources: the program's own resources
// first, then every module that was added, in the order added. A library that
// carries resources for the programs that load it adds itself when it is loaded and
// removes itself when it is unloaded (from its DllMain).
//
// Each module that links the class library has its own list, as the library is
// linked statically.
#pragma once

#include <windows.h>

#include "classlib/String.h"

void AfxAddResourceModule(HMODULE module);
void AfxRemoveResourceModule(HMODULE module);

// The string resource id: from the program's module, else from the added modules.
// FALSE, with an empty text, when none has it (an empty resource counts as none).
BOOL AfxLoadResourceString(UINT id, CString& text);
