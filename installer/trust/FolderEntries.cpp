/*
 * Lists, opens, examines, renames and marks for deletion the entries of a folder through ntdll
 * calls on open handles. ListFolder gives the names that OpenInFolder opens relative to the same
 * folder handle; ReadEntryFacts and IsPlain then judge the opened handle, since the listing may be
 * out of date by then. RenameEntry and DeleteEntry act on such a handle too, so a path swapped
 * meanwhile does not redirect them. NamedAsOpened covers the one handle that was opened by a full
 * path. No state is kept between calls.
 */
#include "FolderEntries.h"

#include <winternl.h>

#include "PathNames.h"

// Not declared by the SDK's user-mode headers; ntdll exports it on every Windows NT.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE folder, HANDLE event, PIO_APC_ROUTINE apcRoutine,
                                               PVOID apcContext, PIO_STATUS_BLOCK status, PVOID buffer, ULONG length,
                                               FILE_INFORMATION_CLASS kind, BOOLEAN singleEntry, PUNICODE_STRING mask,
                                               BOOLEAN restart);

namespace installtrust {

namespace {

// Results are compared with this exactly, so warnings and other nonzero statuses count as failure.
constexpr NTSTATUS kSuccess = 0;
constexpr NTSTATUS kNoMoreFiles = static_cast<NTSTATUS>(0x80000006);
// An empty folder's first answer where the file system lists no "." and "..".
constexpr NTSTATUS kNoSuchFile = static_cast<NTSTATUS>(0xC000000F);
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);

// Far more than one entry (a name is at most 255 characters): every call lists some.
constexpr ULONG kListingBytes = 64 * 1024;

bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

// Appends the entries of one answer of the folder's listing.
void TakeEntries(const BYTE* answer, std::vector<FolderEntry>* entries) {
    // Offsets count from the current entry, not from the start of the answer, and 0 marks the last
    // one.
    for (ULONG at = 0;;) {
        const auto* listed = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(answer + at);
        FolderEntry entry;
        // The length is in bytes and the name has no terminator: 10 bytes make 5 characters.
        entry.name.assign(listed->FileName, listed->FileNameLength / sizeof(WCHAR));
        entry.attributes = listed->FileAttributes;
        if (!IsDotEntry(entry.name)) entries->push_back(std::move(entry));
        if (listed->NextEntryOffset == 0) return;
        at += listed->NextEntryOffset;
    }
}

}  // namespace

// When a later call fails, entries keeps what was listed before it, so the contents count only
// after true.
bool ListFolder(HANDLE folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    // ULONGLONG: the entries' times need 8-byte alignment.
    std::vector<ULONGLONG> answer(kListingBytes / sizeof(ULONGLONG));
    // The first call restarts the listing because the handle remembers its position: WalkEntries
    // lists the same handle a second time and must see the folder from its beginning.
    for (BOOLEAN restart = TRUE;; restart = FALSE) {
        IO_STATUS_BLOCK status = {};
        const NTSTATUS result = NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, &status, answer.data(),
                                                     kListingBytes, FileDirectoryInformation, FALSE, nullptr, restart);
        if (result == kNoMoreFiles || (restart && result == kNoSuchFile)) return true;
        if (result != kSuccess) return false;
        TakeEntries(reinterpret_cast<const BYTE*>(answer.data()), entries);
    }
}

ScopedHandle OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, DWORD sharing) {
    // A UNICODE_STRING counts bytes in 16 bits: 32767 characters give 65534 and fit, 32768 would
    // wrap to 0. An empty name would open the folder itself.
    if (name.empty() || name.size() * sizeof(WCHAR) > 0xFFFF) return ScopedHandle();
    UNICODE_STRING relative;
    relative.Buffer = const_cast<PWSTR>(name.c_str());
    relative.Length = relative.MaximumLength = static_cast<USHORT>(name.size() * sizeof(WCHAR));
    // The name exactly as the folder listed it: of two entries that differ in case
    // only (a case-sensitive folder), the one listed.
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &relative, 0, folder, nullptr);
    IO_STATUS_BLOCK status = {};
    HANDLE entry = nullptr;
    // Synchronous handles need SYNCHRONIZE. Neither a folder nor a file is demanded here, so
    // callers compare the kind with IsPlain.
    const NTSTATUS result =
        NtOpenFile(&entry, access | SYNCHRONIZE, &object, &status, sharing,
                   FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT);
    return ScopedHandle(result == kSuccess ? entry : nullptr);
}

