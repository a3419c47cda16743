// The media folders the product line's programs keep their files in.
#pragma once

#include "classlib/String.h"

// Creates "My Music" and "My Videos" in the documents folder when they are not
// folders yet (one level; a file of that name stays and the folder is not made).
// Nothing happens without a documents folder.
void EnsureMediaFolders(const CString& documents);
