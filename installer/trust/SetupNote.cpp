#include "SetupNote.h"

#include <windows.h>

#include "FolderEntries.h"
#include "PathNames.h"

namespace installtrust {

namespace {

// How often a name of the note is freed again when something takes it before the note
// is made: a program that puts something there again at once wins every time.
constexpr int kMostRemovals = 3;

enum class MadeNote { Made, NameTaken, Refused };

std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

bool WriteAll(HANDLE note, const std::wstring& text) {
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return WriteFile(note, text.data(), bytes, &written, nullptr) && written == bytes;
}

// Makes the note at path as a new file, never opening what lies there: NameTaken when
// something does. What was made is taken only as a plain file of one name that the
// system names by named (the path in its long form): anything else (a second name made
// to it meanwhile, a link on the way) is removed again, Refused.
MadeNote MakeNew(const std::wstring& path, const std::wstring& named, ScopedHandle* note) {
    *note = ScopedHandle(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
    if (!*note) return MadeNote::NameTaken;
    if (IsPlain(note->Get(), false) && NamedAsOpened(note->Get(), named)) return MadeNote::Made;
    DeleteEntry(note->Get());
    *note = ScopedHandle();
    return MadeNote::Refused;
}

}  // namespace

std::wstring SetupNoteName(const std::wstring& name, int number) {
    if (number <= 1) return name;
    const size_t dot = name.rfind(L'.');
    const size_t at = dot == std::wstring::npos ? name.size() : dot;
    return name.substr(0, at) + L" (" + std::to_wstring(number) + L")" + name.substr(at);
}

ScopedHandle MakeSetupNote(const SetupNoteRequest& request, std::wstring* path) {
    const std::wstring folder = WithoutTrailingSeparator(request.folder);
    const std::wstring longFolder = LongForm(folder);
    for (int number = 1; number <= kMostSetupNoteNames; ++number) {
        const std::wstring name = SetupNoteName(request.name, number);
        const std::wstring at = folder + L"\\" + name;
        for (int round = 0; round < kMostRemovals; ++round) {
            // The name alone goes: a second name or a link, never what it leads to. A
            // name held open without delete sharing stays; one held otherwise stays
            // until its last handle is closed.
            DeleteFileW(at.c_str());
            if (request.nameFreed) request.nameFreed(at);
            ScopedHandle note;
            const MadeNote made = MakeNew(at, longFolder + L"\\" + name, &note);
            if (made == MadeNote::Refused) break;
            if (made == MadeNote::NameTaken) continue;
            if (!WriteAll(note.Get(), std::wstring(1, L'\xFEFF'))) {
                DeleteEntry(note.Get());
                path->clear();
                return ScopedHandle();
            }
            *path = at;
            return note;
        }
    }
    path->clear();
    return ScopedHandle();
}

bool AddToSetupNote(HANDLE note, const std::wstring& piece) { return WriteAll(note, piece + L"\r\n"); }

void RemoveSetupNotes(const SetupNoteRequest& request) {
    const std::wstring folder = WithoutTrailingSeparator(request.folder);
    for (int number = 1; number <= kMostSetupNoteNames; ++number)
        DeleteFileW((folder + L"\\" + SetupNoteName(request.name, number)).c_str());
}

}  // namespace installtrust
