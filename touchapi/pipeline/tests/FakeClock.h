// A clock the test moves by hand.
#pragma once

#include "TickClock.h"

class CFakeClock final : public ITickClock {
public:
    uint32_t NowMs() const override { return now; }
    uint32_t now = 1000;
};
