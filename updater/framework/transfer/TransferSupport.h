// Small rules the transfer objects share: path texts, folders, progress steps and
// resume stamps. Pure functions, apart from the folder and stamp-file helpers.
#pragma once

#include <windows.h>

#include "classlib/String.h"

// The text before the last separator found at position 1 or later; the whole text
// when there is none (or only one at position 0).
CStringA LeftOfLast(const CStringA& text, const char* separator);
// The text after the last "\", then after the last "/".
CStringA FileNameOf(const CStringA& url);

// True when the folder exists or could be made, parents first. A path ending with
// "\" is taken as made once its parent is.
bool EnsureFolder(const CStringA& path);
bool PathExists(const CStringA& path);

// Progress steps of a transfer by its size: 0 for none, 10 up to 1 MB, 20 up to
// 2.5 MB, 30 up to 5 MB, 40 up to 10 MB, 50 above.
int GetProgressSteps(LONG size);
// The step value of position within total, 0..stepCount. Integer arithmetic that
// never passes 2^31; a total of 0 or less gives 0, and a position beyond a total
// under a megabyte counts as done.
int ProgressStepValue(LONG position, LONG total, int stepCount);

// The resume stamp of a source's modification time (UTC): the local time as
// "%Y%m%d%H%M%S". A zero time gives the missing-time stamp "19700101000000", which
// never allows a resume; a time that cannot be rendered gives "".
CStringA FormatResumeStamp(const FILETIME& modified);
// Whether a stored stamp lets a transfer resume against the source's stamp.
bool StampAllowsResume(const CStringA& stored, const CStringA& source);
// The stamp file beside a destination: its full path with ".rsm" added.
CStringA ResumeStampPath(const CStringA& destination);
// The stamp file's content, when it is a plausible stamp (at most 64 bytes).
bool ReadResumeStamp(const CStringA& destination, CStringA& stamp);
// Replaces the stamp file; errors are ignored.
void WriteResumeStampFile(const CStringA& destination, const CStringA& stamp);
