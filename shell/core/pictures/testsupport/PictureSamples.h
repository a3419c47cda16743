// Picture files of every format the decoder takes, made at run time: ordinary ones,
// and crafted ones that claim more pixels than any picture may have, some hiding the
// claim where a careless reader does not look. The crafted ones are small files
// that decoders would nevertheless decode at their full claimed size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using PictureBytes = std::vector<uint8_t>;

struct PictureSample {
    std::string name;
    PictureBytes bytes;
    bool decodable;  // whether it may be decoded at all
    int width = 0;   // the decoded size of a decodable one
    int height = 0;
};

// Past the largest picture decoded by its number of pixels (8200 x 8200), and by a
// side: 40000 wide at a size decoders manage cheaply, and 33000 x 600, whose
// thumbnail a decoder that took it could still make.
constexpr int kTooManyPixelsSide = 8200;
constexpr int kTooWide = 40000;
constexpr int kTooWideForAThumbnail = 33000;
constexpr int kTooWideForAThumbnailHeight = 600;

// A picture of that size encoded by GDI+ (mimeType "image/png", "image/jpeg",
// "image/bmp", "image/tiff"); needs a GDI+ session.
PictureBytes EncodedPicture(int width, int height, const wchar_t* mimeType);
// A two-colour GIF of these frames on a logical screen of that size.
struct GifFrame {
    int width, height;
};
PictureBytes GifPicture(bool version89a, int screenWidth, int screenHeight, const std::vector<GifFrame>& frames);
// One frame the size of the screen.
PictureBytes GifPicture(bool version89a, int width, int height);
// A black PNG at one bit a pixel: a few kilobytes whatever its size.
PictureBytes BlackPng(int width, int height);
// An icon file holding these images (PNGs, or a bitmap's info header and pixels),
// its directory giving each one's size.
struct IconImage {
    PictureBytes bytes;
    int width, height;
};
PictureBytes IconHolding(const std::vector<IconImage>& images);
// A RIFF chunk: its name, its length, its data, and a pad byte after data of odd length.
PictureBytes RiffChunk(const char* name, const PictureBytes& data);
// An animated cursor's header chunk ("anih"): its frame and step counts, and its flags
// (kFramesAreIconFiles: each frame is an icon or cursor file, else a raw bitmap).
constexpr uint32_t kFramesAreIconFiles = 1;
PictureBytes AnimatedCursorHeader(uint32_t frames, uint32_t steps, uint32_t flags = kFramesAreIconFiles);
// Its frame list: a "LIST" of form "fram" holding each frame in an "icon" chunk.
PictureBytes AnimatedCursorFrames(const std::vector<PictureBytes>& frames);
// An animated cursor file (a RIFF file of form "ACON") of these chunks.
PictureBytes AnimatedCursorFile(const std::vector<PictureBytes>& chunks);
// The usual one: its header, then the frames shown once each.
PictureBytes AnimatedCursorOf(const std::vector<PictureBytes>& frames);
// A grey TIFF of these pages, compressed by runs (two bytes for 128 pixels).
PictureBytes RunTiff(const std::vector<SIZE>& pages);
// A mid-grey JPEG of one component: two bits a block of 8 x 8 pixels.
PictureBytes GreyJpeg(int width, int height);
// The JPEG with bytes put before its frame header: junk between the segments, fill
// bytes before the marker, or application segments that push it past 256 KiB.
enum class JpegTrick { junkBytes, fillBytes, lateFrame };
PictureBytes JpegWith(PictureBytes jpeg, JpegTrick trick);
// An APP1 Exif segment in either byte order: IFD0 holding the orientation, then, when
// entries are given, IFD1 (the thumbnail's) holding them; then the bytes
// inside, which begin ExifInsideAt(the number of IFD1 entries) from its TIFF header.
struct ExifEntry {
    uint16_t tag;
    uint32_t value;
    uint16_t type = 4;  // a LONG; another type makes the value no integer decoders take
};
PictureBytes ExifSegment(bool bigEndian, int orientation, const std::vector<ExifEntry>& thumbnailDirectory = {},
                         const PictureBytes& inside = {});
uint32_t ExifInsideAt(size_t thumbnailEntries);
// The tags of IFD1 that name a JPEG thumbnail: where it begins from the TIFF header, and its length.
constexpr uint16_t kExifThumbnailOffset = 0x0201;
constexpr uint16_t kExifThumbnailLength = 0x0202;
// The JPEG with the segment put right after its start of image.
PictureBytes JpegWithSegment(PictureBytes jpeg, const PictureBytes& segment);
// The JPEG with an Exif segment whose IFD1 names the thumbnail, which the segment holds.
PictureBytes JpegWithExifThumbnail(PictureBytes jpeg, const PictureBytes& thumbnail);
// The same with the thumbnail after the photo's end of image, outside the segment.
PictureBytes JpegWithExifThumbnailAfterItsEnd(PictureBytes jpeg, const PictureBytes& thumbnail);
// A JPEG of nothing but its frame header: what a decoder allocates by, and no pixels.
PictureBytes JpegClaiming(int width, int height);
// A thumbnail too large for any decoder to be handed, in each side.
constexpr int kHugeThumbnailSide = 20000;
// An icon's image as a device-independent bitmap: the info header, the colours and
// the mask (all opaque), the height in the header counting both. Needs a GDI+ session.
PictureBytes IconBitmapImage(int width, int height);
// An enhanced metafile with one rectangle.
PictureBytes Metafile();

// Every format, ordinary and crafted. Needs a GDI+ session.
std::vector<PictureSample> PictureSamples();

// Writes the bytes to a file.
bool WritePictureFile(LPCWSTR path, const PictureBytes& bytes);
