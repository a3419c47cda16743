// The skin pictures the touch interface's bars and pages draw, in the order a user
// is likely to open them: decoded ahead on a worker once the monitor's scale is known,
// so that a tap that opens a bar or a page does not wait for their decoding.
#pragma once

#include <vector>

#include "imagecache/ImageCache.h"

std::vector<CImageCache::AheadRequest> InterfacePicturesToDecodeAhead();
