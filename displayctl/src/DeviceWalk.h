// Finding the monitor's HID interface from the display adapter's device string:
// the adapter's sibling node in the device tree is the monitor's USB interface,
// whose first child is the HID device.
#pragma once

#include <windows.h>

#include <cfgmgr32.h>

#include <string>

#include "AddOnApiBinding.h"

namespace dl::addon {

// The device-tree calls the walk makes; the product walks the system's tree.
class IDevNodeTree {
public:
    virtual ~IDevNodeTree() = default;
    virtual CONFIGRET Locate(DEVINST* node, const char* deviceId) = 0;
    virtual CONFIGRET Parent(DEVINST* parent, DEVINST node) = 0;
    virtual CONFIGRET Child(DEVINST* child, DEVINST node) = 0;
    virtual CONFIGRET Sibling(DEVINST* sibling, DEVINST node) = 0;
};

// The system's device tree (configuration manager).
class CConfigManagerTree : public IDevNodeTree {
public:
    CONFIGRET Locate(DEVINST* node, const char* deviceId) override;
    CONFIGRET Parent(DEVINST* parent, DEVINST node) override;
    CONFIGRET Child(DEVINST* child, DEVINST node) override;
    CONFIGRET Sibling(DEVINST* sibling, DEVINST node) override;
};

// The path of the first HID interface of the present device hidNode; empty, with
// the reason in note, when there is none.
std::string FindHidInterfacePath(DEVINST hidNode, std::string& note);

// The path of the HID interface beside the nivo's adapter; raises VaruError with the
// step that failed.
std::string FindHidDevicePath(const DL_VARU_ID& id, const AddOnApi& api, IDevNodeTree& tree);

// A text of at most size bytes that may lack its terminator.
std::string BoundedText(const char* text, size_t size);

}  // namespace dl::addon
