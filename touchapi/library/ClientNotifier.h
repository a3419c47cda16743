// Where the library's posted client codes go: the client window and message given to
// PMR_Touch_Init. Nothing goes out while either is 0.
#pragma once

#include <windows.h>

class IClientNotifier {
public:
    virtual void PostToClient(UINT code, LPARAM lParam) = 0;

protected:
    ~IClientNotifier() = default;
};
