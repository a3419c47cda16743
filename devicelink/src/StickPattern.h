// Stick patterns of the remote's small joystick: 12 run-length bytes
// 02 03 00 a 00 b 00 c 00 d 00 07, each of a..d 1 or 3. The sixteen combinations
// are the sixteen directions, clockwise from straight up in steps of 22.5 degrees:
// direction k has a = 3 when bit 0 of k is set, b for bit 1, c for bit 2, d for bit 3.
#pragma once

#include <windows.h>

const int kStickPatternSize = 12;
const int kRcRecordSize = 100;
const int kMaxStickRecords = 3;
const int kStickDirections = 16;

bool IsStickPattern(const BYTE* bytes);

// Splits a record of the older receiver that begins with a stick pattern: the
// patterns at offsets 12, 24 and 36 go to the start of stick records 1..3 (the
// others stay zero), record bytes 12..99 are cleared. Returns the stick count: the
// number of the last offset that held a pattern, 0 when none did.
int SplitStickRecord(BYTE* record, BYTE (*sticks)[kRcRecordSize]);

// The pattern of direction 0..15.
void MakeStickPattern(int direction, BYTE* pattern);
// "Stick Up", "Stick Right-Up-Up", .. for direction 0..15.
const wchar_t* StickDirectionName(int direction);
// A pattern of one of the odd directions (between a straight and a diagonal one)
// becomes the diagonal next to it; any other content stays as it is.
void SnapStickToDiagonal(BYTE* pattern);
