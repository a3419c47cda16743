/*
 * Checks the two readers against files written byte by byte into a temporary folder, then
 * CLauncherReader against the real registry and application data folder. Record and kMark build
 * the file contents, and the fixture's Write stores them and returns the path to read. The last
 * test changes the current user's settings and removes its value, file and set folder at the end.
 */
#include "launcher/LauncherFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <shlobj.h>

#include "TempFolder.h"

namespace {

// The raw memory of the struct is the file format. Zeroing it first keeps both texts terminated
// and the unused bytes predictable.
std::string Record(LPCWSTR name, LPCWSTR path) {
    LauncherRecord r = {};
    wcsncpy(r.name, name, 259);
    wcsncpy(r.path, path, 259);
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

const std::string kMark = "\xFF\xFE";

class LauncherFiles : public ::testing::Test {
protected:
    CString Write(LPCWSTR name, const std::string& bytes) {
        const CString path = m_temp / name;
        // Binary mode keeps bytes of value 0A from being expanded to 0D 0A. The temporary stream
        // closes at the end of the statement, so the file is complete before it is read.
        std::ofstream(path.GetString(), std::ios::binary) << bytes;
        return path;
    }
    CTempFolder m_temp;
    std::vector<std::unique_ptr<LauncherRecord>> records;
};

// The 100 trailing bytes are less than one record of 1044, so they are dropped and the result is
// still 1.
TEST_F(LauncherFiles, RecordsAreWholeRecordsAfterTheMark) {
    const CString path =
        Write(L"default.lau", kMark + Record(L"Notes", L"C:\\n.exe") + Record(L"Paint", L"C:\\p.exe") + std::string(100, 'x'));
    EXPECT_EQ(1, ReadLauncherFile(path, L"D:\\Q", &records));
    ASSERT_EQ(2u, records.size());
    EXPECT_STREQ(L"Paint", records[1]->name);
    EXPECT_STREQ(L"C:\\p.exe", records[1]->path);
}

// The short file has 1043 bytes after its mark, one less than a record, so the count is 0 and
// nothing is read.
TEST_F(LauncherFiles, BadLauncherFilesGiveNoRecordsOrStopEarly) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t records;
    } cases[] = {
        {"no mark", "\xFE\xFF" + Record(L"a", L"b"), 0},
        {"mark only", kMark, 0},
        {"short record", kMark + std::string(1043, 'x'), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(0, ReadLauncherFile(Write(L"bad.lau", c.bytes), L"", &records)) << c.name;
        EXPECT_EQ(c.records, records.size()) << c.name;
    }
    EXPECT_EQ(0, ReadLauncherFile(m_temp / L"missing.lau", L"", &records));

    // A list far longer than any bar: only the first records are read.
    std::string huge = kMark;
    // The loop bound is inclusive and writes 1001 records, one over the limit: the first 1000 are
    // kept, but the result is 0.
    for (int i = 0; i <= kMaxLauncherRecords; ++i) huge += Record(L"n", L"C:\\n.exe");
    EXPECT_EQ(0, ReadLauncherFile(Write(L"huge.lau", huge), L"", &records));
    EXPECT_EQ(static_cast<size_t>(kMaxLauncherRecords), records.size());
}

// The lower-case name shows that the match ignores case, and the old path must not survive.
TEST_F(LauncherFiles, MediaCenterEntryIsRenamedAndFoundThroughItsFolder) {
    const CString path = Write(L"default.lau", kMark + Record(L"quorra", L"C:\\old\\Quorra.exe"));
    ASSERT_EQ(1, ReadLauncherFile(path, L"D:\\Ostrel\\Quorra", &records));
    EXPECT_STREQ(L"Quorra HD", records[0]->name);
    EXPECT_STREQ(L"D:\\Ostrel\\Quorra\\Quorra HD.exe", records[0]->path);
}

// Each field holds 260 characters without a zero. The reader overwrites the last one, which leaves
// a length of 259.
TEST_F(LauncherFiles, UnterminatedFieldsStopAtTheirEnd) {
    std::string record(1044, 'A');  // no zero anywhere: 'AA' is U+4141
    ASSERT_EQ(1, ReadLauncherFile(Write(L"full.lau", kMark + record), L"", &records));
    EXPECT_EQ(259u, wcslen(records[0]->name));
    EXPECT_EQ(259u, wcslen(records[0]->path));
}

TEST_F(LauncherFiles, QuickLaunchTargetTable) {
    // Gives the 520 bytes of a full path field, padded with zeros.
    auto path260 = [](LPCWSTR p) {
        std::wstring w(260, L'\0');
        wcsncpy(&w[0], p, 259);
        return std::string(reinterpret_cast<const char*>(w.data()), 520);
    };
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        LPCWSTR target;
    } cases[] = {
        {"program", kMark + path260(L"C:\\Tools\\calc.exe"), 1, L"C:\\Tools\\calc.exe"},
        {"media center anywhere", kMark + path260(L"E:\\x\\QUORRA.EXE"), 1, L"D:\\Q\\Quorra HD.exe"},
        {"empty path: companion", kMark + path260(L""), 1, L"D:\\L\\Lumbra.exe"},
        {"no mark", path260(L"C:\\a.exe"), 0, L"kept"},
    };
    for (const Case& c : cases) {
        // A value no case produces, so the row without a mark proves that a failed read leaves the
        // target alone.
        CString target = L"kept";
        EXPECT_EQ(c.result, ReadQuickLaunchFile(Write(L"ql.dat", c.bytes), L"D:\\Q", L"D:\\L", &target)) << c.name;
        EXPECT_STREQ(c.target, target) << c.name;
    }
}

TEST_F(LauncherFiles, ReaderFindsTheChosenRemoteControlSet) {
    // The user's chosen set names the folder under the application data.
    const CString set = L"PagesTestSet";
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\OSTREL\\Kelvo", 0, nullptr, 0,
                                             KEY_READ | KEY_WRITE, nullptr, &key, nullptr));
    // The reader looks this value up on every call, so it has to stay in place until the last
    // check. The length in bytes includes the terminating zero.
    RegSetValueExW(key, L"CurRemote", 0, REG_SZ, reinterpret_cast<const BYTE*>(set.GetString()),
                   static_cast<DWORD>((set.GetLength() + 1) * sizeof(WCHAR)));
    const CString folder = GetKelvoSetupFolder();
    EXPECT_EQ(0, folder.Right(set.GetLength()).Compare(set));
    CreateDirectoryW(folder.Left(folder.GetLength() - set.GetLength() - 1), nullptr);
    SHCreateDirectoryExW(nullptr, folder, nullptr);
    // A mark followed by 520 zero bytes is a valid file with an empty path, which selects the
    // companion program.
    std::ofstream((folder + L"\\ql.dat").GetString(), std::ios::binary) << kMark << std::string(520, '\0');

    CLauncherReader reader;
    // Only the last 11 characters are compared, because the folder before them depends on what the
    // machine has registered.
    EXPECT_EQ(0, reader.GetQuickLaunchTarget().Right(11).CompareNoCase(L"\\Lumbra.exe"));
    EXPECT_EQ(0, reader.ReadLauncherList());  // no default.lau
    DeleteFileW(folder + L"\\ql.dat");
    // The same reader held a target a moment ago, so this shows that a missing file clears it.
    EXPECT_TRUE(reader.GetQuickLaunchTarget().IsEmpty());
    RemoveDirectoryW(folder);
    RegDeleteValueW(key, L"CurRemote");
    RegCloseKey(key);
}

}  // namespace
