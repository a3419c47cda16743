// The installer's own plug-in (InstallTrust.dll), called from InstallTrust.nsh:
//   InstallTrust::PrepareFolder <folder> <1 when it is the earlier installation's>
//                               <program files folder> <the other program files folder>
//     pushes 0 when the folder is ready, 5 when it cannot be given its access list,
//     6 when it is refused (the setup's exit codes), "aside" when it is an earlier
//     installation that users could change, which nothing has changed yet;
//   InstallTrust::MoveAside <folder> <program files folder> <the other program files folder>
//                           <outside component>|<outside component>|...
//     moves that earlier installation aside and makes the folder anew. Pushes, the last
//     on top: the outside components the moved folder holds and what took the folder's
//     path meanwhile and was moved aside too (each a list joined by ", "; empty when
//     none), where the earlier installation lies now (empty when where it was), the
//     cause (moved, above, inuse, noname, taken, unprotected; see MoveAsideCause) and
//     the exit code 0, 5 or 6 as above;
//   InstallTrust::AnyRuns <program file>|<program file>|...
//     pushes 1 when a process runs one of them, else 0;
//   InstallTrust::RemoveNotes <folder> <name>
//     removes the notes an earlier setup left there (see SetupNote.h);
//   InstallTrust::MakeNote <folder> <name>
//     makes the note anew, as a new file; pushes where it lies (empty when no name
//     could be had), then on top its handle, a number (0 for none);
//   InstallTrust::AddToNote <handle> <piece>
//     appends the piece and a line end through that handle (nothing for handle 0);
//   InstallTrust::CloseNote <handle>
//     closes it.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "NsisStack.h"
#include "RunningPrograms.h"
#include "SetupNote.h"

using namespace installtrust;

namespace {

constexpr int kFolderReady = 0;
constexpr int kFolderUnprotected = 5;
constexpr int kFolderRefused = 6;

std::vector<std::wstring> SplitAtBars(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t bar = text.find(L'|'); ; bar = text.find(L'|', start)) {
        const std::wstring part = text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        if (!part.empty()) parts.push_back(part);
        if (bar == std::wstring::npos) return parts;
        start = bar + 1;
    }
}

std::wstring Answer(FolderVerdict verdict) {
    switch (verdict) {
        case FolderVerdict::Ready: return std::to_wstring(kFolderReady);
        case FolderVerdict::Unprotected: return std::to_wstring(kFolderUnprotected);
        case FolderVerdict::Refused: return std::to_wstring(kFolderRefused);
        case FolderVerdict::MoveAside: return L"aside";
    }
    return std::to_wstring(kFolderRefused);
}

// Shown to the administrator, one after the other.
std::wstring Joined(const std::vector<std::wstring>& parts) {
    std::wstring text;
    for (const std::wstring& part : parts) text += (text.empty() ? L"" : L", ") + part;
    return text;
}

const wchar_t* CauseWord(MoveAsideCause cause) {
    switch (cause) {
        case MoveAsideCause::None: return L"moved";
        case MoveAsideCause::ReplaceableAbove: return L"above";
        case MoveAsideCause::InUse: return L"inuse";
        case MoveAsideCause::NoFreeName: return L"noname";
        case MoveAsideCause::PathTaken: return L"taken";
        case MoveAsideCause::Unprotected: return L"unprotected";
    }
    return L"inuse";
}

void PopSystemFolders(NsisStack& stack, InstallFolderRequest* request) {
    request->systemFolders.push_back(stack.Pop());
    request->systemFolders.push_back(stack.Pop());
}

SetupNoteRequest PopNoteRequest(NsisStack& stack) {
    SetupNoteRequest request;
    request.folder = stack.Pop();
    request.name = stack.Pop();
    return request;
}

// The note's handle as the script keeps it: a number.
std::wstring HandleText(HANDLE note) { return std::to_wstring(reinterpret_cast<UINT_PTR>(note)); }
HANDLE PopHandle(NsisStack& stack) {
    const std::wstring text = stack.Pop();
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(wcstoull(text.c_str(), nullptr, 10)));
}

}  // namespace

NSIS_PLUGIN_FUNCTION(PrepareFolder) {
    (void)window, (void)variables, (void)extra;
    NsisStack stack(stackTop, stringSize);
    InstallFolderRequest request;
    request.folder = stack.Pop();
    request.earlierInstallation = stack.Pop() == L"1";
    PopSystemFolders(stack, &request);
    stack.Push(Answer(PrepareInstallFolder(request)));
}

NSIS_PLUGIN_FUNCTION(MoveAside) {
    (void)window, (void)variables, (void)extra;
    NsisStack stack(stackTop, stringSize);
    InstallFolderRequest request;
    request.folder = stack.Pop();
    request.earlierInstallation = true;
    PopSystemFolders(stack, &request);
    request.outsideComponents = SplitAtBars(stack.Pop());
    MoveAsideOutcome outcome;
    const FolderVerdict verdict = MoveAsideEarlierInstallation(request, &outcome);
    stack.Push(Joined(outcome.outsideLeft));
    stack.Push(Joined(outcome.takenAside));
    stack.Push(outcome.movedTo);
    stack.Push(CauseWord(outcome.cause));
    stack.Push(Answer(verdict));
}

NSIS_PLUGIN_FUNCTION(AnyRuns) {
    (void)window, (void)variables, (void)extra;
    NsisStack stack(stackTop, stringSize);
    stack.Push(AnyProgramRuns(SplitAtBars(stack.Pop())) ? L"1" : L"0");
}

NSIS_PLUGIN_FUNCTION(RemoveNotes) {
    (void)window, (void)variables, (void)extra;
    NsisStack stack(stackTop, stringSize);
    RemoveSetupNotes(PopNoteRequest(stack));
}

NSIS_PLUGIN_FUNCTION(MakeNote) {
    (void)window, (void)variables, (void)extra;
    NsisStack stack(stackTop, stringSize);
    std::wstring path;
    ScopedHandle note = MakeSetupNote(PopNoteRequest(stack), &path);
    stack.Push(path);
    // The script holds it from here on, and closes it with CloseNote.
    stack.Push(HandleText(note.Release()));
}

NSIS_PLUGIN_FUNCTION(AddToNote) {
    (void)window, (void)variables, (void)extra;
    NsisStack stack(stackTop, stringSize);
    const HANDLE note = PopHandle(stack);
    const std::wstring piece = stack.Pop();
    if (note) AddToSetupNote(note, piece);
}

NSIS_PLUGIN_FUNCTION(CloseNote) {
    (void)window, (void)variables, (void)extra;
    NsisStack stack(stackTop, stringSize);
    const HANDLE note = PopHandle(stack);
    if (note) CloseHandle(note);
}
