#include "TouchLibrary.h"

namespace touchlibrary {

namespace {

// Set only once the object is complete: the first refresh runs inside its making.
CTouchManager* g_object = nullptr;

}  // namespace

int Init(HWND clientWindow, UINT clientMessage, const PartsMaker& makeParts) {
    Uninit();
    g_object = CTouchManager::Create(clientWindow, clientMessage, makeParts());
    return g_object ? PMR_OK : PMR_INIT_FAILED;
}

int Uninit() {
    // Cleared first: an export called while the object ends finds no object.
    CTouchManager* object = g_object;
    g_object = nullptr;
    CTouchManager::Destroy(object);
    return PMR_OK;
}

CTouchManager* Object() { return g_object; }

}  // namespace touchlibrary
