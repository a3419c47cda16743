// A device link for tests: scripted hardware with paths, firmware words, current
// packets, queued replies and the packets of touch notifications kept by number; it
// records what the library sends, and delivers link notifications to the window the
// library gave it, as the real link does.
#pragma once

#include <windows.h>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "LinkApi.h"

struct FakeHardware {
    CString path;
    DWORD firmware = 0;
    bool pathFails = false;
    LinkPacket current{};
    std::deque<LinkPacket> replies;
    // Packets and replies of posted notifications not yet fetched: each reply fetch
    // takes the next one, so every key or reply notification finds its own packet
    // however late it is handled. A touch notification's packet waits in `touches`.
    std::deque<std::pair<std::optional<LinkPacket>, std::optional<LinkPacket>>> announced;
    // Packets of touch notifications not taken yet, oldest first, with their numbers.
    std::deque<std::pair<DWORD, LinkPacket>> touches;
};

struct SentReport {
    LinkReport report;
    int hardwareIndex;
};

// Packet builders, byte for byte as the devices send them.
LinkPacket TouchPacket(int x, int y, int pressure, int flag = 1);
LinkPacket KeyPacket(uint8_t key);
LinkPacket ReplyPacket(uint8_t type, uint8_t r3 = 0, uint8_t r4 = 0);

// A link device path of the maker's controller with that product id and instance.
CString LinkPath(WORD productId, const wchar_t* instance);

class CFakeLink final : public ILinkApi {
public:
    // The link's KelvoRC_Init result; 3 = devices opened.
    int initResult = 3;
    bool acceptRestriction = true;
    std::vector<FakeHardware> hardware;

    // What the library did.
    int initCalls = 0;
    int uninitCalls = 0;
    std::vector<CString> restrictions;
    std::vector<SentReport> sent;
    HWND window = nullptr;
    UINT message = 0;

    void Add(const CString& path, DWORD firmware) { hardware.push_back(FakeHardware{path, firmware}); }
    // Sets the hardware's current packet and queues a reply (when given).
    void Stage(int hardwareIndex, const LinkPacket& packet, const LinkPacket* reply = nullptr);
    // Posts the link message (hardware index << 16 | code) to the window; a code that
    // announces a packet (touch, key, reply) has the packet and reply fetched with it.
    // A touch's packet becomes the current one at once, as the newest sample, and is
    // kept for the notification, which carries its number in lParam.
    void Notify(int hardwareIndex, WORD code, const LinkPacket& packet = {}, const LinkPacket* reply = nullptr);
    // Keeps a touch notification's packet and makes it the current one; the number
    // the notification carries in lParam.
    LPARAM KeepTouch(int hardwareIndex, const LinkPacket& packet);

    int Init(HWND window, UINT message) override;
    void Uninit() override;
    int GetOpenedHwNum() override;
    bool GetDevicePath(int hardwareIndex, CString& path) override;
    DWORD GetFirmwareVer(int hardwareIndex) override;
    bool UseOnlyOneDevice(const CString& path) override;
    LinkPacket GetPacket(int length, int hardwareIndex) override;
    LinkPacket TakeTouchPacket(LPARAM notification, int hardwareIndex) override;
    void SendLongReport(const LinkReport& report, int hardwareIndex) override;

private:
    // An index the link does not have names its active device, the first one.
    FakeHardware* Lookup(int hardwareIndex);
    bool m_open = false;
    DWORD m_lastTouchNumber = 0;
};
