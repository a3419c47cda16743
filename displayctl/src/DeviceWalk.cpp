/*
 * Turns a nivo's adapter into the path of the HID interface next to it. FindHidDevicePath asks the
 * add-on library for the adapter's device string, walks the device tree from there through
 * IDevNodeTree, and hands the HID node to FindHidInterfacePath, which looks it up through
 * SetupAPI. The walk reports a failed step by throwing VaruError, whereas the lookup returns an
 * empty path with a note that its caller puts into the exception.
 */
#include "DeviceWalk.h"

#include <setupapi.h>
// The HID interface class's GUID defined here, rather than asked of hid.dll.
#include <initguid.h>
#include <hidclass.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "VaruError.h"

namespace dl::addon {

// The configuration manager takes a non-const string, hence the cast. CM_LOCATE_DEVNODE_NORMAL
// finds only devices that are currently in the tree.
CONFIGRET CConfigManagerTree::Locate(DEVINST* node, const char* deviceId) {
    return CM_Locate_DevNodeA(node, const_cast<char*>(deviceId), CM_LOCATE_DEVNODE_NORMAL);
}
CONFIGRET CConfigManagerTree::Parent(DEVINST* parent, DEVINST node) { return CM_Get_Parent(parent, node, 0); }
CONFIGRET CConfigManagerTree::Child(DEVINST* child, DEVINST node) { return CM_Get_Child(child, node, 0); }
CONFIGRET CConfigManagerTree::Sibling(DEVINST* sibling, DEVINST node) { return CM_Get_Sibling(sibling, node, 0); }

// With size 4, the bytes "abcd" without a terminator give "abcd", and "ab" followed by a zero byte
// gives "ab".
std::string BoundedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

namespace {

// Frees the set on each way out of FindHidInterfacePath once the set has been obtained.
struct DevInfoSet {
    HDEVINFO set;
    ~DevInfoSet() { SetupDiDestroyDeviceInfoList(set); }
};

// Asks for the size first and then for the text. A negative answer to either call throws,
// including that of the substitutes; a size of 0 gives an empty string.
std::string DeviceString(const DL_VARU_ID& id, const AddOnApi& api, const std::string& name) {
    const int size = api.dlGetVaruDeviceStringInfo(&id, 0);
    if (size < 0) throw VaruError("Failed to get device string size for nivo " + name);
    // One byte more than asked for, so a text without terminator still ends.
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    if (api.dlGetVaruDeviceString(&id, 0, size, text.data()) < 0)
        throw VaruError("Failed to get device string for nivo " + name);
    return BoundedText(text.data(), static_cast<size_t>(size));
}

}  // namespace

std::string FindHidInterfacePath(DEVINST hidNode, std::string& note) {
    const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_HID, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        note = "Failed to get device info list for all HID devices";
        return std::string();
    }
    const DevInfoSet owner{set};

    SP_DEVINFO_DATA device = {sizeof device};
    bool found = false;
    // found is tested before the next enumeration call, so device still holds the matching entry
    // when the loop ends.
    for (DWORD index = 0; !found && SetupDiEnumDeviceInfo(set, index, &device); ++index)
        found = device.DevInst == hidNode;
    if (!found) {
        note = "Failed to find DEVINST for nivo's associated HID device";
        return std::string();
    }
    SP_DEVICE_INTERFACE_DATA iface = {sizeof iface};
    if (!SetupDiEnumDeviceInterfaces(set, &device, &GUID_DEVINTERFACE_HID, 0, &iface)) {
        note = "Failed to get interface data for HID device";
        return std::string();
    }
    DWORD required = 0;
    // This call is expected to fail: without a buffer it only reports the size needed.
    SetupDiGetDeviceInterfaceDetailA(set, &iface, nullptr, 0, &required, nullptr);
    // Holds at least the fixed structure, even if required stayed 0. The extra zero byte is kept
    // from the call below, so DevicePath always ends: for 120 required bytes, 121 are allocated
    // and 120 passed on.
    std::vector<BYTE> storage(std::max<DWORD>(required, sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) + 1, 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
    // Must be the size of the fixed structure, not of the whole buffer, or the call is refused.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, static_cast<DWORD>(storage.size() - 1), nullptr,
                                          nullptr)) {
        note = "Failed to get interface detail data for HID device";
        return std::string();
    }
    return detail->DevicePath;
}

std::string FindHidDevicePath(const DL_VARU_ID& id, const AddOnApi& api, IDevNodeTree& tree) {
    const std::string name = BoundedText(id.name, sizeof id.name);
    const std::string device = DeviceString(id, api, name);
    const std::string about = name + " as device " + device + ": ";

    DEVINST node = 0;
    const CONFIGRET located = tree.Locate(&node, device.c_str());
    if (located != CR_SUCCESS) throw VaruError("Failed to locate DEVNODE for nivo " + about + HexCode(located));
    // Success with a null node is refused too, since the steps below need a real starting point.
    if (!node) throw VaruError("Failed to locate DEVNODE for nivo " + about + "NULL DEVNODE returned");

    DEVINST parent = 0;
    if (const CONFIGRET r = tree.Parent(&parent, node); r != CR_SUCCESS)
        throw VaruError("Failed to navigate to parent DEVNODE of nivo " + about + HexCode(r));

    // The monitor's interface is the adapter's next sibling, or the parent's first
    // child when the adapter is the last one.
    DEVINST sibling = 0;
    // If the parent's children are A and B and the adapter is B, there is no next sibling and A is
    // taken. If the adapter is the only child, the first child is the adapter itself, which the
    // check below rejects. Any other failure to get the sibling takes this way as well.
    if (tree.Sibling(&sibling, node) != CR_SUCCESS) {
        if (const CONFIGRET r = tree.Child(&sibling, parent); r != CR_SUCCESS)
            throw VaruError("Failed to navigate to parent's child, of nivo " + about + HexCode(r));
        if (sibling == node)
            throw VaruError("Failed to navigate to sibling via parent DEVNODE of nivo " + about + HexCode(0));
    }

    DEVINST hidNode = 0;
    if (const CONFIGRET r = tree.Child(&hidNode, sibling); r != CR_SUCCESS)
        throw VaruError("Failed to navigate to DEVNODE of HID associated with nivo " + about + HexCode(r));

    std::string note;
    std::string path = FindHidInterfacePath(hidNode, note);
    // The note names the lookup step that failed and completes the message after the nivo and
    // device names.
    if (path.empty()) throw VaruError("Failed to find HID device path associated with nivo " + about + note);
    return path;
}

}  // namespace dl::addon
