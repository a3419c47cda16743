// The note a setup leaves its caller (what it did with an earlier installation it
// moved aside, or why it could not), in the temporary folder of the account it runs
// as. A silent deployment runs the setup as the system, whose temporary folder is the
// Windows one, where every user may make files: whatever lies at the note's name may
// be another's, a second name of a file the setup may write (before Windows 10 1709 a
// user may make one to a file they cannot write themselves) or a link, held open so
// that it cannot be removed, or put there again the moment it was. So the note is never
// opened through what lies there: the name is freed, the note made as a new file, taken
// only as a plain file of one name at the very path asked for, and written through that
// one handle, shared with no writer.
#pragma once

#include <functional>
#include <string>

#include "ScopedHandle.h"

namespace installtrust {

struct SetupNoteRequest {
    // The folder, "C:\..." (a trailing backslash is left out), and the note's name.
    std::wstring folder;
    std::wstring name;
    // Called each time what lay at a name of the note was removed, before the note is
    // made there: a test puts something there, as another program may.
    std::function<void(const std::wstring& path)> nameFreed;
};

// The names the note takes: the name itself or, when something there cannot be removed
// (a program holds it open) or is put back each time, the first that can be had of
// "<name> (2)" to "<name> (9)" (the number before the extension).
std::wstring SetupNoteName(const std::wstring& name, int number);
constexpr int kMostSetupNoteNames = 9;

// Makes the note anew and starts it with UTF-16's byte-order mark (little-endian); *path
// tells where. No handle when no name could be had.
ScopedHandle MakeSetupNote(const SetupNoteRequest& request, std::wstring* path);

// Appends the piece and a line end (UTF-16, little-endian).
bool AddToSetupNote(HANDLE note, const std::wstring& piece);

// Removes the notes an earlier setup may have left, under each of the names: only the
// names go, never what a link or a second name leads to.
void RemoveSetupNotes(const SetupNoteRequest& request);

}  // namespace installtrust
