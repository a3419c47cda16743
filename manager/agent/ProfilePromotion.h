// Models whose row is not yet shown in the tray menu (Enable 2) become shown and
// checked (1) once the user has a device profile of theirs: the main program made
// one, so the model is in use.
#pragma once

#include "classlib/String.h"
#include "options/ManagerOptions.h"

// TRUE when userFolder holds a device profile of the row's model ("<device
// code>*.xml") whose name does not end in "_DEFAULT.xml" (the shipped defaults).
BOOL ModelHasUserProfile(const CString& userFolder, int row);

// Promotes every row at 2 that has a profile and saves the options when one
// changed; TRUE then. Holds the options lock.
BOOL PromoteModelsWithProfiles(CManagerOptions& options, const CString& userFolder);
