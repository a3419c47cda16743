// CLinkPacketHandler: what the touch library does with each link notification. It
// fetches the device's reply and current packet, turns replies into client codes,
// feeds touch samples and releases into the touch pipeline, and tracks the held key.
// No window: the library's window hands it the notifications.
#pragma once

#include <windows.h>

#include "ClientNotifier.h"
#include "HeldKey.h"
#include "LinkApi.h"
#include "LinkPackets.h"
#include "TouchPipeline.h"

class CLinkPacketHandler {
public:
    CLinkPacketHandler(ILinkApi& link, CTouchPipeline& pipeline, IClientNotifier& client);
    CLinkPacketHandler(const CLinkPacketHandler&) = delete;
    CLinkPacketHandler& operator=(const CLinkPacketHandler&) = delete;

    // wParam of the link message: hardware index << 16 | code; lParam: a touch
    // notification's number. selectedHardwareIndex: the device the client selected, or
    // -1; when set, every notification counts as that device's.
    void OnLinkNotify(WPARAM wParam, LPARAM lParam, int selectedHardwareIndex);

    // The next docking reply is posted even when the position did not change.
    void ForgetDockingPosition() { m_lastDockingPosition = -1; }
    int LastDockingPosition() const { return m_lastDockingPosition; }
    const CHeldKey& HeldKey() const { return m_heldKey; }

private:
    // touchNotification: the notification was a touch sample's, whose own packet the
    // link keeps for it under the notification's lParam.
    void FetchAndDecode(int hardwareIndex, bool touchNotification, LPARAM lParam);
    void ActOnReply(int hardwareIndex, const LinkPacket& reply);
    void PostForDevice(UINT code, int hardwareIndex, WORD value);
    void FeedRelease(int selectedHardwareIndex);

    ILinkApi& m_link;
    CTouchPipeline& m_pipeline;
    IClientNotifier& m_client;
    int m_lastDockingPosition = -1;
    int m_keyHardwareIndex = 0;  // device of the key packet being handled
    CHeldKey m_heldKey;
};
