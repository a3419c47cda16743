// The manager's user folder: device profiles, the manager's profile and the
// troubleshooter's disabled-entries file.
#pragma once

#include "classlib/String.h"

// The application-data folder + "OSTREL\Tapdeck", without a trailing backslash;
// empty when the system cannot give the application-data folder.
CString GetManagerUserFolder();
