#include "EntryWalk.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ScopedHandle.h"

namespace installtrust {

namespace {

// A folder is held without delete sharing while what it holds is visited. A file is
// shared as the programs that run from it share it.
constexpr DWORD kHeldFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kFileSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder on the way down, with the entries it listed and how far they are visited.
// The walk keeps these on the heap, one a level: the depth a user nests folders to
// costs no stack, and the path is one string that grows and shrinks with the walk.
struct HeldFolder {
    ScopedHandle owned;  // empty for the walk's own folder, which its caller holds
    HANDLE handle = nullptr;
    size_t pathLength = 0;
    std::vector<FolderEntry> entries;
    size_t next = 0;
};

bool IsFolder(const FolderEntry& entry) { return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

FolderVerdict ListHeld(HANDLE folder, std::vector<FolderEntry>* entries) {
    if (!ListFolder(folder, entries)) return FolderVerdict::Unprotected;
    const bool holdsLink = std::any_of(entries->begin(), entries->end(), [](const FolderEntry& entry) {
        return (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    });
    return holdsLink ? FolderVerdict::Refused : FolderVerdict::Ready;
}

}  // namespace

FolderVerdict WalkEntries(HANDLE folder, const std::wstring& path, ACCESS_MASK access, const EntryVisitor& visit) {
    std::wstring entryPath = path;
    std::vector<HeldFolder> held(1);
    held.back().handle = folder;
    held.back().pathLength = path.size();
    FolderVerdict verdict = ListHeld(folder, &held.back().entries);
    while (verdict == FolderVerdict::Ready && !held.empty()) {
        HeldFolder& current = held.back();
        if (current.next == current.entries.size()) {
            std::vector<FolderEntry> after;
            verdict = ListHeld(current.handle, &after);
            held.pop_back();
            continue;
        }
        const FolderEntry& entry = current.entries[current.next++];
        const bool isFolder = IsFolder(entry);
        entryPath.resize(current.pathLength);
        entryPath.append(L"\\").append(entry.name);
        ScopedHandle opened = OpenInFolder(current.handle, entry.name, isFolder ? access | FILE_LIST_DIRECTORY : access,
                                           isFolder ? kHeldFolderSharing : kFileSharing);
        EntryFacts facts;
        if (!opened || !ReadEntryFacts(opened.Get(), &facts)) return FolderVerdict::Unprotected;
        if (!IsPlain(facts, isFolder)) return FolderVerdict::Refused;
        verdict = visit(WalkedEntry{opened.Get(), facts, entryPath});
        if (verdict != FolderVerdict::Ready || !isFolder) continue;
        if (held.size() > kDeepestFolder) return FolderVerdict::Refused;
        HeldFolder below;
        below.handle = opened.Get();
        below.owned = std::move(opened);
        below.pathLength = entryPath.size();
        held.push_back(std::move(below));
        verdict = ListHeld(held.back().handle, &held.back().entries);
    }
    return verdict;
}

}  // namespace installtrust