DWORD RenameEntry(HANDLE entry, const std::wstring& path) {
    const std::wstring ntPath = L"\\??\\" + path;
    const size_t nameBytes = ntPath.size() * sizeof(WCHAR);
    // ULONGLONG: the information holds a handle, which needs its alignment.
    std::vector<ULONGLONG> buffer((sizeof(FILE_RENAME_INFORMATION) + nameBytes) / sizeof(ULONGLONG) + 1);
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    // An existing target makes the rename fail instead of being overwritten; MoveAside relies on
    // that to try the next number.
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<ULONG>(nameBytes);
    memcpy(rename->FileName, ntPath.data(), nameBytes);
    IO_STATUS_BLOCK status = {};
    const NTSTATUS result = NtSetInformationFile(entry, &status, rename, static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)),
                                                 FileRenameInformation);
    if (result == kSuccess) return ERROR_SUCCESS;
    return result == kNameCollision ? ERROR_ALREADY_EXISTS : RtlNtStatusToDosError(result);
}

bool ReadEntryFacts(HANDLE entry, EntryFacts* facts) {
    FILE_BASIC_INFORMATION basic = {};
    FILE_STANDARD_INFORMATION standard = {};
    IO_STATUS_BLOCK status = {};
    if (NtQueryInformationFile(entry, &status, &basic, sizeof basic, FileBasicInformation) != kSuccess ||
        NtQueryInformationFile(entry, &status, &standard, sizeof standard, FileStandardInformation) != kSuccess)
        return false;
    // Written only after both queries succeed, so a failure leaves the caller's facts untouched.
    facts->attributes = basic.FileAttributes;
    facts->links = standard.NumberOfLinks;
    return true;
}

bool IsPlain(const EntryFacts& facts, bool folder) {
    if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    // Catches an entry listed as a file that is a folder once opened, or the reverse.
    if (((facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
    return folder || facts.links == 1;
}

bool IsPlain(HANDLE entry, bool folder) {
    EntryFacts facts;
    return ReadEntryFacts(entry, &facts) && IsPlain(facts, folder);
}

bool NamedAsOpened(HANDLE entry, const std::wstring& path) {
    using GetFinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    const auto finalPathOf = reinterpret_cast<GetFinalPathFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
    if (!finalPathOf) return true;
    std::wstring finalPath(path.size() + MAX_PATH, L'\0');
    const DWORD length = finalPathOf(entry, &finalPath[0], static_cast<DWORD>(finalPath.size()), 0);
    // A result as large as the buffer or larger is the size needed, not a name written, and counts
    // as no match.
    if (length == 0 || length >= finalPath.size()) return false;
    finalPath.resize(length);
    const std::wstring local = L"\\\\?\\";
    // A network name starts with "\\?\UNC\" and keeps "UNC\" here, so it never equals a drive
    // path.
    if (finalPath.compare(0, local.size(), local) == 0) finalPath.erase(0, local.size());
    return SamePath(finalPath, path);
}

// Fails for a folder that still holds entries, so what it holds has to go first.
bool DeleteEntry(HANDLE entry) {
    // FILE_DISPOSITION_INFORMATION: one BOOLEAN.
    BOOLEAN deleteFile = TRUE;
    IO_STATUS_BLOCK status = {};
    return NtSetInformationFile(entry, &status, &deleteFile, sizeof deleteFile, FileDispositionInformation) ==
           kSuccess;
}

}  // namespace installtrust
