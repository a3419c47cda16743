// The one library object of the process and its life: PMR_Touch_Init and
// PMR_Touch_Uninit. Every other export asks for the object first.
#pragma once

#include <functional>

#include "TouchManager.h"

namespace touchlibrary {

// Makes the parts of a new library object (the link, the watcher ...).
using PartsMaker = std::function<TouchManagerParts()>;

// Ends an existing object, then makes a new one; PMR_OK, or PMR_INIT_FAILED when it
// could not be made (the library then has no object) or when called from a client
// handler while the object is being made. An Uninit from such a handler ends the
// object as soon as it is made.
int Init(HWND clientWindow, UINT clientMessage, const PartsMaker& makeParts);
// Ends the object if there is one; always PMR_OK.
int Uninit();
// The object, or null.
CTouchManager* Object();

}  // namespace touchlibrary
