// Putting the computer to sleep, hibernating it, turning it off or restarting it.
#pragma once

#include <windows.h>

enum ShutdownKind : int {
    kShutdownPowerOff = 0,
    kShutdownRestart = 1,
    kShutdownSleep = 3,
    kShutdownHibernate = 4,
};

// The system's power requests; the program uses the real ones, tests their own.
class ISystemPower {
public:
    virtual void Shutdown(ShutdownKind kind) = 0;

protected:
    ~ISystemPower() = default;
};

// Enables the shutdown privilege (a failure is shown in a message box and the
// request is still made) and makes the request. A refused request leaves the
// system running.
void ShutdownSystem(ShutdownKind kind);

// The power requests in use: ShutdownSystem unless replaced (null restores it).
ISystemPower* GetSystemPower();
void SetSystemPower(ISystemPower* power);
