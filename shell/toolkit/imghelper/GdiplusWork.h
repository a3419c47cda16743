// Work on GDI+ objects that runs on a worker of its own (pictures decoded ahead for
// the interface thread), counted program-wide: the program shuts GDI+ down at exit
// only once none runs, since a worker cut loose may still be inside it.
#pragma once

#include <windows.h>

#include <functional>

// Counts one piece of such work from its start (on the thread that starts it, so the
// exit cannot miss a worker that has not run yet) ...
void GdiplusWorkBegins();
// ... until its last picture is stored or freed.
void GdiplusWorkEnds();
// Waits until no such work runs, at most timeoutMs: true when none does.
bool WaitUntilNoGdiplusWork(DWORD timeoutMs);

// Runs work on a worker of its own, behind the interface thread, counted as GDI+ work
// until the work and everything it holds are gone. False without a thread to be had:
// the work is not run, and is freed here.
bool RunGdiplusWorkOnWorker(std::function<void()> work);
