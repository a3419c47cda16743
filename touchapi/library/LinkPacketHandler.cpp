#include "LinkPacketHandler.h"

#include "touchapi/PalmoraTouchApi.h"

using namespace linkpackets;

CLinkPacketHandler::CLinkPacketHandler(ILinkApi& link, CTouchPipeline& pipeline, IClientNotifier& client)
    : m_link(link),
      m_pipeline(pipeline),
      m_client(client),
      m_heldKey([this](UINT code, WORD key) { PostForDevice(code, m_keyHardwareIndex, key); }) {}

void CLinkPacketHandler::OnLinkNotify(WPARAM wParam, LPARAM lParam, int selectedHardwareIndex) {
    const int h = selectedHardwareIndex >= 0 ? selectedHardwareIndex : static_cast<int>(HIWORD(wParam));
    const WORD code = LOWORD(wParam);
    m_keyHardwareIndex = h;
    if (code == kLinkCodeDeviceGone) {
        PostForDevice(PMRNOTI_LINK_EVENT_7, h, 0);
    } else if (code == kTouchTag || code == kKeyTag || code == kReplyTag) {
        FetchAndDecode(h, code == kTouchTag, lParam);
        // A key notification never counts down the held key: the key is still down.
        if (code == kKeyTag) return;
    } else {
        // Anything else (the link's release and idle codes among them) releases.
        if (code == kLinkCodeZero) PostForDevice(PMRNOTI_LINK_EVENT_0, h, 0);
        FeedRelease(selectedHardwareIndex);
    }
    m_heldKey.OnNotification();
}

void CLinkPacketHandler::FetchAndDecode(int h, bool touchNotification, LPARAM lParam) {
    const LinkPacket reply = m_link.GetPacket(ILinkApi::kReplyLength, h);
    // A touch notification's own sample: the link's current packet may be a newer
    // sample, or the lift, by the time this thread comes to the notification.
    const LinkPacket packet =
        touchNotification ? m_link.TakeTouchPacket(lParam, h) : m_link.GetPacket(ILinkApi::kPacketLength, h);
    ActOnReply(h, reply);
    if (const auto sample = DecodeTouchSample(packet)) {
        m_pipeline.FeedSample(h, sample->x, sample->y, sample->pressure, sample->flag);
    } else if (const auto key = DecodeKey(packet)) {
        m_heldKey.OnKeyPacket(*key);
    }
}

void CLinkPacketHandler::ActOnReply(int h, const LinkPacket& reply) {
    const Reply decoded = DecodeReply(reply);
    switch (decoded.action) {
    case ReplyAction::Ignore:
        break;
    case ReplyAction::Notify:
        PostForDevice(decoded.code, h, decoded.value);
        break;
    case ReplyAction::DockingPosition:
        // Tracked also without a client, so a client set later hears only changes.
        if (decoded.value != m_lastDockingPosition) {
            m_lastDockingPosition = decoded.value;
            PostForDevice(decoded.code, h, decoded.value);
        }
        break;
    case ReplyAction::EndTouch:
        m_pipeline.EndTouchOnNextRelease(h);
        break;
    }
}

void CLinkPacketHandler::PostForDevice(UINT code, int h, WORD value) {
    m_client.PostToClient(code, PmrMakeClientLParam(m_pipeline.Hardware().DeviceIdOf(h), value));
}

void CLinkPacketHandler::FeedRelease(int selectedHardwareIndex) {
    if (selectedHardwareIndex >= 0)
        m_pipeline.FeedRelease(selectedHardwareIndex);
    else
        m_pipeline.FeedReleaseToAll();
}
