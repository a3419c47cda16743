/*
 * Turns a path or a window into an icon picture by trying one source after another.
 * LoadFileIconImage leads: it asks GetShellThumbnail, then ExtractModuleIcon, then LoadFileIcon,
 * and PictureFromIcon paints the icon handle from either of the last two into the picture. Before
 * icon data goes to the system, its bounds are checked, either for the whole file or for the one
 * chosen image. LoadWindowIconImage puts GetWindowProgramPath in front, which matches a window to
 * its program by process id. Nothing is kept between calls.
 */
#include "shellicons/ShellIcons.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "classlib/DibSurface.h"
#include "imghelper/GdipImgHelper.h"
#include "shellicons/IconBounds.h"
#include "taskmgr/ProcessImagePath.h"
#include "taskmgr/TaskManager.h"
#include "winlist/WinMan.h"

namespace {

constexpr int kThumbnailSize = 128;
constexpr int kFileIconSize = 32;
constexpr DWORD kGroupHeaderSize = 6;
constexpr DWORD kGroupEntrySize = 14;
// One header and one entry: 6 + 14 = 20 bytes.
constexpr DWORD kMinimumGroupSize = 20;

using SHCreateItemFromParsingNameFn = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);

// Puts the value together byte by byte, low byte first, so the data needs no alignment. The bytes
// 0x20 0x4E give 0x4E20 = 20000.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD ReadDword(const BYTE* p) { return ReadWord(p) | (static_cast<DWORD>(ReadWord(p + 2)) << 16); }

template <typename T>
void ReleaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Returning FALSE ends the enumeration after the first name. An integer id is stored as it is; a
// text name becomes a heap copy that ExtractModuleIcon frees.
BOOL CALLBACK TakeFirstGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    LPWSTR* out = reinterpret_cast<LPWSTR*>(found);
    // A named resource's text lives only during the enumeration: keep a copy.
    *out = IS_INTRESOURCE(name) ? name : _wcsdup(name);
    return FALSE;
}

