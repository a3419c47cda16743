/*
 * Plays a touch controller that can be reflashed, by swapping one simulated HID device for another
 * as the host asks. Reply rules installed with each new device answer the host's requests, while a
 * background thread started by Run calls Follow every 20 ms, reads the device's capture log again
 * and takes the steps a fixed reply cannot: restarting as boot loader, collecting the image,
 * reporting it written and coming back as a normal controller. Replace puts in the new device with
 * its rules. m_mutex guards the device and the collected state, and Stop joins the thread.
 */
#include "devicesim/FlashableController.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <utility>

#include "devicesim/DeviceKinds.h"

namespace devicesim {

namespace {

const size_t kBlockBytes = 1024;
// Sixteen full packets carry 16 * 61 = 976 bytes, so the seventeenth holds what remains of a
// block.
const int kPacketsPerBlock = 17;
const size_t kPacketBytes = 61;
const size_t kLastPacketBytes = kBlockBytes - (kPacketsPerBlock - 1) * kPacketBytes;  // 48
const uint16_t kBootLoaderProductId = 0xFFFF;
// A controller takes a moment to restart into its other mode.
const DWORD kRestartMs = 200;

// The replies as the device link library sees them (tag first), as the device sends them.
Bytes Reply(std::initializer_list<uint8_t> joined) { return SecondGenReport(Bytes(joined)); }
Bytes Acknowledgement() { return Reply({0xF8, 0x02}); }
Bytes WrongAcknowledgement() { return Reply({0xF8, 0x01}); }
Bytes WrittenReply() { return Reply({0x18, 0x01}); }
Bytes StatusReply(uint8_t flags) { return Reply({0xF9, 0x00, flags}); }
Bytes VersionReply(uint16_t version) {
    return Reply({0xF9, 0x01, 0, 0, static_cast<uint8_t>(version & 0xFF), static_cast<uint8_t>(version >> 8)});
}
// The boot loader answers its version request with the version right after the tag.
Bytes BootLoaderVersionReply(uint16_t version) {
    return Reply({0xF9, 0x01, static_cast<uint8_t>(version & 0xFF), static_cast<uint8_t>(version >> 8)});
}

// Report bytes start with the report id (0).
bool Starts(const Bytes& report, std::initializer_list<uint8_t> leading) {
    return report.size() >= leading.size() && std::equal(leading.begin(), leading.end(), report.begin());
}
bool IsHeader(const Bytes& report) { return report.size() >= 4 && (report[1] & 0xF8) == 0x08; }
// The fixed length of 65 also guards the copy in FollowBootLoader, which reads up to 61 bytes
// starting at index 3.
bool IsDataPacket(const Bytes& report) { return report.size() == 65 && (report[1] & 0xF8) == 0x10; }

}  // namespace

FlashableController::FlashableController(const FlashingBehaviour& behaviour) : m_behaviour(behaviour) {}

FlashableController::~FlashableController() {
    // Join the thread before taking the lock: its Follow needs m_mutex too, so joining under the
    // lock could wait forever.
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_device.reset();
}

HidIdentity FlashableController::NormalIdentity(uint16_t productId, uint16_t version) {
    return SecondGenTouchController(productId, version);
}

HidIdentity FlashableController::BootLoaderIdentity(uint16_t bootLoaderVersion) {
    HidIdentity identity = MakerHidDevice(kBootLoaderProductId, bootLoaderVersion, 0xFFCC, 64, 64, -1);
    identity.productName = L"Palmora boot loader (simulated)";
    return identity;
}

bool FlashableController::PlugNormal(uint16_t version, std::string* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version = version;
    m_flashed = false;
    return Replace(NormalIdentity(m_behaviour.productId, version), false, error);
}

bool FlashableController::PlugBootLoader(std::string* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Replace(BootLoaderIdentity(m_behaviour.bootLoaderVersion), true, error);
}

bool FlashableController::Unplug(std::string* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_device && !m_device->Unplug(error)) return false;
    m_device.reset();
    return true;
}

