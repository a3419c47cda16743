/*
 * Hands out a device image chunk by chunk, at most one command per tick. Start gives the first
 * command, and each Acknowledge lets Tick give the next. After the end command Tick no longer
 * looks at acknowledgements but counts ticks until it finishes.
 */
#include "IrTransfer.h"

#include <cstring>

namespace {

const BYTE kIrCommand = 0x41;
const BYTE kStart = 0x10;
const BYTE kFirstPage = 0x20;
const BYTE kEnd = 0x40;

void MakeCommand(BYTE* command, BYTE code, const BYTE* chunk = nullptr) {
    std::memset(command, 0, CIrTransfer::kCommandSize);
    command[0] = kIrCommand;
    command[1] = code;
    // The two leading bytes and the 61-byte chunk fill 63 of the 64 bytes; the last stays 0.
    if (chunk) std::memcpy(command + 2, chunk, IrDeviceImage::kChunkSize);
}

}  // namespace

void CIrTransfer::Start(const IrDeviceImage& image, BYTE* command) {
    m_image = image;
    m_page = 0;
    m_chunk = 0;
    m_endSent = false;
    m_endCounter = 0;
    m_ticksWithoutAck = 0;
    m_acknowledged = false;
    m_running = true;
    MakeCommand(command, kStart);
}

void CIrTransfer::Stop() {
    m_running = false;
    m_endSent = false;
    m_acknowledged = false;
}

CIrTransfer::Step CIrTransfer::Tick(BYTE* command) {
    if (!m_running) return kIdle;
    if (m_endSent) {
        if (++m_endCounter < kEndTicks) return kIdle;
        Stop();
        return kFinished;
    }
    if (!m_acknowledged) {
        if (++m_ticksWithoutAck < kAckTimeoutTicks) return kIdle;
        Stop();
        return kGaveUp;
    }
    m_ticksWithoutAck = 0;
    if (m_page < IrDeviceImage::kPages && m_chunk < IrDeviceImage::kChunksPerPage) {
        // Cleared before the caller gets the command, so that command's own acknowledgement cannot
        // be wiped out.
        m_acknowledged = false;
        MakeCommand(command, static_cast<BYTE>(kFirstPage + m_page), m_image.Chunk(m_page, m_chunk));
    } else {
        MakeCommand(command, kEnd);
        m_endSent = true;
    }
    // The position already names the next chunk: after page 0, chunk 16 comes page 1, chunk 0.
    // Reaching page 3 leads to the end command.
    if (++m_chunk >= IrDeviceImage::kChunksPerPage) {
        ++m_page;
        m_chunk = 0;
    }
    return kSend;
}