// Goes from the group resource to one entry, and from that entry's id to the image resource. The
// locked pointers lead into the loaded module, so it must stay loaded until this returns. The
// caller owns the icon.
HICON LoadChosenIcon(HMODULE module, LPCWSTR groupName, int wantedSize, int* outSize) {
    HRSRC groupInfo = FindResourceW(module, groupName, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    HGLOBAL groupData = groupInfo ? LoadResource(module, groupInfo) : nullptr;
    const BYTE* group = groupData ? static_cast<const BYTE*>(LockResource(groupData)) : nullptr;
    if (!group) return nullptr;
    std::vector<GroupIconEntry> entries;
    if (!ParseGroupIcon(group, SizeofResource(module, groupInfo), &entries)) return nullptr;
    // A successful parse leaves at least one entry, so the choice is never -1 and the index is
    // valid.
    const GroupIconEntry& chosen = entries[static_cast<size_t>(ChooseGroupIconEntry(entries, wantedSize))];
    // Written before the image is loaded, so a width may be set although no icon comes back.
    if (outSize) *outSize = chosen.width;

    HRSRC iconInfo = FindResourceW(module, MAKEINTRESOURCEW(chosen.iconId), MAKEINTRESOURCEW(3) /* RT_ICON */);
    HGLOBAL iconData = iconInfo ? LoadResource(module, iconInfo) : nullptr;
    BYTE* bits = iconData ? static_cast<BYTE*>(LockResource(iconData)) : nullptr;
    const DWORD size = SizeofResource(module, iconInfo);
    if (!bits || !IsIconImageWithinBounds(bits, size)) return nullptr;
    // A 256-pixel entry has width and height bytes of 0; without LR_DEFAULTSIZE, zero makes the
    // system use the image's own size. 0x30000 is the icon format version.
    HICON created = CreateIconFromResourceEx(bits, size, TRUE, 0x30000, chosen.width, chosen.height, LR_DEFAULTCOLOR);
    if (!created) return nullptr;
    HICON copy = CopyIcon(created);
    DestroyIcon(created);
    return copy;
}

bool EndsWithExe(LPCWSTR path) {
    const size_t length = wcslen(path);
    // The length test keeps the pointer from starting before the string.
    return length >= 3 && _wcsicmp(path + length - 3, L"exe") == 0;
}

// Icons without an alpha channel draw with alpha 0 everywhere: take the opacity
// from the icon's mask instead, so the picture is not invisible.
void FixMaskAlpha(CDibSurface& surface, HICON icon, int size) {
    DWORD* bits = surface.Bits();
    const int count = size * size;
    // A single pixel with alpha shows that the icon brought its own opacity, and the surface is
    // then left alone.
    for (int i = 0; i < count; ++i)
        if (bits[i] >> 24) return;
    CDibSurface mask;
    if (!mask.Create(size, size)) return;
    DrawIconEx(mask.GetDC(), 0, 0, icon, size, size, 0, nullptr, DI_MASK);
    // GDI may still hold the drawing in a batch; without the flush the pixels read next could be
    // old ones.
    GdiFlush();
    // Black in an icon mask means opaque: those pixels get alpha 255, the others stay at 0. The
    // top byte of a mask pixel is no colour, so it is left out of the comparison.
    for (int i = 0; i < count; ++i)
        if ((mask.Bits()[i] & 0xFFFFFF) == 0) bits[i] |= 0xFF000000;
}

bool PictureFromIcon(HICON icon, int size, CGdipImgHelper* picture) {
    // The width byte of a 256-pixel entry arrives here as 0, and such an icon is drawn at 32 x 32.
    if (size <= 0) size = kFileIconSize;
    CDibSurface surface;
    if (!surface.Create(size, size)) return false;
    DrawIconEx(surface.GetDC(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    FixMaskAlpha(surface, icon, size);
    // This bitmap uses the surface's memory without owning it, and the surface ends with this
    // function. The picture is therefore given a clone, not the view itself.
    Gdiplus::Bitmap view(size, size, surface.Stride(), PixelFormat32bppPARGB,
                         reinterpret_cast<BYTE*>(surface.Bits()));
    Gdiplus::Bitmap* copy = view.Clone(0, 0, size, size, PixelFormat32bppPARGB);
    if (!copy || copy->GetLastStatus() != Gdiplus::Ok) {
        delete copy;
        return false;
    }
    picture->SetImage(copy);
    return true;
}

}  // namespace

HBITMAP GetShellThumbnail(LPCWSTR path) {
    if (!path || !*path || !AreFileIconsWithinBounds(path)) return nullptr;
    // Looking the function up at run time means that a shell without it gives no thumbnail, where
    // a direct import would keep the program from loading. GetModuleHandleW adds no reference, so
    // nothing has to be freed.
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    auto create = shell ? reinterpret_cast<SHCreateItemFromParsingNameFn>(
                              GetProcAddress(shell, "SHCreateItemFromParsingName"))
                        : nullptr;
    if (!create) return nullptr;
    IShellItem2* item = nullptr;
    if (FAILED(create(path, nullptr, IID_IShellItem2, reinterpret_cast<void**>(&item))) || !item) return nullptr;
    IShellItemImageFactory* factory = nullptr;
    HBITMAP bitmap = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_IShellItemImageFactory, reinterpret_cast<void**>(&factory))) && factory) {
        // SIIGBF_ICONONLY asks for the file's icon and not for a preview of its content.
        const SIZE size = {kThumbnailSize, kThumbnailSize};
        if (FAILED(factory->GetImage(size, SIIGBF_ICONONLY, &bitmap))) bitmap = nullptr;
    }
    ReleaseInterface(factory);
    ReleaseInterface(item);
    // A picture smaller than the file-icon fallback is no picture (Wine answers 1 x 1).
    BITMAP info = {};
    // A bitmap that GetObjectW cannot describe is turned down too. It belongs to this function
    // until returned, so a refused one is deleted here.
    if (bitmap && (!GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth < kFileIconSize ||
                   info.bmHeight < kFileIconSize)) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

bool ParseGroupIcon(const BYTE* data, DWORD size, std::vector<GroupIconEntry>* entries) {
    entries->clear();
    if (!data || size < kMinimumGroupSize) return false;
    const DWORD count = ReadWord(data + 4);
    // The count is a 16-bit value, so the product cannot overflow a DWORD. Two entries need 6 + 14
    // * 2 = 34 bytes; with 33 the group is refused before anything past its end is read.
    if (count == 0 || size < kGroupHeaderSize + kGroupEntrySize * count) return false;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* e = data + kGroupHeaderSize + kGroupEntrySize * i;
        GroupIconEntry entry;
        entry.width = e[0];
        entry.height = e[1];
        entry.bitCount = ReadWord(e + 6);
        (void)ReadDword(e + 8);  // the size in bytes: the resource itself knows it
        // In a module the entry ends with the id of the image resource, where an icon file has a
        // 4-byte file offset. That is why entries are 14 bytes here and not 16.
        entry.iconId = ReadWord(e + 12);
        entries->push_back(entry);
    }
    return true;
}

int ChooseGroupIconEntry(const std::vector<GroupIconEntry>& entries, int wantedSize) {
    if (entries.empty()) return -1;
    int chosen = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const GroupIconEntry& e = entries[i];
        if (e.width > wantedSize) continue;
        if (chosen >= 0) {
            const GroupIconEntry& c = entries[static_cast<size_t>(chosen)];
            // The earlier choice stays only if it is at least as deep and at least as wide, so
            // being better in one respect is enough to replace it. With 128 wanted, a 32-pixel
            // entry of 32 bits and a 48-pixel entry of 8 bits replace each other: whichever comes
            // last wins.
            if (c.bitCount >= e.bitCount && c.width >= e.width) continue;
        }
        chosen = static_cast<int>(i);
    }
    return chosen >= 0 ? chosen : 0;
}

