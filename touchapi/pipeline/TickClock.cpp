/*
 * Supplies the tracker's millisecond time from the Windows multimedia timer.
 */
#include "TickClock.h"

#include <windows.h>
#include <mmsystem.h>

uint32_t CMultimediaClock::NowMs() const {
    return timeGetTime();
}
