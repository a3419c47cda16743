// Shell services of the task and quick-launch entries: a program's icon picture,
// a module's group icon at a wanted size, the file-icon fallback and the program
// file behind a window. Failures come back as results, never as messages.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

class CGdipImgHelper;

// The shell's 128 x 128 icon picture of a path (a 32-bit DIB section the caller
// deletes); null where the shell cannot give one, or gives one smaller than 32 x 32,
// and where the file's own icon images are beyond the picture bounds (IconBounds.h).
HBITMAP GetShellThumbnail(LPCWSTR path);

// One entry of a group-icon resource.
struct GroupIconEntry {
    int width = 0;     // the width byte: 0 for a 256-pixel entry
    int height = 0;
    int bitCount = 0;
    WORD iconId = 0;
};
// Parses a group-icon resource: false when it is shorter than 20 bytes, has no entry
// or is too short for the entries its header announces.
bool ParseGroupIcon(const BYTE* data, DWORD size, std::vector<GroupIconEntry>* entries);
// The entry to use for a wanted size: the widest and deepest entry not wider than
// wanted, walked in order; the first entry when none fits. -1 for no entries.
int ChooseGroupIconEntry(const std::vector<GroupIconEntry>& entries, int wantedSize);

// The icon of the module's first group-icon resource closest to wantedSize (the
// caller destroys it) and its width in *outSize. S_OK whenever the module could be
// loaded as a data file (*outIcon may still be null, also when the chosen image is
// beyond the picture bounds), else the load error.
HRESULT ExtractModuleIcon(HICON* outIcon, LPCWSTR modulePath, int wantedSize, int* outSize);

// The shell's file icon for a document, the first large icon of an "exe"; false
// when there is none, or when the file's own icon images are beyond the picture
// bounds. The caller destroys the icon.
bool LoadFileIcon(LPCWSTR path, HICON* outIcon);

// The picture of a path: the shell's 128-pixel picture, else the module's icon, else
// the file icon drawn at 32 x 32. true when the picture exists.
bool LoadFileIconImage(LPCWSTR path, CGdipImgHelper* picture);

// The program file of the process that owns the window; empty when not found.
CString GetWindowProgramPath(HWND window);
bool LoadWindowIconImage(HWND window, CGdipImgHelper* picture);
