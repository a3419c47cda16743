// The readers of each format's sizes, behind ReadPictureFacts. Each is handed the
// whole file and reads as the format's decoders read: where a decoder would skip
// or resynchronise, so does the reader, and where decoders differ, the reader takes
// the largest size any of them could allocate by.
#pragma once

#include "pictures/PictureBytes.h"
#include "pictures/PictureFacts.h"

PictureFacts ReadPngFacts(CPictureBytes bytes);
PictureFacts ReadBmpFacts(CPictureBytes bytes);
PictureFacts ReadGifFacts(CPictureBytes bytes);
PictureFacts ReadJpegFacts(CPictureBytes bytes);
PictureFacts ReadTiffFacts(CPictureBytes bytes);
PictureFacts ReadIconFacts(CPictureBytes bytes);

// Sets width and height to the larger of theirs and the given size.
void TakeLargerSize(PictureFacts* facts, long long width, long long height);
// width x height, without overflow for any side a file can give.
long long PixelCount(long long width, long long height);
