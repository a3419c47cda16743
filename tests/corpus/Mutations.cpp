/*
 * Damages a valid file's bytes by chaining one to three randomly chosen mutations, each working on
 * the result of the one before. Mutate draws the steps and calls the helpers, which return a new
 * buffer and leave the caller's seed as it was. The choices come from the CCaseRandom passed in,
 * so adding, removing or reordering draws changes which case a given random sequence produces.
 * Helpers that must pick an existing byte hand an empty input back unchanged.
 */
#include "Mutations.h"

#include <algorithm>

namespace {

// An insertion point, not an index: the + 1 lets it equal in.size(), so appending is possible and
// an empty buffer gives 0.
size_t Position(const Bytes& in, CCaseRandom& random) { return random.Below(in.size() + 1); }

// Values that sit on the edges of what a field can hold.
uint8_t EdgeByte(CCaseRandom& random) {
    static const uint8_t kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, '<', '>', '"', '\\', '/', '.', ':', '&'};
    return random.OneIn(2) ? kEdges[random.Below(sizeof(kEdges))] : random.Byte();
}

}  // namespace

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Writes the low byte first and keeps only the lower 16 bits of each wchar_t: L"A" becomes 41 00.
Bytes Utf16Le(const std::wstring& text, bool withMark) {
    Bytes bytes;
    if (withMark) bytes = {0xFF, 0xFE};
    for (wchar_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    return bytes;
}

namespace {

Bytes Truncate(const Bytes& in, CCaseRandom& random) {
    // size() - 1 would wrap on an empty buffer. Otherwise at least one byte goes: of 100, the
    // near-end cut keeps 84 to 99 and the other 0 to 99.
    if (in.empty()) return in;
    // Cuts near the end are the common case of an interrupted write or download.
    const size_t at = random.OneIn(2) ? in.size() - 1 - random.Below(std::min<size_t>(in.size(), 16)) : random.Below(in.size());
    return Bytes(in.begin(), in.begin() + static_cast<long>(at));
}

Bytes FlipBits(const Bytes& in, CCaseRandom& random) {
    Bytes out = in;
    if (out.empty()) return out;
    const size_t flips = 1 + random.Below(8);
    // The same bit can be drawn twice, and the second XOR restores it, so the result may equal the
    // input.
    for (size_t i = 0; i < flips; ++i) out[random.Below(out.size())] ^= static_cast<uint8_t>(1u << random.Below(8));
    return out;
}

Bytes OverwriteBytes(const Bytes& in, CCaseRandom& random) {
    Bytes out = in;
    if (out.empty()) return out;
    const size_t at = random.Below(out.size());
    const size_t length = 1 + random.Below(16);
    for (size_t i = at; i < out.size() && i < at + length; ++i) out[i] = EdgeByte(random);
    return out;
}

Bytes InsertBytes(const Bytes& in, CCaseRandom& random) {
    Bytes out = in;
    const size_t at = Position(out, random);
    Bytes inserted(1 + random.Below(64));
    for (uint8_t& b : inserted) b = EdgeByte(random);
    out.insert(out.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
    return out;
}

Bytes DeleteRange(const Bytes& in, CCaseRandom& random) {
    if (in.empty()) return in;
    Bytes out = in;
    const size_t at = random.Below(out.size());
    // Clipping to the bytes from at onward keeps the erase in range: with 10 bytes and at 7, at
    // most 3 go.
    const size_t length = std::min(out.size() - at, 1 + random.Below(64));
    out.erase(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + length));
    return out;
}

Bytes RepeatChunk(const Bytes& in, CCaseRandom& random) {
    if (in.empty()) return in;
    const size_t at = random.Below(in.size());
    const size_t length = std::min(in.size() - at, 1 + random.Below(256));
    const Bytes chunk(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + length));
    // Up to about a megabyte of copies: many records, many sections, long lists.
    const size_t copies = 2 + random.Below(std::max<size_t>(2, (1u << 20) / chunk.size()));
    // This already includes the chunk once, so the copies come on top. A 256-byte chunk gets 2 to
    // 4097 of them, at most 1,048,832 bytes.
    Bytes out(in.begin(), in.begin() + static_cast<long>(at + length));
    for (size_t i = 0; i < copies; ++i) out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), in.begin() + static_cast<long>(at + length), in.end());
    return out;
}

