#include "HardwarePositions.h"

#include "ModelCode.h"

namespace {

int EndFactorAt(const CRcDeviceList& links, int position) {
    // Looked up by position as a hardware index: the positions and the hardware
    // indexes agree while the link lists its devices in order.
    const LinkEntry* entry = links.FirstWithHardwareIndex(position);
    if (entry && entry->modelCode == kModelSlowRelease) return kSlowReleaseEndFactor;
    if (links.CurrentModelCode() == kModelSlowReleaseCurrent) return kSlowReleaseEndFactor;
    return 1;
}

}  // namespace

std::vector<HardwarePosition> BuildHardwarePositions(const CRcDeviceList& links, CDeviceRecords& records) {
    std::vector<HardwarePosition> positions;
    positions.reserve(links.Count());
    for (size_t i = 0; i < links.Count(); ++i) {
        const LinkEntry& entry = links.At(i);
        HardwarePosition position;
        position.hardwareIndex = entry.hardwareIndex;
        if (DeviceRecord* record = records.FindByPath(entry.fullPath)) {
            record->hardwarePosition = static_cast<int>(i);
            position.deviceId = record->id;
            position.endFactor = EndFactorAt(links, static_cast<int>(i));
        }
        positions.push_back(position);
    }
    return positions;
}
