// A second-generation touch controller whose firmware can be replaced over its HID
// link, as the firmware updater meets it: its normal firmware answers the status,
// version and leave-update requests and, asked to enter update mode with the right
// confirmation byte, leaves the bus and comes back as its boot loader (product id
// 0xFFFF, no interface number). The boot loader answers its version request, takes
// the start report, the image header and the data packets, says when the image is
// written, and on the restart request comes back as normal firmware of the version
// the start report named. Faults are chosen per controller.
//
//   devicesim::FlashableController controller;           // 0x2C80
//   controller.PlugNormal(0x6401);
//   controller.Run();                                    // follows the mode changes
//   ... the product flashes it ...
//   controller.NormalVersion();                          // 0x6485 after the update
//   controller.FlashedImage();                           // the blocks the boot loader took
//
// Replies to single reports come from the simulation driver's reply rules (at once);
// what needs the whole conversation (a mode change, the end of the image) is done by
// a thread of the test's process that watches what the product sent. Give tests that
// use it RESOURCE_LOCK devices.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicesim/DeviceSim.h"

namespace devicesim {

// The byte the controller's firmware demands in "enter update mode" (01 01 K) before
// it drops into its boot loader; other values leave it running.
constexpr uint8_t kEnterUpdateConfirmation = 0xA5;

struct FlashingBehaviour {
    uint16_t productId = 0x2C80;
    // What the boot loader answers to its version request (18 02), and its HID version.
    uint16_t bootLoaderVersion = 0x2C80;
    // False: the firmware ignores the request to enter update mode.
    bool entersBootLoader = true;
    bool acknowledgesData = true;
    bool answersDataWrongly = false;  // an IR acknowledgement (F8 01) in place of F8 02
    // The first boot loader leaves the bus after this many data packets and stays
    // away until it is plugged again (PlugBootLoader); the next one stays.
    int unplugAfterPackets = -1;
    // The version the firmware reports after flashing; -1: the one the start report named.
    int versionAfterFlash = -1;
    uint8_t flagsAfterFlash = 0x1F;  // in the answer to leave-update mode
};

class FlashableController {
public:
    explicit FlashableController(const FlashingBehaviour& behaviour = FlashingBehaviour());
    ~FlashableController();  // stops following and unplugs
    FlashableController(const FlashableController&) = delete;
    FlashableController& operator=(const FlashableController&) = delete;

    // Plugs the controller (in place of what it was) and waits until it can be opened.
    bool PlugNormal(uint16_t version, std::string* error = nullptr);
    bool PlugBootLoader(std::string* error = nullptr);
    bool Unplug(std::string* error = nullptr);

    // From now on a thread follows the product's requests; Stop ends it.
    void Run();
    void Stop();

    bool IsPlugged() const;
    bool InBootLoader() const;
    uint16_t NormalVersion() const;
    std::wstring Path() const;
    // Identity changes so far (to the boot loader and back count one each).
    size_t Swaps() const { return m_swaps; }
    // The image as the boot loader took it, whole blocks (0xFF where nothing came);
    // empty before a header.
    std::vector<uint8_t> FlashedImage() const;
    // Every report the current boot loader got, oldest first (report id first).
    std::vector<Bytes> BootLoaderReports() const;

    static HidIdentity NormalIdentity(uint16_t productId, uint16_t version);
    static HidIdentity BootLoaderIdentity(uint16_t bootLoaderVersion);

private:
    bool Replace(const HidIdentity& identity, bool bootLoader, std::string* error);
    void AddRule(std::initializer_list<uint8_t> prefix, std::vector<Bytes> replies, uint32_t delayMs = 0);
    void AddNormalRules();
    void AddBootLoaderRules();
    void Follow();
    void FollowNormal(const std::vector<CapturedReport>& captured);
    void FollowBootLoader(const std::vector<CapturedReport>& captured);

    FlashingBehaviour m_behaviour;
    mutable std::mutex m_mutex;  // the device and what the boot loader took
    std::unique_ptr<SimDevice> m_device;
    bool m_bootLoader = false;
    uint16_t m_version = 0;
    bool m_flashed = false;       // the version is one written by the boot loader
    uint16_t m_startedVersion = 0;
    int m_blocks = 0;             // from the image header
    bool m_writtenSent = false;
    bool m_leftTheBus = false;
    std::vector<uint8_t> m_image;
    std::vector<Bytes> m_bootReports;
    std::atomic<size_t> m_swaps{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace devicesim
