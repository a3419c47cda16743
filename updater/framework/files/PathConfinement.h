// What downloaded information (version information, the local update list) may name:
// sources only on the update servers' own protocols, and local files only by a plain
// name inside the folder the update works in. Anything else is refused, not repaired:
// a name that could leave the folder or reach another machine is no update of ours.
#pragma once

#include <vector>

#include "classlib/String.h"

// An http, https or ftp URL with a server (no local, UNC or file path, no other
// scheme, no backslash).
bool IsAcceptedUpdateSource(const char* url);

// A name that stays where it is put: not empty, no folder, drive or stream part, not
// "." or "..", no character Windows refuses in a file name, no trailing dot or blank,
// not a device name (CON, NUL, COM1...), and short enough for a path.
bool IsPlainFileName(const char* name);

// folder + "\" + name when name is a plain file name; false otherwise.
bool JoinInsideFolder(const char* folder, const char* name, CStringA& path);

// The local name of a download: the last part of the URL's path (query and fragment
// left out) when it is a plain file name, else fallback; a name that is already taken
// (case-insensitive) gets "-2", "-3"... before its extension.
CStringA LocalNameForUrl(const char* url, const std::vector<CStringA>& taken, const char* fallback);
