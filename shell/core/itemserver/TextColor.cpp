/*
 * Maps a background's lightness to white or black text; exactly 40 gives black.
 */
#include "itemserver/TextColor.h"

#include "sysutil/Luminance.h"

COLORREF TextColorForBackground(COLORREF background) {
    return GetRelativeLuminance(background) < 40.0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}
