// A minimal zip writer for the corpus's seed archives: stored or deflated entries,
// with the option to declare what the entry does not hold (another CRC, other sizes)
// so that archives can lie the way damaged or hostile ones do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ZipEntrySpec {
    std::string name;  // as stored: "/" separates folders
    Bytes content;
    bool deflate = true;
    // Declared values that differ from the true ones (0 keeps the true one).
    uint32_t claimedCrc = 0;
    uint32_t claimedSize = 0;            // uncompressed
    uint32_t claimedCompressedSize = 0;
};

Bytes MakeZip(const std::vector<ZipEntrySpec>& entries);
uint32_t Crc32Of(const Bytes& bytes);
