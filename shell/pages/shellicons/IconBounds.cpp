#include "shellicons/IconBounds.h"

#include <cstring>
#include <vector>

#include "classlib/File.h"
#include "pictures/PictureDecode.h"
#include "pictures/PictureFacts.h"

namespace {

const BYTE kProgramFile[2] = {'M', 'Z'};
const BYTE kIconFile[4] = {0, 0, 1, 0};
const BYTE kCursorFile[4] = {0, 0, 2, 0};
const BYTE kRiffFile[4] = {'R', 'I', 'F', 'F'};
const BYTE kAnimatedCursorForm[4] = {'A', 'C', 'O', 'N'};
constexpr UINT kRiffFormAt = 8;
constexpr UINT kHeadBytes = 12;
const wchar_t kInternetShortcut[] = L".url";

bool Begins(const BYTE* head, UINT read, const BYTE* signature, UINT length, UINT at = 0) {
    return read >= at + length && memcmp(head + at, signature, length) == 0;
}

BOOL CALLBACK CheckIconImage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR result) {
    bool* within = reinterpret_cast<bool*>(result);
    HRSRC info = FindResourceExW(module, type, name, language);
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const BYTE* bits = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    *within = bits && IsIconImageWithinBounds(bits, SizeofResource(module, info));
    return *within ? TRUE : FALSE;  // the first image refused ends the walk
}

// Every language of the image: which one the system takes depends on who asks.
BOOL CALLBACK CheckIconResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR result) {
    EnumResourceLanguagesW(module, type, name, CheckIconImage, result);
    return *reinterpret_cast<bool*>(result) ? TRUE : FALSE;
}

// Mapped as a data file, in one piece. Laid out as an image, the program's sections
// are copied one by one, under Wine while the process's memory lock is held, which
// every read of the device link's HID reader takes too: for a large program that held
// the reader up for tens of milliseconds, and a touch with it.
bool AreProgramFileIconsWithinBounds(LPCWSTR path) {
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
    const bool within = AreModuleIconsWithinBounds(module);
    FreeLibrary(module);
    return within;
}

// An icon, cursor or animated cursor file, read whole by the reader of its facts.
bool AreIconFileImagesWithinBounds(LPCWSTR path, PictureFacts (*readFacts)(const uint8_t*, size_t)) {
    std::vector<uint8_t> bytes;
    if (ReadPictureFile(path, bytes) != PictureFileStatus::ok) return false;
    return IsDecodable(readFacts(bytes.data(), bytes.size()));
}

// The icon images the system's icon functions take from the file itself, told by its
// first bytes: a program's or library's resources, an icon or cursor file, the frames
// of an animated cursor. otherFiles: the answer for a file of none of those kinds.
// Only a file on a disk is read: a device or pipe may never answer.
bool AreOwnIconsWithinBounds(LPCWSTR path, bool otherFiles) {
    BYTE head[kHeadBytes] = {};
    UINT read = 0;
    {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary) ||
            GetFileType(file.m_hFile) != FILE_TYPE_DISK)
            return false;
        read = file.Read(head, kHeadBytes);
    }
    if (Begins(head, read, kProgramFile, sizeof(kProgramFile))) return AreProgramFileIconsWithinBounds(path);
    if (Begins(head, read, kIconFile, sizeof(kIconFile)) || Begins(head, read, kCursorFile, sizeof(kCursorFile)))
        return AreIconFileImagesWithinBounds(path, ReadIconFileFacts);
    if (Begins(head, read, kRiffFile, sizeof(kRiffFile)) &&
        Begins(head, read, kAnimatedCursorForm, sizeof(kAnimatedCursorForm), kRiffFormAt))
        return AreIconFileImagesWithinBounds(path, ReadAnimatedCursorFacts);
    return otherFiles;
}

bool IsInternetShortcut(LPCWSTR path) {
    const size_t length = wcslen(path), suffix = wcslen(kInternetShortcut);
    return length > suffix && _wcsicmp(path + length - suffix, kInternetShortcut) == 0;
}

// A path the shell takes as it stands: from a drive's root or on a share; not one
// relative to a folder the shell chooses, nor a device's, nor a web address.
bool IsFullFilePath(const wchar_t* path) {
    const wchar_t drive = static_cast<wchar_t>(path[0] | 0x20);  // in lower case
    const bool fromDriveRoot = drive >= L'a' && drive <= L'z' && path[1] == L':' && path[2] == L'\\';
    const bool onShare = path[0] == L'\\' && path[1] == L'\\' && path[2] && path[2] != L'.' && path[2] != L'?';
    return fromDriveRoot || onShare;
}

// An Internet shortcut shows the icon its "IconFile" names, which the shell reads
// itself: an icon or cursor file, a program or library, checked as such. A file of
// another kind, or one named by a path that cannot be checked as it stands, is
// refused; another shortcut is never followed. Without one it shows the browser's.
bool AreShortcutIconsWithinBounds(LPCWSTR path) {
    wchar_t full[MAX_PATH] = {};
    const DWORD fullLength = GetFullPathNameW(path, MAX_PATH, full, nullptr);
    if (fullLength == 0 || fullLength >= MAX_PATH) return false;
    wchar_t named[MAX_PATH + 1] = {};
    const DWORD namedLength =
        GetPrivateProfileStringW(L"InternetShortcut", L"IconFile", L"", named, MAX_PATH + 1, full);
    if (namedLength == 0) return true;
    if (namedLength >= MAX_PATH) return false;
    wchar_t iconFile[MAX_PATH] = {};
    const DWORD iconFileLength = ExpandEnvironmentStringsW(named, iconFile, MAX_PATH);
    if (iconFileLength == 0 || iconFileLength > MAX_PATH || !IsFullFilePath(iconFile)) return false;
    return AreOwnIconsWithinBounds(iconFile, false);
}

}  // namespace

bool IsIconImageWithinBounds(const BYTE* data, DWORD size) {
    return data && IsDecodable(ReadIconImageFacts(data, size));
}

bool AreModuleIconsWithinBounds(HMODULE module) {
    bool within = true;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(3) /* RT_ICON */, CheckIconResource, reinterpret_cast<LONG_PTR>(&within));
    return within;
}

bool AreFileIconsWithinBounds(LPCWSTR path) {
    if (!path || !*path || !AreOwnIconsWithinBounds(path, true)) return false;
    return !IsInternetShortcut(path) || AreShortcutIconsWithinBounds(path);
}
