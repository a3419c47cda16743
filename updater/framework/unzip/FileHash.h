// The SHA-256 digest of a file, as 64 lower-case hexadecimal digits ("" when the file
// cannot be read or the system has no SHA-256 provider).
#pragma once

#include "classlib/String.h"

CStringA FileSha256(const char* path);
// Whether a file's digest matches the expected hexadecimal text (any case, blanks
// around it ignored).
bool FileMatchesSha256(const char* path, const CStringA& expected);
