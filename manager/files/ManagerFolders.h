// The manager's folders: the user folder (device profiles, the manager's profile,
// the display-helper tool and its disabled-entries file) and its all-users twin.
#pragma once

#include "classlib/String.h"

// The application-data folder + "OSTREL\Tapdeck", without a trailing backslash;
// empty when the system cannot give the application-data folder.
CString GetManagerUserFolder();
// The all-users application-data folder + "OSTREL\Tapdeck", without a trailing
// backslash; empty when the system cannot give it.
CString GetManagerCommonFolder();
