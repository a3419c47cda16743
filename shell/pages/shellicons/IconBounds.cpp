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
constexpr UINT kHeadBytes = 4;

bool Begins(const BYTE* head, UINT read, const BYTE* signature, UINT length) {
    return read >= length && memcmp(head, signature, length) == 0;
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

bool AreIconFileImagesWithinBounds(LPCWSTR path) {
    std::vector<uint8_t> bytes;
    if (ReadPictureFile(path, bytes) != PictureFileStatus::ok) return false;
    return IsDecodable(ReadIconFileFacts(bytes.data(), bytes.size()));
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
    if (!path || !*path) return false;
    BYTE head[kHeadBytes] = {};
    UINT read = 0;
    {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
        read = file.Read(head, kHeadBytes);
    }
    if (Begins(head, read, kProgramFile, sizeof(kProgramFile))) return AreProgramFileIconsWithinBounds(path);
    if (Begins(head, read, kIconFile, sizeof(kIconFile)) || Begins(head, read, kCursorFile, sizeof(kCursorFile)))
        return AreIconFileImagesWithinBounds(path);
    return true;
}
