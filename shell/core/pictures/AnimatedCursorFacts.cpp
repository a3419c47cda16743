// An animated cursor's sizes. The file is a RIFF file of form "ACON": an "anih" chunk
// tells how many frames and steps it has and whether its frames are icons, a "fram"
// list holds the frames, each an icon or cursor file in an "icon" chunk, and a
// "seq " chunk may order them by step. Loading it decodes every frame at once.
//
// Decoders walk the chunks differently: some step over the pad byte after a chunk of
// odd length and some do not, some look at the names of the frame list's chunks and
// some take as many chunks as the header counts, some find frames by their chunk's
// name wherever it lies and some take the first list for the frame list. A file is
// sized only where every way reads the same frames: each chunk lies within the file, a
// chunk of odd length is the last of the file or of its list, every chunk of the frame
// list holds an icon or cursor file (whatever its name), no chunk outside it is named
// as a frame and no other list holds an icon or cursor file or a list, there is one
// header, one frame list and at most one sequence, and the header counts no more than
// they hold. A file of more frames than any real cursor has is refused too, however
// small they are.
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
// An icon or cursor file begins with a zero word, its type and its number of images.
constexpr size_t kIconFileStart = 6;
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

Chunk ChunkAt(CPictureBytes& bytes, size_t at) {
    return Chunk{reinterpret_cast<const char*>(bytes.Data() + at), at + kChunkHeader, bytes.Le32(at + 4)};
}

// The next chunk's place for a walk that steps over the pad byte after a chunk of odd
// length (skipsPad), or for one that does not.
size_t After(const Chunk& chunk, bool skipsPad) {
    return chunk.data + chunk.length + (skipsPad ? chunk.length & 1 : 0);
}

// Calls visit(chunk) for each chunk from begin to end; false when a chunk runs past
// end, when one of odd length is followed by another (found one byte apart by walks
// that do and do not skip a pad byte), or when visit refuses one. Fewer bytes than a
// chunk header at the end are no chunk.
template <typename Visit>
bool WalkChunks(CPictureBytes& bytes, size_t begin, size_t end, Visit visit) {
    for (size_t at = begin; at < end && end - at >= kChunkHeader;) {
        const Chunk chunk = ChunkAt(bytes, at);
        if (chunk.length > end - chunk.data) return false;
        const bool odd = (chunk.length & 1) != 0;
        if (odd && end - (chunk.data + chunk.length) >= kChunkHeader) return false;
        if (!visit(chunk)) return false;
        at = After(chunk, true);
    }
    return true;
}

// Whether a decoder could take the chunk's data for an icon or cursor file: it begins
// with the zero word such a file begins with, whatever type follows (a decoder handed
// a frame need not check it). A list's text never does.
bool HoldsIconFile(CPictureBytes& bytes, const Chunk& chunk) {
    return chunk.length >= kIconFileStart && bytes.Le16(chunk.data) == 0;
}

// A chunk of a list other than the frame list (an "INFO" list giving the cursor's name
// and author, wherever it lies): a decoder that takes the first list for the frame
// list takes it as a frame whatever its name, and one that finds frames by name looks
// into every list, so none may be a frame, hold an icon file or be a list of its own.
bool IsNoFrame(CPictureBytes& bytes, const Chunk& chunk) {
    return !IsNamed(chunk, "icon") && !IsNamed(chunk, "LIST") && !HoldsIconFile(bytes, chunk);
}

// Whether no chunk of such a list could be taken for a frame, found both by a walk that
// skips pad bytes and by one that does not. Its text chunks are often of odd length,
// each followed by another, so the two walks part there and both are followed; each
// ends at a chunk that runs past the list, after which neither finds another.
bool HoldsNoFrame(CPictureBytes& bytes, size_t begin, size_t end) {
    for (const bool skipsPad : {true, false}) {
        for (size_t at = begin; at < end && end - at >= kChunkHeader;) {
            const Chunk chunk = ChunkAt(bytes, at);
            if (!IsNoFrame(bytes, chunk)) return false;
            if (chunk.length > end - chunk.data) break;
            at = After(chunk, skipsPad);
        }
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
    if (walk->frameChunks == kMaxAnimatedCursorFrames) return false;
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
    } else if (IsNamed(chunk, "LIST") && chunk.length >= kListNameLength) {
        const size_t begin = chunk.data + kListNameLength, end = chunk.data + chunk.length;
        if (!bytes.Matches(chunk.data, "fram", kListNameLength))
            return HoldsNoFrame(bytes, begin, end);
        if (walk->framesRead) return false;
        walk->framesRead = true;
        return WalkChunks(bytes, begin, end, [&](const Chunk& frame) { return TakeFrame(bytes, frame, walk); });
    } else if (IsNamed(chunk, "icon")) {
        return false;  // a frame outside the frame list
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
