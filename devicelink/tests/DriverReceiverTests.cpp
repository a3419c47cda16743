// The driver receivers' logic that needs no driver: stick records, the driver-file
// check and where it looks, and what a pad receiver forgets when it closes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HWComOld.h"
#include "ScriptedPad.h"
#include "StickPattern.h"
#include "SystemDriversFolder.h"

namespace {

const BYTE kStickUp[kStickPatternSize] = {2, 3, 0, 1, 0, 1, 0, 1, 0, 1, 0, 7};
const BYTE kStickRight[kStickPatternSize] = {2, 3, 0, 1, 0, 1, 0, 3, 0, 1, 0, 7};

TEST(StickPattern, RecognisesOnlyTheSixteenDirections) {
    EXPECT_TRUE(IsStickPattern(kStickUp));
    BYTE allThree[kStickPatternSize] = {2, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 7};
    EXPECT_TRUE(IsStickPattern(allThree));
    // Any fixed byte or any direction bit out of {1, 3} breaks it.
    for (int i = 0; i < kStickPatternSize; ++i) {
        BYTE bad[kStickPatternSize];
        std::memcpy(bad, kStickUp, sizeof(bad));
        bad[i] = 5;
        EXPECT_FALSE(IsStickPattern(bad)) << "byte " << i;
    }
}

TEST(StickPattern, SplitKeepsPositionsAndCountsToTheLastPattern) {
    BYTE record[kRcRecordSize] = {};
    std::memcpy(record, kStickUp, kStickPatternSize);
    std::memcpy(record + 24, kStickRight, kStickPatternSize);
    record[50] = 0x55;
    BYTE sticks[kMaxStickRecords][kRcRecordSize];
    std::memset(sticks, 0xAA, sizeof(sticks));

    EXPECT_EQ(2, SplitStickRecord(record, sticks));
    const std::vector<BYTE> zeros(kRcRecordSize, 0);
    EXPECT_EQ(zeros, std::vector<BYTE>(sticks[0], sticks[0] + kRcRecordSize));
    EXPECT_EQ(0, std::memcmp(sticks[1], kStickRight, kStickPatternSize));
    EXPECT_EQ(std::vector<BYTE>(kRcRecordSize - kStickPatternSize, 0),
              std::vector<BYTE>(sticks[1] + kStickPatternSize, sticks[1] + kRcRecordSize));
    EXPECT_EQ(zeros, std::vector<BYTE>(sticks[2], sticks[2] + kRcRecordSize));
    // The record keeps its first pattern and loses the rest.
    EXPECT_EQ(0, std::memcmp(record, kStickUp, kStickPatternSize));
    EXPECT_EQ(std::vector<BYTE>(kRcRecordSize - kStickPatternSize, 0),
              std::vector<BYTE>(record + kStickPatternSize, record + kRcRecordSize));
}

class TempFolder {
public:
    TempFolder() {
        WCHAR base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        m_path.Format(L"%sdevlink-%lu-%lu\\", base, GetCurrentProcessId(), GetTickCount());
        CreateDirectoryW(m_path, nullptr);
    }
    ~TempFolder() {
        for (const CString& f : m_files) DeleteFileW(f);
        for (const CString& d : m_dirs) RemoveDirectoryW(d);
        RemoveDirectoryW(m_path);
    }
    void AddFile(const WCHAR* name) {
        const CString path = m_path + name;
        HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        m_files.push_back(path);
    }
    void AddFolder(const WCHAR* name) {
        const CString path = m_path + name;
        CreateDirectoryW(path, nullptr);
        m_dirs.push_back(path);
    }
    const CString& Path() const { return m_path; }

private:
    CString m_path;
    std::vector<CString> m_files, m_dirs;
};

TEST(DriverFiles, BothFilesMustExistAsFiles) {
    {
        TempFolder folder;
        EXPECT_EQ(201, CheckDriverFilesIn(folder.Path()));
        folder.AddFile(L"qvhid_i.sys");
        EXPECT_EQ(201, CheckDriverFilesIn(folder.Path()));
        folder.AddFile(L"qvkelvo.sys");
        EXPECT_EQ(200, CheckDriverFilesIn(folder.Path()));
    }
    {
        TempFolder folder;
        folder.AddFile(L"qvhid_i.sys");
        folder.AddFolder(L"qvkelvo.sys");
        EXPECT_EQ(201, CheckDriverFilesIn(folder.Path()));
    }
}

TEST(DriverFiles, TheSystemsOwnFolderForWhatTheProcessSees) {
    const struct {
        const WCHAR* windows;
        bool wow64, sysnative;
        const WCHAR* path;
        bool redirectionOff;
    } cases[] = {
        {L"C:\\WINDOWS", false, false, L"C:\\WINDOWS\\system32\\drivers\\", false},
        {L"C:\\WINDOWS", false, true, L"C:\\WINDOWS\\system32\\drivers\\", false},
        // A 32-bit process on 64-bit Windows: system32 would be SysWOW64.
        {L"C:\\WINDOWS", true, true, L"C:\\WINDOWS\\Sysnative\\drivers\\", false},
        {L"D:\\Win\\", true, false, L"D:\\Win\\system32\\drivers\\", true},
    };
    for (const auto& c : cases) {
        const SystemDriversFolder folder = ChooseSystemDriversFolder(c.windows, c.wow64, c.sysnative);
        EXPECT_STREQ(c.path, folder.path) << c.windows << " " << c.wow64 << " " << c.sysnative;
        EXPECT_EQ(c.redirectionOff, folder.redirectionOff) << c.windows << " " << c.wow64 << " " << c.sysnative;
    }
}

bool HoldsFile(const SystemDriversFolder& folder, const WCHAR* name) {
    CFileSystemRedirectionOff redirection(folder.redirectionOff);
    const DWORD attributes = GetFileAttributesW(folder.path + name);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The test command installs the kernel-driver stand-in with the x86_64 simdevices.exe
// where the system loads its drivers, as a driver package does on 64-bit Windows: the
// check finds it there from this build too, 32-bit or 64-bit, by Sysnative and by
// turning the redirection off, as 64-bit Windows without Sysnative needs.
TEST(DriverFiles, TheCheckLooksWhereTheSystemLoadsItsDrivers) {
    const SystemDriversFolder found = FindSystemDriversFolder();
    EXPECT_TRUE(HoldsFile(found, L"qvkelvo.sys")) << CStringA(found.path).GetString();

    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    EXPECT_TRUE(HoldsFile(ChooseSystemDriversFolder(windows, wow64 != FALSE, false), L"qvkelvo.sys"));
    if (wow64) {
        // Where the check looked before: SysWOW64's folder, which holds no 64-bit driver.
        EXPECT_FALSE(HoldsFile({CString(windows) + L"\\system32\\drivers\\", false}, L"qvkelvo.sys"));
    }
}

TEST(PadReceiver, FirstPacketTellsTheFirmwareAgainAfterClose) {
    ScriptedPad pad;
    pad.raw.push_back({0, 0, 0, 0, 0, 0, 40, 0xE5});
    pad.DecodeRawPacket();
    EXPECT_EQ(42u, pad.GetFirmwareVer());
    EXPECT_EQ(5, pad.GetHWType());

    pad.Close();
    EXPECT_EQ(0u, pad.GetFirmwareVer());
    pad.raw.push_back({0, 0, 0, 0, 0, 0, 3, 0xE5});
    pad.DecodeRawPacket();
    EXPECT_EQ(5u, pad.GetFirmwareVer());
    EXPECT_EQ(1, pad.GetHWType());
}

TEST(PadReceiver, FirmwareWordOfTheFirstPacket) {
    const struct {
        BYTE info;
        DWORD word;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {40, 42}, {223, 225}, {224, 0}, {254, 0}, {255, 1}};
    for (const auto& c : cases) {
        ScriptedPad pad;
        pad.raw.push_back({0, 0, 0, 0, 0, 0, c.info, 0xE5});
        pad.DecodeRawPacket();
        EXPECT_EQ(c.word, pad.GetFirmwareVer()) << "byte 6 = " << int(c.info);
    }
}

// Callers pass 8-byte buffers, also with the reply length 249: no receiver may write
// past the length, and a reply read fills one packet (eight zeros without replies).
TEST(DriverReceivers, PacketReadsCopyAtMostTheLength) {
    ScriptedPad pad;
    CHWComOld older;
    for (CHWComBase* receiver : {static_cast<CHWComBase*>(&pad), static_cast<CHWComBase*>(&older)}) {
        BYTE record[kRcRecordSize];
        std::memset(record, 0x11, sizeof(record));
        receiver->SetPacket(record, kRcRecordSize);

        BYTE buffer[16];
        std::memset(buffer, 0xEE, sizeof(buffer));
        receiver->GetPacket(buffer, 8);
        EXPECT_EQ(0x11, buffer[7]);
        EXPECT_EQ(0xEE, buffer[8]);
        receiver->GetPacket(buffer, KELVORC_REPLY_LENGTH);
        EXPECT_EQ(std::vector<BYTE>(8, 0), std::vector<BYTE>(buffer, buffer + 8));
        EXPECT_EQ(0xEE, buffer[8]);
    }
    // Without the driver every status read of the older receiver fails.
    EXPECT_EQ(-1, older.ReadStatus());
    EXPECT_EQ(0u, older.GetFirmwareVer());
}

}  // namespace