HRESULT ExtractModuleIcon(HICON* outIcon, LPCWSTR modulePath, int wantedSize, int* outSize) {
    if (outIcon) *outIcon = nullptr;
    HMODULE module = LoadLibraryExW(modulePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    LPWSTR groupName = nullptr;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, TakeFirstGroup,
                       reinterpret_cast<LONG_PTR>(&groupName));
    // The enumeration's own result is no help, since it also reports FALSE when the callback stops
    // it. A name that was set shows that a group exists.
    if (groupName) {
        HICON icon = LoadChosenIcon(module, groupName, wantedSize, outSize);
        if (outIcon) *outIcon = icon;
        else if (icon) DestroyIcon(icon);
        if (!IS_INTRESOURCE(groupName)) free(groupName);
    }
    FreeLibrary(module);
    return S_OK;
}

bool LoadFileIcon(LPCWSTR path, HICON* outIcon) {
    *outIcon = nullptr;
    if (!path || !AreFileIconsWithinBounds(path)) return false;
    // For anything but a program the shell picks the icon that goes with the file; a program's
    // first icon is taken from the file itself.
    if (!EndsWithExe(path)) {
        SHFILEINFOW info = {};
        if (!SHGetFileInfoW(path, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_TYPENAME) || !info.hIcon) return false;
        *outIcon = CopyIcon(info.hIcon);
        DestroyIcon(info.hIcon);
        return *outIcon != nullptr;
    }
    HICON large = nullptr;
    if (ExtractIconExW(path, 0, &large, nullptr, 1) == 0 || !large) return false;
    *outIcon = CopyIcon(large);
    DestroyIcon(large);
    return *outIcon != nullptr;
}

bool LoadFileIconImage(LPCWSTR path, CGdipImgHelper* picture) {
    if (!path || !picture) return false;
    if (HBITMAP bitmap = GetShellThumbnail(path)) {
        // The picture takes the bitmap over and deletes it.
        picture->SetFromHBitmap(bitmap);
        // Once the shell has given a bitmap, this result is final: the other sources are not tried
        // if the conversion fails.
        return picture->GetImage() != nullptr;
    }
    HICON icon = nullptr;
    int size = 0;
    // Success alone is not enough, because a module without a group icon gives S_OK and a null
    // icon. The fallback also replaces any width left in size, so the file icon is drawn at 32.
    if (FAILED(ExtractModuleIcon(&icon, path, kThumbnailSize, &size)) || !icon) {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
        if (LoadFileIcon(path, &icon)) size = kFileIconSize;
    }
    if (!icon) return false;
    const bool made = PictureFromIcon(icon, size, picture);
    DestroyIcon(icon);
    return made && picture->GetImage() != nullptr;
}

// Takes a new snapshot of the windows and then of the processes on each call, so it is costly to
// call often.
CString GetWindowProgramPath(HWND window) {
    CWinMan windows;
    windows.Refresh();
    const WINMANWND* record = windows.Find(window);
    if (!record) return CString();

    CTaskManager tasks;
    tasks.Refresh();
    for (int i = 0; i < tasks.GetProcessCount(); ++i) {
        CExeModuleInstance* process = tasks.GetProcessByIndex(i);
        if (!process || process->GetProcessId() != record->dwProcessId) continue;
        const CString& exeName = process->GetBaseName();
        // Without a module list the image path is asked for directly. If that fails too, the
        // result is the bare file name, with no folder.
        if (process->GetModuleCount() == 0) {
            CString imagePath;
            if (GetProcessImagePath(process->GetProcessId(), imagePath)) return imagePath;
            return exeName;
        }
        for (int m = 0; m < process->GetModuleCount(); ++m) {
            CModuleInstance* module = process->GetModuleByIndex(m);
            if (!module || exeName.IsEmpty()) continue;
            // The module name only has to begin with the program's name, ignoring case.
            if (_wcsnicmp(module->GetBaseName(), exeName, static_cast<size_t>(exeName.GetLength())) != 0) continue;
            WCHAR longPath[MAX_PATH] = {};
            // Leaves room for the terminator within MAX_PATH. If the long form cannot be had, this
            // path is returned as recorded, short 8.3 names included.
            CString fullPath = module->GetFullPath().Left(MAX_PATH - 1);
            if (GetLongPathNameW(fullPath, longPath, MAX_PATH) > 0 && longPath[0]) return CString(longPath);
            return fullPath;
        }
        return CString();
    }
    return CString();
}

bool LoadWindowIconImage(HWND window, CGdipImgHelper* picture) {
    const CString path = GetWindowProgramPath(window);
    return !path.IsEmpty() && LoadFileIconImage(path, picture);
}
