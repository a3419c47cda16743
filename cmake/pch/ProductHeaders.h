// The headers nearly every source of the product includes, compiled once per build
// and given to every C++ target (cmake/PalmoraTargetGroups.cmake): the Win32 and GDI+
// headers, the standard library's usual ones and the class library.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/Classlib.h"
#include "classlib/DibSurface.h"
