// Dialog windows made ahead: empty modeless dialogs of a template, made hidden while
// the thread has nothing else to do, which CDialog::Create takes instead of creating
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
// thread. They are made one at a time on a thread timer, whose messages come only
// when no other message waits, so making them never delays an answer by more than
// one window's creation. A count of 0 stops and destroys those waiting.
void KeepDialogsMadeAhead(HINSTANCE module, UINT templateId, size_t count);

// A window of the module's template made ahead on the calling thread, now owned by
// owner (none for null); null when none waits. The caller attaches it.
HWND TakeDialogMadeAhead(HINSTANCE module, UINT templateId, HWND owner);

// How many windows of the template wait on the calling thread.
size_t CountDialogsMadeAhead(HINSTANCE module, UINT templateId);
