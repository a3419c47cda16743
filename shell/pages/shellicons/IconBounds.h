// Whether the icon images the system would decode lie within the picture bounds,
// read before any icon function of the system sees them. Those functions allocate by
// the size an image's PNG or bitmap header claims, however small the image's bytes;
// an icon refused here is never handed over, and its entry shows the default picture.
#pragma once

#include <windows.h>

// One icon image as an icon resource or an icon file holds it.
bool IsIconImageWithinBounds(const BYTE* data, DWORD size);

// Every icon image among the module's resources: the system chooses among a group's
// images by size and depth, and each group and image it may choose is checked.
bool AreModuleIconsWithinBounds(HMODULE module);

// The icon images the shell may decode for the file, told by its first bytes: every
// image of an icon or cursor file, every image of every frame of an animated cursor,
// every icon resource of a program or library; for an Internet shortcut (".url"), those
// of the file its "IconFile" names, which must be of one of those kinds. Other files
// take their icon from the program registered for them: nothing to check. false when
// the file cannot be read or is no file on a disk, or is a program whose resources
// cannot be loaded as a data file (the system reads some of those itself).
bool AreFileIconsWithinBounds(LPCWSTR path);
