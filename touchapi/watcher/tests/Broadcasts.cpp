/*
 * Builds a device-interface broadcast in memory that the object owns, so the pointers from get and
 * lParam hold only while the Broadcast lives.
 */
#include "Broadcasts.h"

#include <cstddef>
#include <cstring>

const GUID kHidClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const GUID kUsbDeviceClass = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
const GUID kAudioClass = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

Broadcast::Broadcast(const GUID& interfaceClass, const std::wstring& path) {
    // Measured from the offset of dbcc_name, since the structure itself has room for only one
    // character; the path's terminator is included.
    const size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t);
    m_storage.assign((size + sizeof(DWORD) - 1) / sizeof(DWORD) + 1, 0);
    DEV_BROADCAST_DEVICEINTERFACE_W* b = get();
    b->dbcc_size = static_cast<DWORD>(size);
    b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    b->dbcc_classguid = interfaceClass;
    std::memcpy(b->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
}