Bytes HugeLength(const Bytes& in, CCaseRandom& random) {
    Bytes out = in;
    // The value needs four bytes, and size() - 3 would wrap for a shorter buffer.
    if (out.size() < 4) return out;
    static const uint32_t kLengths[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x0FFFFFFFu, 0x00100000u, 0xFFFFu};
    const uint32_t value = kLengths[random.Below(sizeof(kLengths) / sizeof(kLengths[0]))];
    // Length fields sit on 4-byte boundaries in the binary files; anywhere in the text ones.
    size_t at = random.Below(out.size() - 3);
    // Rounding down only lowers at, so the four bytes still fit: in 10 bytes at is 0 to 6, and 6
    // becomes 4.
    if (random.OneIn(2)) at &= ~size_t{3};
    // Low byte first: 0x00100000 is stored as 00 00 10 00.
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

Bytes ChangeEncoding(const Bytes& in, CCaseRandom& random) {
    const bool hasMark = in.size() >= 2 && in[0] == 0xFF && in[1] == 0xFE;
    switch (random.Below(5)) {
    case 0:  // the mark removed or added
        if (hasMark) return Bytes(in.begin() + 2, in.end());
        {
            Bytes out = {0xFF, 0xFE};
            out.insert(out.end(), in.begin(), in.end());
            return out;
        }
    case 1: {  // big-endian: every pair swapped, mark included
        Bytes out = in;
        // A last byte without a partner stays in place; a leading FF FE becomes FE FF.
        for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
        return out;
    }
    case 2: {  // 8-bit text widened to UTF-16 without a mark, or UTF-16 narrowed
        Bytes out;
        if (hasMark) {
            // Starts past the mark and drops the high byte of each unit, so 41 00 becomes 41.
            for (size_t i = 2; i < in.size(); i += 2) out.push_back(in[i]);
        } else {
            for (uint8_t b : in) {
                out.push_back(b);
                out.push_back(0);
            }
        }
        return out;
    }
    case 3: {  // a UTF-8 mark, and bytes that are no UTF-8
        Bytes out = {0xEF, 0xBB, 0xBF};
        out.insert(out.end(), in.begin(), in.end());
        // The offset starts at 3 to keep the mark whole. C3 opens a two-byte sequence that 28
        // cannot continue.
        out.insert(out.begin() + static_cast<long>(3 + random.Below(in.size() + 1)), {0xC3, 0x28, 0xF8, 0x88});
        return out;
    }
    default: {  // an odd number of bytes after a UTF-16 mark, or a lone surrogate
        Bytes out = in;
        // 00 D8 is the unit D800 in little-endian order; the even offset keeps it from splitting a
        // unit.
        if (random.OneIn(2)) out.push_back(0x41);
        else out.insert(out.begin() + static_cast<long>(Position(out, random) & ~size_t{1}), {0x00, 0xD8});
        return out;
    }
    }
}

Bytes NestDeep(const Bytes& in, const MutationHints& hints, CCaseRandom& random) {
    // The chunk repeat stands in here, though Mutate still records the step as nest.
    if (hints.open.empty()) return RepeatChunk(in, random);
    // Either 100 to 1099 levels or 10,000 to 209,999.
    const size_t depth = random.OneIn(2) ? 100 + random.Below(1000) : 10000 + random.Below(200000);
    std::string opens, closes;
    for (size_t i = 0; i < depth; ++i) opens += hints.open;
    if (random.OneIn(2)) for (size_t i = 0; i < depth; ++i) closes += hints.close;
    const std::string text = opens + closes;
    Bytes piece;
    if (hints.utf16) {
        for (char c : text) {
            piece.push_back(static_cast<uint8_t>(c));
            piece.push_back(0);
        }
    } else {
        piece = AsBytes(text);
    }
    Bytes out = in;
    size_t at = Position(out, random);
    // An odd offset would shift the piece's bytes against the two-byte units before it.
    if (hints.utf16) at &= ~size_t{1};
    out.insert(out.begin() + static_cast<long>(at), piece.begin(), piece.end());
    return out;
}

Bytes RandomNoise(CCaseRandom& random) {
    Bytes out(random.Below(4096));
    for (uint8_t& b : out) b = random.Byte();
    return out;
}

}  // namespace

Bytes Mutate(const Bytes& seed, const MutationHints& hints, CCaseRandom& random, std::string* applied) {
    // The drawn number picks both the name and the switch case, so the two must keep the same
    // order; a name added without a case would run as noise.
    static const char* const kNames[] = {"truncate", "flip",   "overwrite", "insert", "delete",
                                         "repeat",   "length", "encoding",  "nest",   "noise"};
    Bytes out = seed;
    const size_t steps = 1 + random.Below(3);
    for (size_t step = 0; step < steps; ++step) {
        const size_t kind = random.Below(sizeof(kNames) / sizeof(kNames[0]));
        switch (kind) {
        case 0: out = Truncate(out, random); break;
        case 1: out = FlipBits(out, random); break;
        case 2: out = OverwriteBytes(out, random); break;
        case 3: out = InsertBytes(out, random); break;
        case 4: out = DeleteRange(out, random); break;
        case 5: out = RepeatChunk(out, random); break;
        case 6: out = HugeLength(out, random); break;
        case 7: out = ChangeEncoding(out, random); break;
        case 8: out = NestDeep(out, hints, random); break;
        // Noise ignores out: the effect of earlier steps is lost while their names stay, as in
        // flip+noise.
        default: out = RandomNoise(random); break;
        }
        // Names are appended, so text already in *applied stays in front, joined by a +.
        if (applied) *applied += std::string(applied->empty() ? "" : "+") + kNames[kind];
    }
    return out;
}
