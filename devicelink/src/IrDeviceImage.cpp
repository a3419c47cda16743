/*
 * Turns stored codes into one flat byte image, then cuts it into padded pages. PackImageBytes
 * filters the entries, measures each with PackedSize and calls PackEntry only when the whole entry
 * fits. PackEntry and PackRecord advance a bare pointer with no end check, so the measured size
 * and the bytes written must stay equal.
 */
#include "IrDeviceImage.h"

#include <cstring>

#include "IrKeyTables.h"

namespace {

const size_t kImageHeader = 4;
const size_t kEntryHeader = 10;

// The run-length bytes of a list's records; frame ends are not sent.
uint64_t ListByteCount(const IrRecordList& list) {
    uint64_t total = 0;
    for (const IrPulseRecord& r : list)
        if (!r.frameEnd) total += r.byteCount;
    return total;
}

uint64_t PackedSize(const IrCodeEntry& entry) {
    uint64_t size = kEntryHeader;
    for (const IrRecordList& list : entry.lists) size += ListByteCount(list);
    return size;
}

bool IsKeptByReceiver(const IrCodeEntry& entry) { return entry.key == kIrPowerKey && !entry.lists[kIrMainList].empty(); }

BYTE FormByte(const IrCodeEntry& entry) {
    // The low bits hold the type and the flags are added to it: a kIrRepeatFrame entry with an end
    // list gives 1 | 0x08 = 9.
    BYTE form = entry.type == kIrMainRepeats ? 3 : entry.type == kIrRepeatFrame ? 1 : 0;
    if (!entry.lists[kIrAlternativeList].empty()) form |= 0x04;
    if (!entry.lists[kIrEndList].empty()) form |= 0x08;
    return form;
}

// A record goes out as its run lengths: every byte but the last 255, the last one
// what remains of the duration.
void PackRecord(const IrPulseRecord& r, BYTE*& out) {
    // A zero count would wrap in the subtraction below. A duration of 600 in 3 bytes goes out as
    // 255, 255, 90.
    if (r.byteCount == 0) return;
    const uint32_t longRuns = r.byteCount - 1;
    std::memset(out, 0xFF, longRuns);
    out += longRuns;
    *out++ = static_cast<BYTE>(r.duration - 255u * longRuns);
}

void PackEntry(const IrCodeEntry& entry, BYTE* out) {
    *out++ = IrDeviceKeyCode(entry.key);
    *out++ = FormByte(entry);
    for (const IrRecordList& list : entry.lists) {
        // Each count takes two bytes that add up to it: 300 goes out as 255 and 45, 200 as 200 and
        // 0.
        const uint64_t total = ListByteCount(list);
        *out++ = static_cast<BYTE>(total <= 255 ? total : 255);
        *out++ = static_cast<BYTE>(total <= 255 ? 0 : total - 255);
    }
    for (const IrRecordList& list : entry.lists)
        for (const IrPulseRecord& r : list)
            if (!r.frameEnd) PackRecord(r, out);
}

}  // namespace

std::vector<BYTE> PackImageBytes(const std::vector<IrCodeEntry>& entries, const IrTolerance& tolerance, int* packed) {
    std::vector<BYTE> image(IrDeviceImage::kImageSize, 0xFF);
    image[0] = static_cast<BYTE>(tolerance.absolute);
    image[1] = static_cast<BYTE>(tolerance.percentage);
    image[2] = 0;
    image[3] = 0;
    size_t at = kImageHeader;
    int count = 0;
    for (const IrCodeEntry& entry : entries) {
        if (!IsKeptByReceiver(entry)) continue;
        const uint64_t size = PackedSize(entry);
        // The first entry that does not fit ends the packing; a smaller one after it is not tried.
        if (at + size > image.size()) break;
        PackEntry(entry, image.data() + at);
        at += static_cast<size_t>(size);
        ++count;
    }
    if (packed) *packed = count;
    return image;
}

int PackDeviceImage(const std::vector<IrCodeEntry>& entries, const IrTolerance& tolerance, IrDeviceImage& image) {
    int packed = 0;
    const std::vector<BYTE> bytes = PackImageBytes(entries, tolerance, &packed);
    for (int page = 0; page < IrDeviceImage::kPages; ++page) {
        // The image fills 1024 of a page's 1037 bytes, and the last 13 keep this 0xFF.
        std::memset(image.pages[page], 0xFF, IrDeviceImage::kPageSize);
        std::memcpy(image.pages[page], bytes.data() + page * IrDeviceImage::kImagePerPage, IrDeviceImage::kImagePerPage);
    }
    return packed;
}