void FlashableController::Run() {
    // A thread that still runs or was not yet joined makes a second Run do nothing; Stop has to
    // come first.
    if (m_thread.joinable()) return;
    m_stop = false;
    m_thread = std::thread([this] {
        while (!m_stop) {
            Follow();
            Sleep(20);
        }
    });
}

void FlashableController::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

bool FlashableController::IsPlugged() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_device != nullptr;
}

bool FlashableController::InBootLoader() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_device && m_bootLoader;
}

uint16_t FlashableController::NormalVersion() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_version;
}

std::wstring FlashableController::Path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_device ? m_device->Path() : std::wstring();
}

std::vector<uint8_t> FlashableController::FlashedImage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image;
}

std::vector<Bytes> FlashableController::BootLoaderReports() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bootReports;
}

// Under m_mutex.
bool FlashableController::Replace(const HidIdentity& identity, bool bootLoader, std::string* error) {
    // The old device has to leave before the new one is plugged. If plugging then fails, no device
    // is left and m_bootLoader keeps its old value, which is why InBootLoader checks m_device as
    // well.
    if (m_device && !m_device->Unplug(error)) return false;
    m_device.reset();
    auto device = SimDevice::Plug(identity, error);
    if (!device) return false;
    m_device = std::move(device);
    m_bootLoader = bootLoader;
    if (bootLoader) {
        // Each boot loader session begins empty, or an old m_writtenSent would let a restart
        // request through before a new image came. The normal branch leaves m_image and
        // m_bootReports alone, so they can still be read after the flash.
        m_blocks = 0;
        m_writtenSent = false;
        m_image.clear();
        m_bootReports.clear();
        AddBootLoaderRules();
    } else {
        AddNormalRules();
    }
    return true;
}

void FlashableController::AddRule(std::initializer_list<uint8_t> prefix, std::vector<Bytes> replies,
                                  uint32_t delayMs) {
    ReplyRule rule;
    rule.prefix = Bytes(prefix);
    rule.replies = std::move(replies);
    rule.delayMs = delayMs;
    m_device->AddReplyRule(rule);
}

void FlashableController::AddNormalRules() {
    AddRule({0x00, 0x58, 0x01, 0x40}, {StatusReply(0x1F)});
    AddRule({0x00, 0x01, 0x04, 0x02}, {VersionReply(m_version)});
    AddRule({0x00, 0x01, 0x04, 0x01}, {StatusReply(m_flashed ? m_behaviour.flagsAfterFlash : 0x1F)});
}

void FlashableController::AddBootLoaderRules() {
    AddRule({0x00, 0x18, 0x02}, {BootLoaderVersionReply(m_behaviour.bootLoaderVersion)});
    AddRule({0x00, 0x18, 0x03}, {Acknowledgement()});
    // Headers of 1 to 40 blocks (08..0C) and the data packets of blocks 0..39 (10..14).
    for (uint8_t lead = 0x08; lead <= 0x0C; ++lead) AddRule({0x00, lead}, {Acknowledgement()});
    if (!m_behaviour.acknowledgesData) return;
    const Bytes answer = m_behaviour.answersDataWrongly ? WrongAcknowledgement() : Acknowledgement();
    for (uint8_t lead = 0x10; lead <= 0x14; ++lead) AddRule({0x00, lead}, {answer});
}

void FlashableController::Follow() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_device) return;
    const std::vector<CapturedReport> captured = m_device->Captured();
    if (m_bootLoader) FollowBootLoader(captured);
    else FollowNormal(captured);
}

// Under m_mutex: the request to enter update mode restarts the controller as its boot loader.
void FlashableController::FollowNormal(const std::vector<CapturedReport>& captured) {
    if (!m_behaviour.entersBootLoader) return;
    for (const CapturedReport& report : captured) {
        if (!Starts(report.bytes, {0x00, 0x01, 0x01, kEnterUpdateConfirmation})) continue;
        // Sleeping here keeps m_mutex held, so IsPlugged and the like wait until the restart is
        // over.
        Sleep(kRestartMs);
        if (Replace(BootLoaderIdentity(m_behaviour.bootLoaderVersion), true, nullptr)) ++m_swaps;
        return;
    }
}

