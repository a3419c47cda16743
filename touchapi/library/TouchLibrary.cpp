#include "TouchLibrary.h"

namespace touchlibrary {

namespace {

// Set only once the object is complete: the first refresh runs inside its making.
CTouchManager* g_object = nullptr;
// The object being made. Its first refresh lets the client's messages through while
// it waits for the displays, so the client may call Init or Uninit from a handler
// meanwhile.
CTouchManager* g_making = nullptr;
bool g_endedWhileMaking = false;

}  // namespace

int Init(HWND clientWindow, UINT clientMessage, const PartsMaker& makeParts) {
    // A second object cannot be made inside the making of the first: both would
    // initialise the one display control library of the process.
    if (g_making) return PMR_INIT_FAILED;
    Uninit();
    CTouchManager* made = CTouchManager::Create(clientWindow, clientMessage, makeParts());
    if (!made) return PMR_INIT_FAILED;
    g_making = made;
    g_endedWhileMaking = false;
    made->Start();
    g_making = nullptr;
    if (g_endedWhileMaking)
        CTouchManager::Destroy(made);
    else
        g_object = made;
    return PMR_OK;
}

int Uninit() {
    // The object being made is ended as soon as its making has returned.
    if (g_making) {
        g_making->StopRefreshing();
        g_endedWhileMaking = true;
    }
    // Cleared first: an export called while the object ends finds no object.
    CTouchManager* object = g_object;
    g_object = nullptr;
    CTouchManager::Destroy(object);
    return PMR_OK;
}

CTouchManager* Object() { return g_object; }

}  // namespace touchlibrary
