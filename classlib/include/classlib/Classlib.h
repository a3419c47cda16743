// The whole class library: a thin layer over Win32 and the C++ standard library.
#pragma once

#include "classlib/App.h"
#include "classlib/Collections.h"
#include "classlib/Dialog.h"
#include "classlib/File.h"
#include "classlib/Gdi.h"
#include "classlib/ResourceModules.h"
#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Thread.h"
#include "classlib/Window.h"
