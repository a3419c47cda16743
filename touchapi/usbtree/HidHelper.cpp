/*
 * Builds the device list in two stages: SetupAPI supplies the interface paths, then each path is
 * opened and hid.dll is asked for its attributes and capabilities. The constructor binds hid.dll,
 * and Enumerate checks that this worked before it calls through a bound pointer, which QueryDevice
 * relies on. A device that cannot be opened or queried is left out, while a failure of the listing
 * itself empties the result. Handles are held by small owner objects, so the early returns release
 * them too.
 */
#include "usbtree/HidHelper.h"

#include <setupapi.h>

#include <cstddef>
#include <new>

#include "dll/Cdll.h"

// The hid.dll entries the enumeration needs.
class CHidHelper::HidLibrary : public Cdll {
public:
    HidLibrary() {
        if (!LoadFromSystemFolder(L"hid.dll")) return;
        bool all = Bind(GetHidGuid, "HidD_GetHidGuid");
        // Bind stands to the left of && so that it runs even when an earlier entry was not found.
        all = Bind(GetPreparsedData, "HidD_GetPreparsedData") && all;
        all = Bind(FreePreparsedData, "HidD_FreePreparsedData") && all;
        all = Bind(GetAttributes, "HidD_GetAttributes") && all;
        all = Bind(GetCaps, "HidP_GetCaps") && all;
        SetBound(all);
    }

    // The calling convention must match hid.dll, since a mismatch would unbalance the stack in a
    // 32-bit build.
    void(__stdcall* GetHidGuid)(LPGUID) = nullptr;
    BOOLEAN(__stdcall* GetPreparsedData)(HANDLE, PHIDP_PREPARSED_DATA*) = nullptr;
    BOOLEAN(__stdcall* FreePreparsedData)(PHIDP_PREPARSED_DATA) = nullptr;
    BOOLEAN(__stdcall* GetAttributes)(HANDLE, PHIDD_ATTRIBUTES) = nullptr;
    NTSTATUS(__stdcall* GetCaps)(PHIDP_PREPARSED_DATA, PHIDP_CAPS) = nullptr;
};

namespace {

// A handle that is INVALID_HANDLE_VALUE when missing, released by Close.
template <BOOL(WINAPI* Close)(HANDLE)>
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE h) : m_h(h) {}
    ~OwnedHandle() {
        if (m_h != INVALID_HANDLE_VALUE) Close(m_h);
    }
    // A copy would release the same handle twice.
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    bool IsValid() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};
using DeviceInfoSet = OwnedHandle<&::SetupDiDestroyDeviceInfoList>;
using FileHandle = OwnedHandle<&::CloseHandle>;

// The path of one device interface; false when it cannot be read.
bool InterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data, CString& path) {
    // This first call has no buffer and is expected to fail; it is made only for the size it
    // reports. If it reports none, required stays 0 and the next check ends the function.
    DWORD required = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
    std::vector<BYTE> buffer;
    try {
        // The extra character is zero and lies beyond the size given to SetupAPI.
        buffer.resize(required + sizeof(wchar_t));
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize is the size of the fixed structure, not of the buffer; SetupAPI rejects other values.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!::SetupDiGetDeviceInterfaceDetailW(set, &data, detail, required, nullptr, nullptr)) return false;
    // Limits the search for the terminator to what was reported: with 204 bytes required and
    // DevicePath at offset 4, that is 200 / 2 = 100 characters.
    const size_t maxUnits = (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(wchar_t);
    path = CString(detail->DevicePath, static_cast<int>(wcsnlen(detail->DevicePath, maxUnits)));
    return !path.IsEmpty();
}

}  // namespace

// If the allocation fails, m_hid is null and Enumerate returns FALSE.
CHidHelper::CHidHelper() : m_hid(new (std::nothrow) HidLibrary) {}

// Defined here because delete needs the complete HidLibrary type, which the header only declares.
CHidHelper::~CHidHelper() { delete m_hid; }

// Needs hid.dll bound. On failure the entry may be partly filled, so the caller must drop it.
bool CHidHelper::QueryDevice(const CString& path, CHidDeviceEntry& entry) const {
    // Neither read nor write access: devices that others hold open still answer.
    FileHandle device(::CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device.IsValid()) return false;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!m_hid->GetPreparsedData(device.get(), &preparsed)) return false;
    entry.path = path;
    entry.attributes = {};
    entry.attributes.Size = sizeof(entry.attributes);
    entry.caps = {};
    // GetCaps returns a status whose success value is not zero, so it is compared and not tested
    // as a boolean. A failure of either call still reaches the release of the preparsed data
    // below.
    const bool ok = m_hid->GetAttributes(device.get(), &entry.attributes) &&
                    m_hid->GetCaps(preparsed, &entry.caps) == HIDP_STATUS_SUCCESS;
    m_hid->FreePreparsedData(preparsed);
    return ok;
}

BOOL CHidHelper::Enumerate(const std::atomic<bool>* stop) {
    m_devices.clear();
    if (!m_hid || !m_hid->IsLoaded()) return FALSE;
    GUID hidClass = {};
    m_hid->GetHidGuid(&hidClass);
    DeviceInfoSet set(::SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!set.IsValid()) return FALSE;

    for (DWORD index = 0;; ++index) {
        // Checked once per interface, so a raised stop takes effect between two devices and not
        // during a query.
        if (stop && stop->load()) {
            m_devices.clear();
            return FALSE;
        }
        SP_DEVICE_INTERFACE_DATA data = {sizeof(data)};
        if (!::SetupDiEnumDeviceInterfaces(set.get(), nullptr, &hidClass, index, &data)) {
            // Running out of items is the normal end of the loop. The error code must be read
            // before another API call can change it.
            if (::GetLastError() == ERROR_NO_MORE_ITEMS) break;
            m_devices.clear();
            return FALSE;
        }
        CString path;
        if (!InterfacePath(set.get(), data, path)) {
            m_devices.clear();
            return FALSE;
        }
        CHidDeviceEntry entry;
        if (QueryDevice(path, entry)) m_devices.push_back(entry);
    }
    return TRUE;
}
