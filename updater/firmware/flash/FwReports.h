// The firmware flashing protocol on the wire: the 64-byte output reports the updater
// sends, the 8-byte replies it gets back, and how an image is cut into blocks and
// packets. Pure functions; nothing here touches a device.
#pragma once

#include <windows.h>

#include <array>
#include <initializer_list>

constexpr int kFwReportSize = 64;
constexpr int kFwReplySize = 8;
constexpr int kFwBlockSize = 1024;
constexpr int kFwMaxBlocks = 34;
constexpr DWORD kFwMaxImageBytes = kFwBlockSize * kFwMaxBlocks;  // 34,816
constexpr int kFwPacketsPerBlock = 17;
constexpr int kFwPacketDataBytes = 61;
// The seventeenth packet of a block carries what the first sixteen leave: 48 bytes.
constexpr int kFwLastPacketDataBytes = kFwBlockSize - (kFwPacketsPerBlock - 1) * kFwPacketDataBytes;

// The byte the device firmware demands in the normal-mode "enter update mode" report
// before it drops into its boot loader; a guard against stray reports starting 01 01.
constexpr BYTE kFwEnterUpdateConfirmation = 0xA5;

using FwReport = std::array<BYTE, kFwReportSize>;

// A report filled with 0xFF whose first bytes are `leading`.
FwReport MakeFwReport(std::initializer_list<BYTE> leading);

FwReport FwStatusQueryReport();            // 58 01 40
FwReport FwEnterUpdateNormalReport();      // 01 01 K
FwReport FwEnterUpdateBootReport();        // 18 01
FwReport FwStartUpdateReport(WORD targetVersion);  // 18 03 version (low byte first)
FwReport FwVersionQueryReport(bool bootMode);      // 18 02 / 01 04 02
FwReport FwLeaveUpdateReport(bool bootMode);       // 18 00 / 01 04 01

// How an image of a given length travels: whole 1024-byte blocks of 17 packets; the
// header tells the device how much of the last block is real.
struct FwImageLayout {
    int blockCount = 0;        // 1..34
    int lastPacketBytes = 0;   // bytes in the last packet of the last block; 0 when it is full (61)
    int lastBlockPackets = 0;  // packets that hold image bytes in the last block, 1..17
};

// Layout of an image of `length` bytes, 1..kFwMaxImageBytes; all zero outside that range.
FwImageLayout FwLayoutForLength(DWORD length);

FwReport FwImageHeaderReport(const FwImageLayout& layout);
// Packet `packet` (0..16) of block `block`; `image` holds at least (block + 1) * 1024 bytes.
FwReport FwDataPacketReport(const BYTE* image, int block, int packet);

enum class FwReply {
    Other,     // not part of the protocol: ignored
    Accepted,  // F8 02 .. F8: the last report was taken
    Written,   // 18 01 .. F8: the image is written, the device restarts
    Version,   // F9 01 .. F9: bytes 4-5 hold the version
    Status,    // F9 00 .. F9: byte 2 holds the status flags
};

FwReply ClassifyFwReply(const BYTE* reply);
WORD FwReplyVersion(const BYTE* reply);
// Good flags: bits 0 to 4 set, bit 5 clear.
bool AreFwStatusFlagsGood(BYTE flags);

// Progress reported for an acknowledgement while `currentBlock` is under transfer; the
// block under transfer counts as done, so the value is capped at 100.
int FwTransferPercent(int currentBlock, int blockCount);
