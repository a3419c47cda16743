#include "flash/KelvoFwLink.h"

#include "devicelink/KelvoRC.h"

namespace {

const int kActiveDevice = -1;
const int kLongReport = 1;

static_assert(kFwPathChars == KELVORC_PATH_CHARS, "the protocol's path buffer is the library's");

}  // namespace

DWORD CKelvoFwLink::ActiveFirmwareWord() { return KelvoRC_GetFirmwareVer(kActiveDevice); }

int CKelvoFwLink::OpenedDeviceCount() { return KelvoRC_GetOpendedHWNum(); }

bool CKelvoFwLink::DevicePath(int index, WCHAR* path) { return KelvoRC_GetDevicePath(index, path) != 0; }

void CKelvoFwLink::SetActiveDevice(const WCHAR* path) { KelvoRC_SetActiveDevice(path); }

// The library reports a failed write, but the protocol does not look: an unanswered
// report ends in the acknowledgement time-out either way.
void CKelvoFwLink::SendReport(const FwReport& report) { KelvoRC_Hid_SendData(report.data(), kLongReport, kActiveDevice); }
