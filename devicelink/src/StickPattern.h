// Stick patterns of the remote's small joystick: 12 run-length bytes
// 02 03 00 a 00 b 00 c 00 d 00 07, each of a..d 1 or 3.
#pragma once

#include <windows.h>

const int kStickPatternSize = 12;
const int kRcRecordSize = 100;
const int kMaxStickRecords = 3;

bool IsStickPattern(const BYTE* bytes);

// Splits a record of the older receiver that begins with a stick pattern: the
// patterns at offsets 12, 24 and 36 go to the start of stick records 1..3 (the
// others stay zero), record bytes 12..99 are cleared. Returns the stick count: the
// number of the last offset that held a pattern, 0 when none did.
int SplitStickRecord(BYTE* record, BYTE (*sticks)[kRcRecordSize]);
