// Dialog windows made ahead: empty modeless dialogs of a template, made hidden while
// the program has nothing else to do, which CDialog::Create takes instead of creating
// a window. A top-level window costs milliseconds to make (about 3 ms under Wine's
// X11 driver), and the answer to a single touch may open three of them.
//
// A window made ahead belongs to the thread that made it and waits with no object and
// no owner. CDialog::Create attaches its object and runs its OnInitDialog, as a
// creation does (until WM_INITDIALOG a dialog's messages reach no object anyway), and
// gives it the dialog's parent as owner.
#pragma once

#include <windows.h>

#include <cstddef>

// Keeps up to count windows of the module's template made ahead for the calling
// thread; a count of 0 destroys those waiting. They are made one at a time by
// MakeDialogAheadWhileIdle.
void KeepDialogsMadeAhead(HINSTANCE module, UINT templateId, size_t count);

// Makes one window for a template of the calling thread that has fewer waiting than
// it keeps; true when it made one. The program's main loop (CWinApp::Run) calls it
// while no message waits, and again as long as it makes one and none has come: the
// windows are made when the program has nothing else to do, never inside the handling
// of a message (nor the waits that dispatch messages there), and an answer is
// delayed by one window's creation at most.
bool MakeDialogAheadWhileIdle();

// A window of the module's template made ahead on the calling thread, now owned by
// owner (none for null); null when none waits. The caller attaches it.
HWND TakeDialogMadeAhead(HINSTANCE module, UINT templateId, HWND owner);

// How many windows of the template wait on the calling thread.
size_t CountDialogsMadeAhead(HINSTANCE module, UINT templateId);