// Under m_mutex: collects the image; once every packet of it came, the image is written;
// the restart request then brings the new firmware up.
void FlashableController::FollowBootLoader(const std::vector<CapturedReport>& captured) {
    // Captured returns the whole log again on each pass, so the reports and the packet set are
    // rebuilt rather than added to.
    m_bootReports.clear();
    std::set<int> packets;
    bool restart = false;
    for (const CapturedReport& report : captured) {
        const Bytes& bytes = report.bytes;
        m_bootReports.push_back(bytes);
        if (Starts(bytes, {0x00, 0x18, 0x03}) && bytes.size() >= 5) {
            m_startedVersion = static_cast<uint16_t>(bytes[3] | bytes[4] << 8);
        } else if (IsHeader(bytes)) {
            // Block count less one, spread over two bytes: 0x0C, 0xE0 gives (4 << 3 | 7) + 1 = 40.
            m_blocks = ((bytes[1] & 7) << 3 | bytes[2] >> 5) + 1;
            // The same header is met again on later passes; the image is refilled with 0xFF only
            // when its size changes, so bytes already stored stay.
            if (m_image.size() != m_blocks * kBlockBytes) m_image.assign(m_blocks * kBlockBytes, 0xFF);
        } else if (IsDataPacket(bytes) && m_blocks > 0) {
            // Three bits of the first byte and the top three of the second name the block, the low
            // five the packet: 0x11, 0x45 is block 10, packet 5, stored at 10 * 1024 + 5 * 61 =
            // 10545.
            const int block = (bytes[1] & 7) << 3 | bytes[2] >> 5, packet = bytes[2] & 0x1F;
            if (block >= m_blocks || packet >= kPacketsPerBlock) continue;
            const size_t offset = block * kBlockBytes + packet * kPacketBytes;
            const size_t length = packet == kPacketsPerBlock - 1 ? kLastPacketBytes : kPacketBytes;
            std::copy_n(bytes.begin() + 3, length, m_image.begin() + offset);
            packets.insert(block * kPacketsPerBlock + packet);
        } else if (Starts(bytes, {0x00, 0x18, 0x01})) {
            restart = m_writtenSent;
        }
    }
    // A negative unplugAfterPackets turns this off, and 0 fires on the first pass, as no packet is
    // needed.
    if (!m_leftTheBus && m_behaviour.unplugAfterPackets >= 0 &&
        packets.size() >= static_cast<size_t>(m_behaviour.unplugAfterPackets)) {
        // Gone mid-transfer, once: it stays a boot loader until plugged again.
        m_leftTheBus = true;
        m_device.reset();
        return;
    }
    const bool whole = m_blocks > 0 && packets.size() == static_cast<size_t>(m_blocks * kPacketsPerBlock);
    if (whole && !m_writtenSent && m_behaviour.acknowledgesData && !m_behaviour.answersDataWrongly) {
        // A failed Inject leaves the flag false, so the next pass tries again; a restart request
        // is honoured only once the flag was set by an earlier pass.
        m_writtenSent = m_device->Inject(WrittenReply(), 30);
        return;
    }
    if (!restart) return;
    Sleep(kRestartMs);
    // A negative versionAfterFlash means the version the host named in its start request is taken
    // over. Version and m_flashed are set before Replace, whose new rules report them.
    m_version = m_behaviour.versionAfterFlash >= 0 ? static_cast<uint16_t>(m_behaviour.versionAfterFlash)
                                                   : m_startedVersion;
    m_flashed = true;
    if (Replace(NormalIdentity(m_behaviour.productId, m_version), false, nullptr)) ++m_swaps;
}

}  // namespace devicesim
