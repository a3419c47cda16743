// What a picture file's bytes tell about the pixels a decoder would allocate for it,
// read before any decoder sees them. A small file may claim a size whose pixels would
// not fit in memory, and every decoder allocates by what the file claims (some of
// them before any caller could ask for the size), so the claim is checked first.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PictureFormat { unknown, bmp, gif, icon, jpeg, png, tiff };

struct PictureFacts {
    PictureFormat format = PictureFormat::unknown;
    // Every size a decoder allocates by was read. Bytes of no known format, and a
    // picture whose sizes could not all be read, are never decoded.
    bool sized = false;
    // The largest width and height that any frame, page, tile, icon image, canvas
    // or embedded thumbnail of the picture takes.
    long long width = 0;
    long long height = 0;
    // The pixels a decoder may hold at once: a GIF's frames together (some decoders
    // decode them all on opening the file), an animated cursor's frames together,
    // four times over (a frame keeps four bytes a pixel, a GIF's frame one), else
    // width x height.
    long long heldPixels = 0;
    int orientation = 1;  // Exif orientation 1..8; only a JPEG gives another than 1
};

// Reads the facts from the whole file's bytes.
PictureFacts ReadPictureFacts(const uint8_t* data, size_t size);
// The facts of what the system's icon functions decode, read the same way: an icon
// or cursor file's bytes, and one image of an icon as such a file or a program's icon
// resource holds it (a PNG, or a device-independent bitmap whose height counts its
// mask too).
PictureFacts ReadIconFileFacts(const uint8_t* data, size_t size);
PictureFacts ReadIconImageFacts(const uint8_t* data, size_t size);
// The same for an animated cursor file (a RIFF file of form "ACON"): every image of
// every frame, each frame an icon or cursor file.
PictureFacts ReadAnimatedCursorFacts(const uint8_t* data, size_t size);

// The largest picture decoded: far above any screen or camera picture the programs show.
constexpr long long kMaxDecodedPixels = 64LL * 1024 * 1024;
constexpr long long kMaxDecodedSide = 32767;
// A GIF decoder holding every frame keeps a byte a pixel: together no more memory
// than the largest picture at four bytes a pixel.
constexpr long long kMaxHeldPixels = 4 * kMaxDecodedPixels;

// The most frames an animated cursor may have. Each frame becomes a cursor of the
// system's own, a colour and a mask bitmap, however few its pixels; a process has
// 10,000 such objects at most. A cursor shows at most 60 frames a second, so this
// many would run 17 seconds without showing one frame twice, where a real cursor's
// loop is tens of frames: no real one comes near it, and it keeps a crafted file to a
// fifth of what the process may hold.
constexpr size_t kMaxAnimatedCursorFrames = 1024;

// Whether a picture with these facts may be handed to a decoder.
bool IsDecodable(const PictureFacts& facts);
