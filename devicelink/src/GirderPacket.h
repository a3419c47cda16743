// The 101-byte form of a remote's 100-byte run-length pattern that the automation
// program Girder reads.
#pragma once

#include <windows.h>

const int kGirderPacketSize = 101;

// Each 25-byte quarter reversed, zero bytes as 0xFF, the bytes of every pair
// exchanged, and a final 0.
void MakeGirderPacket(BYTE* out101, const BYTE* in100);
