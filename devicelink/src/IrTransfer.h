// CIrTransfer: the acknowledged transfer of a device image to the receiver, one
// step per tick. The receiver acknowledges every command; the next chunk goes out
// on the first tick after the acknowledgement, and after the last chunk the end
// command. A receiver that stops acknowledging is given up on, so the device is not
// left in learning mode for good.
#pragma once

#include <windows.h>

#include <atomic>

#include "IrDeviceImage.h"

class CIrTransfer {
public:
    static const int kCommandSize = 64;
    // Ticks after the end command before the transfer counts as done.
    static const int kEndTicks = 3;
    // Ticks to wait for an acknowledgement before giving up (about 3 s at 10 ms).
    static const int kAckTimeoutTicks = 300;

    enum Step {
        kIdle,      // nothing to do this tick
        kSend,      // send the command
        kFinished,  // the end was sent three ticks ago: back to runtime mode
        kGaveUp,    // no acknowledgement came: back to runtime mode
    };

    // Takes the image and gives the start command (0x41, 0x10).
    void Start(const IrDeviceImage& image, BYTE* command);
    // The receiver acknowledged the last command; any thread.
    void Acknowledge() { m_acknowledged = true; }
    bool IsRunning() const { return m_running; }
    void Stop();

    // One tick: fills the command when the step is kSend.
    Step Tick(BYTE* command);

    int Page() const { return m_page; }
    int ChunkIndex() const { return m_chunk; }

private:
    IrDeviceImage m_image = {};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_acknowledged{false};
    int m_page = 0;
    int m_chunk = 0;
    bool m_endSent = false;
    int m_endCounter = 0;
    int m_ticksWithoutAck = 0;
};
