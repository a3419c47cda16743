// The records that the USB-tree library Wirelet.dll hangs on the items of the tree
// control it fills: each item's data points to a node record. Only the fields below
// are read. The 32-bit layout is fixed by the library; the 64-bit build keeps the
// same fields in order with pointer-sized pointers.
#pragma once

#include <cstddef>
#include <cstdint>

// The USB connection information a node carries: vendor and product id of the
// device's descriptor.
struct WireletConnectionInfo {
    uint32_t connectionIndex;
    uint8_t descriptorLength;
    uint8_t descriptorType;
    uint16_t usbVersion;
    uint8_t deviceClass;
    uint8_t deviceSubClass;
    uint8_t deviceProtocol;
    uint8_t maxPacketSize0;
    uint16_t vendorId;
    uint16_t productId;
};
static_assert(offsetof(WireletConnectionInfo, vendorId) == 12, "vendor id at 12");
static_assert(offsetof(WireletConnectionInfo, productId) == 14, "product id at 14");

// Node roles and classes as the tree walk reads them.
enum WireletRole : int32_t {
    kWireletRoleHubParent = 3,  // a hub-like parent
    kWireletRoleOwnText = 5,    // the node's text names the node itself
    kWireletRoleParentIds = 6,  // the ids and the adapter text come from the parent node
};
enum WireletClass : int32_t {
    kWireletClassDevice = 1,
    kWireletClassDisplayAdapter = 3,
    kWireletClassHub = 4,
};

struct WireletNode {
    uint32_t reserved0;
    uint32_t reserved1;
    const WireletConnectionInfo* connection;  // may be null
    uint32_t reserved2;
    uint32_t reserved3;
    int32_t role;
    int32_t nodeClass;
    const wchar_t* text;  // instance path text; may be null
};
#if defined(_WIN64)
static_assert(offsetof(WireletNode, role) == 24 && offsetof(WireletNode, text) == 32, "64-bit node layout");
#else
static_assert(offsetof(WireletNode, connection) == 8, "descriptor pointer at 8");
static_assert(offsetof(WireletNode, role) == 20, "role at 20");
static_assert(offsetof(WireletNode, nodeClass) == 24, "class at 24");
static_assert(offsetof(WireletNode, text) == 28, "text at 28");
#endif
