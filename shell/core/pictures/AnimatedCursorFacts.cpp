// An animated cursor's sizes. The file is a RIFF file of form "ACON": an "anih" chunk
// tells how many frames and steps it has and whether its frames are icons, a "fram"
// list holds the frames, each an icon or cursor file in an "icon" chunk, and a
// "seq " chunk may order them by step. Loading it decodes every frame at once.
//
// Decoders walk the chunks differently: some step over the pad byte after a chunk of
// odd length and some do not, some look at the names of the frame list's chunks and
// some take as many chunks as the header counts. A file is sized only where every way
// reads the same frames: each chunk lies within the file, a chunk of odd length is the
// last of the file or of its list, every chunk of the frame list holds an icon or
// cursor file (whatever its name), there is one header, one frame list and at most one
// sequence, and the header counts no more than they hold.
#include <cstring>

#include "pictures/PictureFormats.h"

namespace {

constexpr size_t kChunkHeader = 8;     // its name, then its length
constexpr size_t kFormStart = 12;      // after "RIFF", its length and "ACON"
constexpr size_t kListNameLength = 4;  // a list's data begins with its name
constexpr size_t kHeaderLength = 36;   // the "anih" chunk's data
constexpr size_t kHeaderFrames = 4, kHeaderSteps = 8, kHeaderFlags = 32;
constexpr uint32_t kFramesAreIcons = 1;  // without it the frames are raw bitmaps
constexpr size_t kSequenceEntry = 4;
// The frames are kept at four bytes a pixel: counted four times over against the
// bound of what a decoder holds at once, which counts a byte a pixel.
constexpr long long kHeldBytesPerPixel = 4;

struct Chunk {
    const char* name;  // not terminated: four characters
    size_t data;
    size_t length;
};

struct CursorWalk {
    PictureFacts facts;
    bool headerRead = false, framesRead = false, sequenceRead = false;
    uint32_t frames = 0, steps = 0, flags = 0;
    size_t frameChunks = 0;
    size_t sequenceEntries = 0;
};

bool IsNamed(const Chunk& chunk, const char* name) { return memcmp(chunk.name, name, 4) == 0; }

// Calls visit(chunk) for each chunk from begin to end; false when a chunk runs past
// end, when one of odd length is followed by another (found one byte apart by walks
// that do and do not skip a pad byte), or when visit refuses one. Fewer bytes than a
// chunk header at the end are no chunk.
template <typename Visit>
bool WalkChunks(CPictureBytes& bytes, size_t begin, size_t end, Visit visit) {
    for (size_t at = begin; at < end && end - at >= kChunkHeader;) {
        const size_t data = at + kChunkHeader;
        const size_t length = bytes.Le32(at + 4);
        if (length > end - data) return false;
        const bool odd = (length & 1) != 0;
        if (odd && end - (data + length) >= kChunkHeader) return false;
        if (!visit(Chunk{reinterpret_cast<const char*>(bytes.Data() + at), data, length})) return false;
        at = data + length + (odd ? 1 : 0);
    }
    return true;
}

long long AddHeld(long long held, long long pixels) {
    constexpr long long kPastBound = kMaxHeldPixels + 1;
    if (pixels > kMaxHeldPixels / kHeldBytesPerPixel) return kPastBound;
    held += pixels * kHeldBytesPerPixel;
    return held > kMaxHeldPixels ? kPastBound : held;
}

bool TakeFrame(CPictureBytes& bytes, const Chunk& chunk, CursorWalk* walk) {
    const PictureFacts frame = ReadIconFileFacts(bytes.Data() + chunk.data, chunk.length);
    if (!frame.sized) return false;
    TakeLargerSize(&walk->facts, frame.width, frame.height);
    walk->facts.heldPixels = AddHeld(walk->facts.heldPixels, PixelCount(frame.width, frame.height));
    ++walk->frameChunks;
    return true;
}

bool TakeChunk(CPictureBytes& bytes, const Chunk& chunk, CursorWalk* walk) {
    if (IsNamed(chunk, "anih")) {
        if (walk->headerRead || chunk.length < kHeaderLength) return false;
        walk->frames = bytes.Le32(chunk.data + kHeaderFrames);
        walk->steps = bytes.Le32(chunk.data + kHeaderSteps);
        walk->flags = bytes.Le32(chunk.data + kHeaderFlags);
        walk->headerRead = true;
    } else if (IsNamed(chunk, "seq ")) {
        if (walk->sequenceRead) return false;
        walk->sequenceEntries = chunk.length / kSequenceEntry;
        walk->sequenceRead = true;
    } else if (IsNamed(chunk, "LIST") && chunk.length >= kListNameLength &&
               bytes.Matches(chunk.data, "fram", kListNameLength)) {
        if (walk->framesRead) return false;
        walk->framesRead = true;
        return WalkChunks(bytes, chunk.data + kListNameLength, chunk.data + chunk.length,
                          [&](const Chunk& frame) { return TakeFrame(bytes, frame, walk); });
    }
    return true;
}

}  // namespace

PictureFacts ReadAnimatedCursorFacts(const uint8_t* data, size_t size) {
    CPictureBytes bytes(data, size);
    CursorWalk walk;
    walk.facts.format = PictureFormat::icon;
    if (!bytes.Matches(0, "RIFF", 4) || !bytes.Matches(8, "ACON", 4)) return walk.facts;
    // Walked to the file's end, whatever the RIFF header's length says: a decoder that
    // stops at that length sees fewer chunks, and none this walk does not.
    const bool walked = WalkChunks(bytes, kFormStart, bytes.Size(),
                                   [&](const Chunk& chunk) { return TakeChunk(bytes, chunk, &walk); });
    const size_t stepsHeld = walk.sequenceRead ? walk.sequenceEntries : walk.frames;
    walk.facts.sized = walked && walk.headerRead && walk.framesRead && (walk.flags & kFramesAreIcons) &&
                       walk.frames <= walk.frameChunks && walk.steps <= stepsHeld;
    return walk.facts;
}
