// The hardware table of touch handling: one position per opened link hardware, in
// link order, matched with the device record of the same path.
#pragma once

#include <vector>

#include "DeviceRecords.h"
#include "HardwareTable.h"
#include "RcDeviceList.h"

// Touches of these controllers end after 20 times as many releases.
constexpr int kSlowReleaseEndFactor = 20;

// Positions for the link's entries; each matched record learns its position. A
// position without a record keeps its own hardware index with device id 0, so it
// never hides another position's hardware.
std::vector<HardwarePosition> BuildHardwarePositions(const CRcDeviceList& links, CDeviceRecords& records);
