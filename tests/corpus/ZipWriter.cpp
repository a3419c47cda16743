/*
 * Builds a zip archive in memory, in one pass over the entries. For each entry MakeZip appends a
 * local header and the data to one buffer and the matching directory record to a second, which it
 * adds at the end, followed by the closing record. RawDeflate packs the data where asked, and
 * Crc32Of gives the checksum of the unpacked content. Claimed values go into both headers alike,
 * while the data itself stays true.
 */
#include "ZipWriter.h"

#include <zlib.h>

namespace {

// Low byte first, as zip requires: 0x5A21 becomes 21 5A. Bits above the lowest 16 are dropped.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

Bytes RawDeflate(const Bytes& in) {
    z_stream stream = {};
    // Negative window bits give a bare deflate stream without zlib's header and trailer, which is
    // what a zip entry holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return in;
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete the
    // stream.
    Bytes out(deflateBound(&stream, static_cast<uLong>(in.size())) + 16);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

uint32_t Crc32Of(const Bytes& bytes) {
    return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes MakeZip(const std::vector<ZipEntrySpec>& entries) {
    Bytes out, central;
    constexpr uint32_t kTime = 0x6000, kDate = 0x5A21;  // a fixed stamp: archives are the same every run
    for (const ZipEntrySpec& e : entries) {
        const Bytes data = e.deflate ? RawDeflate(e.content) : e.content;
        // Taken over the unpacked content even when the entry is deflated.
        const uint32_t crc = e.claimedCrc ? e.claimedCrc : Crc32Of(e.content);
        const uint32_t size = e.claimedSize ? e.claimedSize : static_cast<uint32_t>(e.content.size());
        const uint32_t packed = e.claimedCompressedSize ? e.claimedCompressedSize : static_cast<uint32_t>(data.size());
        // Must be read before the local header is written, since the directory record points at
        // that header. A stored first entry named "a" with 5 bytes takes 30 + 1 + 5, so the second
        // entry's offset is 36.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, e.deflate ? 8 : 0);
        Put16(out, kTime);
        Put16(out, kDate);
        Put32(out, crc);
        Put32(out, packed);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), data.begin(), data.end());

        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, e.deflate ? 8 : 0);
        Put16(central, kTime);
        Put16(central, kDate);
        Put32(central, crc);
        Put32(central, packed);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0x20);  // FILE_ATTRIBUTE_ARCHIVE
        Put32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // Taken before the directory is appended, so it is where the directory starts.
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}
