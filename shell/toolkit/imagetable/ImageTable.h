// The image table: every skin picture's image id mapped to its file under the
// program folder ("\Img\..." or "\ImgHD\...") and whether it belongs to the HD set,
// which the image cache scales by the HD scale instead of the standard one.
#pragma once

#include <windows.h>

#include "classlib/String.h"

struct ImageTableRow {
    int id;
    const wchar_t* folder;  // "\Img\..." with a trailing backslash
    const wchar_t* file;    // with its extension; empty or a bare ".png" for ids without a picture
    bool hdScaled;
};

// The row of the id, or null for an id the table does not name.
const ImageTableRow* FindImageTableRow(int id);
// The folder and file of the id, relative to the program folder; FALSE without a row.
BOOL GetImageRelativePath(int id, CString* relativePath, BOOL* hdScaled);
// How many ids the table names.
size_t ImageTableSize();
