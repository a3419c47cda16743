/*
 * Turns the devices opened by the link library into a list of those that can be flashed.
 * EnumerateFwDevices opens the source, reads one firmware word per device, filters on its high
 * half and builds records from what remains. The source stays open on return, so closing it is the
 * caller's task. A record keeps the library's index, which can differ from its place in the list.
 */
#include "devices/FwDeviceList.h"

#include "devicelink/KelvoRC.h"
#include "fwinfo/FwVersionInfo.h"

bool FwDeviceRecord::IsBootLoader() const { return productId == kFwBootLoaderProductId; }

int CKelvoDeviceSource::Open(HWND window, UINT message) {
    return KelvoRC_Init(window, message, KELVORC_TOUCH_CLIENT_KEY, 0, nullptr, 1);
}

void CKelvoDeviceSource::Close() { KelvoRC_Uninit(); }

int CKelvoDeviceSource::OpenedCount() { return KelvoRC_GetOpendedHWNum(); }

DWORD CKelvoDeviceSource::FirmwareWord(int index) { return KelvoRC_GetFirmwareVer(index); }

CString CKelvoDeviceSource::DevicePath(int index) {
    WCHAR path[KELVORC_PATH_CHARS] = {};
    if (!KelvoRC_GetDevicePath(index, path)) return CString();
    // Ends the text even if the path filled the whole buffer.
    path[KELVORC_PATH_CHARS - 1] = L'\0';
    return CString(path);
}

bool IsExcludedFwProduct(WORD productId) {
    if (productId == 0x31C2) return true;
    static const WORD kExcludedFamilies[] = {0x71C0, 0x75C0, 0x49C0, 0x4DC0, 0x6C80,
                                             0x7080, 0x7480, 0x4880, 0x4C00, 0x4C80};
    // Clears the low six bits: 0x71C5 becomes 0x71C0, so 0x71C0 to 0x71FF are all excluded. The
    // product 0x31C2 above is matched exactly, and 0x31C3 passes.
    const WORD family = productId & 0xFFC0;
    for (WORD excluded : kExcludedFamilies)
        if (family == excluded) return true;
    return false;
}

FwDeviceRecord MakeFwDeviceRecord(int index, DWORD firmwareWord, const CString& path) {
    FwDeviceRecord record;
    record.index = index;
    record.productId = HIWORD(firmwareWord);
    record.version = CorrectReportedVersion(record.productId, LOWORD(firmwareWord));
    record.idText.Format(L"%.4X", record.productId);
    record.versionText = FwVersionText(record.version);
    record.path = path;
    return record;
}

FwEnumeration EnumerateFwDevices(IFwDeviceSource& source, HWND window, UINT message, const CString* selectedPath) {
    FwEnumeration result;
    if (source.Open(window, message) != KELVORC_INIT_OK) return result;
    result.opened = true;
    const int count = source.OpenedCount();
    for (int i = 0; i < count; ++i) {
        const DWORD word = source.FirmwareWord(i);
        // Older devices keep their product id below the high half: not flashable.
        if (HIWORD(word) == 0) continue;
        if (IsExcludedFwProduct(HIWORD(word))) continue;
        FwDeviceRecord record = MakeFwDeviceRecord(i, word, source.DevicePath(i));
        if (selectedPath && !record.IsBootLoader() && record.path.CompareNoCase(*selectedPath) != 0) continue;
        // Inserting at the front moves later records back, so of two boot loaders the one found
        // last comes first.
        if (record.IsBootLoader()) result.records.insert(result.records.begin(), record);
        else result.records.push_back(record);
        // The first match ends the listing, so a boot loader met before the selected device is
        // listed in its place.
        if (selectedPath) break;
    }
    return result;
}
