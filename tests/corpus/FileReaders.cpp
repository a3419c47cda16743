/*
 * Makes valid seed files for each format and runs the product's own readers on the damaged
 * versions of them. The table at the end ties a file name to a seed builder, mutation hints and a
 * reader function; RunFileCase picks a seed, mutates it, writes it into the case folder and calls
 * the reader. Most reader functions only drive the product code and drop its results, since
 * crashes and hangs are seen from outside the call. Those for the profile and the zip archive also
 * judge what is left on disk and report through ReadOutcome. Seeds come from the product's own
 * writers where one is used here, otherwise from bytes laid out by hand.
 */
#include "FileReaders.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>
#include <memory>

#include "IrCodeStore.h"
#include "KelvoRcButtonNames.h"
#include "LangStringTable.h"
#include "CorpusFiles.h"
#include "ZipWriter.h"
#include "flash/FwImage.h"
#include "framework/banner/BannerList.h"
#include "framework/model/UpdateInfo.h"
#include "framework/strings/StringRSCHelper.h"
#include "framework/unzip/Unzipper.h"
#include "language/LanguageTable.h"
#include "language/StringRSCTable.h"
#include "launcher/LauncherFiles.h"
#include "pictures/PictureDecode.h"
#include "profile/WholeFile.h"
#include "profile/XmlProfile.h"
#include "themecolors/ThemeColors.h"
#include "thumbnail/ThumbnailGeometry.h"

namespace {

// The key CUpdateInfo reads the installed version from: none, so nothing of the
// machine's installation plays a part.
constexpr wchar_t kNoInstallation[] = L"Software\\PalmoraCorpus\\NoSuchKey";

// The 8-bit path the updater's readers take (the case folders are plain ASCII).
std::string AnsiPath(const std::wstring& text) { return std::string(CStringA(CString(text.c_str())).GetString()); }

// A scratch folder of the seed builders, beside the worker's case folders.
std::wstring SeedFolder() {
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that ends in a backslash, so the name is appended directly. The
    // process id keeps workers that run side by side out of each other's folder.
    std::wstring folder = std::wstring(temp) + L"palmora-corpus-seeds-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Records of the shell's language files: 32-bit id, 32-bit byte length, UTF-16 text.
Bytes LanguageRecords(const std::vector<std::pair<uint32_t, std::wstring>>& texts) {
    Bytes out;
    // Writes the low byte first, whatever the machine's own order: 300 (0x12C) becomes 2C 01 00
    // 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const auto& t : texts) {
        put32(t.first);
        // The length counts bytes and includes the terminating zero: "Tapdeck" has 7 characters,
        // so (7 + 1) * 2 = 16. An empty text still has length 2.
        put32(static_cast<uint32_t>((t.second.size() + 1) * 2));
        const Bytes text = Utf16Le(t.second + L'\0', false);
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

// The built language file of a program beside the corpus, when there is one.
void AddBuiltFile(std::vector<Bytes>* seeds, const wchar_t* relativePath) {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path);
    // Keeps everything up to and including the last backslash of the program's path, so the
    // relative path must not start with one.
    file = file.substr(0, file.rfind(L'\\') + 1) + relativePath;
    Bytes bytes = ReadFileBytes(file);
    // A missing or empty file adds no seed, so the corpus also runs where the language files were
    // not built.
    if (!bytes.empty()) seeds->push_back(std::move(bytes));
}

// The two hand-made seeds are there with or without a built file. The first has a gap in its ids,
// the literal text "(null)" and an empty text; the second has a 300-character text, ids in falling
// order and characters outside the 8-bit range.
std::vector<Bytes> LanguageSeeds(const wchar_t* builtFile) {
    std::vector<Bytes> seeds = {
        LanguageRecords({{1, L"Tapdeck"}, {2, L"Launcher"}, {3, L"Tasks"}, {25, L"(null)"}, {26, L""}}),
        LanguageRecords({{100, std::wstring(300, L'x')}, {7, L"\x4F60\x597D"}}),
    };
    if (builtFile) AddBuiltFile(&seeds, builtFile);
    return seeds;
}

// Asks the table for every id a program would: texts that are there, and some that are not.
template <typename Lookup>
void LookUpIds(Lookup lookup) {
    // Starts below zero to cover negative ids and runs to 399, past the seeds' highest hand-made
    // id of 100; the call after the loop adds the largest int.
    for (int id = -2; id < 400; ++id) lookup(id);
    lookup(0x7FFFFFFF);
}

// --- the readers ------------------------------------------------------------------

std::vector<Bytes> ProfileSeeds() {
    // The first seed is written by the profile class itself, so it follows the current format. Its
    // last value holds an ampersand, angle brackets, quotes and non-ASCII characters, which the
    // writer has to escape or encode. The other two are minimal documents in 16-bit and 8-bit
    // text, whose keys differ from those ReadProfile asks for.
    CXmlProfile profile;
    profile.WriteString(L"Profile", L"InUse", L"1");
    profile.WriteString(L"Device", L"NumTvScreen", L"2");
    profile.WriteString(L"MouseCtrl", L"ClickTime", L"500");
    profile.WriteString(L"Layers", L"Remote", L"10 20 811 420");
    profile.WriteString(L"Text", L"Name", L"A&B <\"quoted\"> \x00E9\x4F60");
    const std::vector<BYTE> bytes = profile.Serialize();
    return {Bytes(bytes.begin(), bytes.end()),
            Utf16Le(L"<profile><section name=\"S\"><key name=\"k\" value=\"1\"/></section></profile>", true),
            AsBytes("<?xml version=\"1.0\"?><profile><section name=\"A\"><key name=\"a\" value=\"x\"/></section></profile>")};
}

// A damaged profile must survive the next save: the program keeps a copy first.
void ReadProfile(const ReadContext& c, ReadOutcome* o) {
    // Every later check compares with these bytes, so they must be read before the profile class
    // touches the file.
    const Bytes before = ReadFileBytes(c.file);
    CXmlProfile profile;
    const BOOL loaded = profile.Load(c.file.c_str());
    // Loading must be read-only, even when the file is damaged. The function stops here on a
    // change, because the later checks would then compare against bytes no longer on disk.
    if (ReadFileBytes(c.file) != before) {
        o->changedOrLost = "loading changed the file";
        return;
    }
    profile.GetString(L"Profile", L"InUse", L"");
    profile.GetInt(L"MouseCtrl", L"ClickTime", 500);
    // Taken before the write and the save below, so that it describes the load of the damaged
    // file.
    const CXmlProfile::LoadStatus status = profile.GetLoadStatus();
    // Gives the save a new value to write, also when the load failed and the profile holds
    // nothing.
    profile.WriteString(L"Corpus", L"Saved", L"1");
    if (!profile.Save()) {
        // A save that fails is acceptable as long as the old file is still there byte for byte.
        if (ReadFileBytes(c.file) != before) o->changedOrLost = "a failed save changed the file";
        return;
    }
    // A fresh object reads the result from disk, so the check does not rest on what the first one
    // still holds in memory.
    CXmlProfile reread;
    if (!reread.Load(c.file.c_str())) o->changedOrLost = "the saved profile does not load";
    // A file that was absent or empty had nothing to lose. Any other failed load may have hidden a
    // user's settings, so the save that replaced the file owes a copy.
    const bool mayHoldSettings = !loaded && status != CXmlProfile::loadNoFile && status != CXmlProfile::loadEmptyFile;
    if (mayHoldSettings) {
        const CString backup = profile.GetBackupPath();
        // The copy must equal the damaged file exactly; a repaired or shortened one counts as a
        // loss.
        if (backup.IsEmpty() || ReadFileBytes(std::wstring(backup.GetString())) != before)
            o->changedOrLost = "a damaged profile was replaced without a copy of it";
        else
            o->mayLeave.push_back(std::wstring(backup.GetString()).substr(c.folder.size() + 1));
    }
}

// The lookups run whether or not the load worked, so a table left half filled or empty by a
// refused file is asked too. The other language readers do the same.
void ReadShellLanguage(const ReadContext& c, ReadOutcome*) {
    CStringRSCTable table;
    table.SetFileName(c.file.c_str());
    table.Load();
    LookUpIds([&](int id) { table.GetString(id); });
}

void ReadManagerLanguage(const ReadContext& c, ReadOutcome*) {
    CLanguageTable table(c.file.c_str());
    table.Load();
    // This table takes unsigned ids, so the loop's -2 arrives as 0xFFFFFFFE, a very large id
    // instead of a negative one.
    LookUpIds([&](int id) { table.GetString(static_cast<UINT>(id)); });
}

void ReadUtilityLanguage(const ReadContext& c, ReadOutcome*) {
    CLangStringTable table(CString(c.file.c_str()));
    table.Load();
    LookUpIds([&](int id) { table.Lookup(id); });
}

std::vector<Bytes> UpdaterLanguageSeeds() {
    // The download and copy managers read the same records as 8-bit texts.
    return LanguageSeeds(nullptr);
}

void ReadUpdaterLanguage(const ReadContext& c, ReadOutcome*) {
    wizet::CStringRSCHelper table(c.file.c_str());
    table.Load();
    LookUpIds([&](int id) { table.GetString(id); });
}

// One document in two encodings. Its SE, PRO and ENU elements name the section SEC_EN, which
// matches the edition and language that ReadVersionInfo sets; with other values there the seeds
// would no longer fit the reader.
std::vector<Bytes> VersionInfoSeeds() {
    const std::string download =
        "<DOWNLOAD2><VERSION>1.20</VERSION><URL>http://updates.example/u120.zip</URL><UPDATE_AUDNLD>1</UPDATE_AUDNLD>"
        "<UPDATE_AUCOPY>0</UPDATE_AUCOPY><SHA256>00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff</SHA256>"
        "</DOWNLOAD2><SEQUENCE2><INFOFILE>http://updates.example/prev.xml</INFOFILE><MINVERSION>1.10</MINVERSION>"
        "</SEQUENCE2>";
    const std::string text = "<?xml version=\"1.0\"?>\r\n<VERINFO><KIND>software</KIND><ISSUED>20250101000000</ISSUED>"
                             "<SE><PRO><ENU>SEC_EN</ENU><LANG_COM>COMMON</LANG_COM>"
                             "</PRO></SE><COMMON>" + download + "</COMMON><SEC_EN>" + download +
                             "<INSTALLFILE><VERSION>2.0</VERSION><URL>http://updates.example/setup.exe</URL>"
                             "<ISBETA>0</ISBETA></INSTALLFILE></SEC_EN></VERINFO>";
    // Widens character by character, which is correct only while the text stays plain ASCII.
    std::wstring wide(text.begin(), text.end());
    return {AsBytes(text), Utf16Le(wide, true)};
}

void ReadVersionInfo(const ReadContext& c, ReadOutcome*) {
    CUpdateInfo info(kNoInstallation);
    // The version, edition and language are set before the parse. 1.05 is lower than both the
    // seeds' VERSION 1.20 and their MINVERSION 1.10.
    info.SetCurrentVersion("1.05");
    info.SetEdition("PRO");
    info.SetLanguage("ENU");
    CStringA chained;
    info.ParseVersionInfo(AnsiPath(c.file).c_str(), chained);
    for (int i = 0; i < info.GetItemCount(); ++i) {
        info.GetItemSize(i);
        info.GetItemUnpackedSize(i);
    }
}

// Lets the product write the lists, once in the short and once in the long form, and reads each
// file back as a seed. A save that fails gives no seed; if both fail, RunFileWorker reports "no
// seed file" for each case.
std::vector<Bytes> UpdateListSeeds() {
    const std::wstring folder = SeedFolder();
    std::vector<Bytes> seeds;
    for (BOOL shortForm : {TRUE, FALSE}) {
        CUpdateInfo info(kNoInstallation);
        for (const char* version : {"1.2", "1.3"}) {
            auto item = std::make_unique<CUpdateItem>();
            item->m_strVersion = version;
            item->m_strUrl = "http://updates.example/u.zip";
            item->m_strMinVersion = "1.0";
            item->m_nState = kItemUnpacked;
            item->m_nSize = 1234;
            item->m_nEntryCount = 1;
            item->m_strArchivePath = CStringA((folder + L"\\u.zip").c_str());
            item->m_strPatchLibraryPath = CStringA((folder + L"\\u.dll").c_str());
            info.AddItem(std::move(item));
        }
        const std::wstring list = folder + L"\\LocalUpdateInfo.xml";
        if (info.SaveLocalUpdateInfo(AnsiPath(list).c_str(), shortForm)) seeds.push_back(ReadFileBytes(list));
        // Deleted in each round so that the second form starts without the first one's file, and
        // because RemoveDirectoryW below removes only an empty folder.
        DeleteFileW(list.c_str());
    }
    RemoveDirectoryW(folder.c_str());
    return seeds;
}

void ReadUpdateList(const ReadContext& c, ReadOutcome*) {
    CUpdateInfo info(kNoInstallation);
    info.ReadLocalUpdateInfo(AnsiPath(c.file).c_str());
    for (int i = 0; i < info.GetItemCount(); ++i) info.GetItem(i);
}

// Repeats a run of 23 consecutive byte values, so 'a' gives a to w and then a again. The content
// depends only on the arguments, so a replayed case gets the same bytes.
Bytes SomeText(size_t length, char first) {
    Bytes text(length);
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<uint8_t>(first + i % 23);
    return text;
}

// The second archive mixes a top-level file, a file in a subfolder and the subfolder's own entry,
// which comes after the file inside it.
std::vector<Bytes> ZipSeeds() {
    return {MakeZip({{"patch.dll", SomeText(3000, 'a')}}),
            MakeZip({{"readme.txt", SomeText(200, 'k'), false}, {"sub/patch.dll", SomeText(5000, 'b')},
                     {"sub/", {}, false}})};
}

// Archives that lie: names that leave the folder, checksums and sizes that do not
// match, entries cut short.
Bytes HostileZip(CCaseRandom& random) {
    // The file name must stay equal to kEscapeName in FileFamily.cpp, whose list of places is
    // searched for it after the case. ReadZip unpacks into the "out" folder of the case, so
    // "../corpus_escape.txt" would land in the case folder itself, one of those places.
    static const char* const kEscapes[] = {"../corpus_escape.txt", "..\\corpus_escape.txt", "/corpus_escape.txt",
                                           "C:\\corpus_escape.txt", "C:corpus_escape.txt", "sub/../../corpus_escape.txt",
                                           "patch.dll:stream", "\\\\?\\C:\\corpus_escape.txt"};
    // The added 1 keeps the content from being empty, so that there is data for the false sizes
    // and checksums to disagree with.
    const Bytes content = SomeText(1 + random.Below(20000), 'c');
    ZipEntrySpec entry{"patch.dll", content, random.OneIn(2)};
    switch (random.Below(5)) {
    case 0: entry.name = kEscapes[random.Below(sizeof(kEscapes) / sizeof(kEscapes[0]))]; break;
    case 1: entry.claimedCrc = random.Word32() | 1; break;
    // The largest unsigned and the largest signed 32-bit values, where size arithmetic is most
    // likely to wrap or turn negative.
    case 2: entry.claimedSize = random.OneIn(2) ? 0xFFFFFFFFu : 0x7FFFFFFFu; break;
    // The second choice claims more data than the archive holds, but stays plausible: 5000 bytes
    // of content are claimed as 15000.
    case 3: entry.claimedCompressedSize = random.OneIn(2) ? 0xFFFFFFFFu : static_cast<uint32_t>(content.size() * 3); break;
    default: {
        Bytes zip = MakeZip({entry, {"second.dll", SomeText(4000, 'z')}});
        // The new length is below the full one, so at least one byte is missing, and it may be 0.
        // A zip's directory stands at its end, so even a short cut damages it while the first
        // entry's data may be complete.
        zip.resize(random.Below(zip.size()));  // a download cut short
        return zip;
    }
    }
    return MakeZip({entry});
}

bool SameNameNoCase(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// The archive is unpacked the way the updaters do; every file that appears must be a
// whole entry: its bytes match the entry's checksum and size.
void ReadZip(const ReadContext& c, ReadOutcome* o) {
    // A folder of its own keeps the unpacked files apart from the archive, so the check below sees
    // only what the unzipper wrote.
    const std::wstring out = c.folder + L"\\out";
    CreateDirectoryW(out.c_str(), nullptr);
    struct Entry {
        std::wstring name;
        uint32_t crc;
        uint32_t size;
    };
    std::vector<Entry> entries;
    {
        // The block ends the unzipper's life before the output is read, so no file is judged while
        // it may still be open.
        CUnzipper unzipper;
        if (unzipper.Open(AnsiPath(c.file).c_str())) {
            unzipper.GetEntryCount();
            // Bounds the walk, so a damaged directory that never reports its end cannot keep this
            // loop going.
            int guard = 0;
            for (BOOL more = unzipper.GotoFirstEntry(); more && guard < 10000; more = unzipper.GotoNextEntry(), ++guard) {
                UnzipEntryInfo info = {};
                // An entry whose information cannot be read is neither recorded nor unpacked;
                // continue still moves on to the next one.
                if (!unzipper.ReadEntryInfo(info)) continue;
                // Forces a terminator, since the name comes from the archive and may fill the
                // whole array.
                info.name[MAX_PATH - 1] = 0;
                const CString name(info.name);
                // Notes the checksum and size the archive claims, before unpacking and whether or
                // not that succeeds. The result of UnzipCurrent is not looked at: a refused entry
                // is fine as long as it leaves no partial file.
                entries.push_back({std::wstring(name.GetString()), static_cast<uint32_t>(info.info.crc),
                                   static_cast<uint32_t>(info.info.uncompressed_size)});
                unzipper.UnzipCurrent(AnsiPath(out).c_str());
            }
            unzipper.Close();
        }
    }
    std::vector<std::wstring> written;
    ListFilesBelow(out, L"", &written);
    for (const std::wstring& file : written) {
        const Bytes bytes = ReadFileBytes(out + L"\\" + file);
        // One matching entry is enough. With two entries of the same name, the file may hold the
        // content of either, but not a mixture. Names are compared without case, as Windows file
        // names are.
        bool whole = false;
        for (const Entry& e : entries)
            whole = whole || (SameNameNoCase(e.name, file) && e.size == bytes.size() && e.crc == Crc32Of(bytes));
        if (!whole) {
            o->changedOrLost = "left a file that is not a whole entry: " + Printable(file);
            // One finding is enough: with changedOrLost set, RunFileCase skips its own search for
            // files left behind.
            break;
        }
        // The prefix is needed because RunFileCase lists files from the case folder, not from
        // "out".
        o->mayLeave.push_back(L"out\\" + file);
    }
}

// Three entries with keys 1 to 3, types 0 to 2 and gaps of 4000, 8000 and 12000. Each list gets
// six records whose first number rises from 20 to 35 in steps of 3, and only the last record
// carries the 1.
std::vector<Bytes> IrSeeds() {
    IrCodeStore store;
    for (int key = 1; key <= 3; ++key) {
        IrCodeEntry entry;
        entry.key = key;
        entry.type = static_cast<uint32_t>(key - 1);
        entry.gap = 4000u * static_cast<uint32_t>(key);
        for (int list = 0; list < kIrLists; ++list)
            for (uint32_t r = 0; r < 6; ++r) entry.lists[list].push_back({20 + r * 3, 2, r == 5 ? 1u : 0u, r % 2, 0, 0});
        store.Entries().push_back(entry);
    }
    const std::vector<BYTE> bytes = store.Serialize();
    return {Bytes(bytes.begin(), bytes.end())};
}

void ReadIrCodes(const ReadContext& c, ReadOutcome*) {
    IrCodeStore store;
    store.LoadFromFile(c.file.c_str());
    int slots[66] = {};
    store.GetRegistrations(slots);
    // Goes past the seeds' keys 1 to 3 on both sides, so absent keys are looked up as well.
    for (int key = 0; key < 70; ++key) store.Find(key);
}

std::vector<Bytes> ButtonNameSeeds() {
    Bytes file(CKelvoRC::kHeaderSize, 0);
    const wchar_t* names[] = {L"Play", L"Up", L"Down", L"Left", L"Right", L"Power"};
    for (size_t n = 0; n < sizeof(names) / sizeof(names[0]); ++n) {
        Bytes record(CKelvoRC::kRecordSize, 0);
        const Bytes name = Utf16Le(names[n], false);
        // Copies the name without a terminator; the zeroed record supplies it.
        std::memcpy(record.data() + CKelvoRC::kNameOffset, name.data(), name.size());
        // ReadButtonNames builds its patterns with the same n * 7 + i, so the two must change
        // together. Record 2 (Down) starts 14, 15, 16.
        for (int i = 0; i < kRcRecordSize; ++i) record[CKelvoRC::kPatternOffset + i] = static_cast<uint8_t>(n * 7 + i);
        file.insert(file.end(), record.begin(), record.end());
    }
    return {file};
}

void ReadButtonNames(const ReadContext& c, ReadOutcome*) {
    // The class gets the folder, not the file, so the file name in this reader's table row has to
    // be the one it looks for there.
    CKelvoRC names{CString(c.folder.c_str())};
    BYTE pattern[kRcRecordSize] = {};
    WCHAR name[CKelvoRC::kNameChars] = {};
    // Patterns 0 to 5 belong to the seeds' six names; 6 and 7 have no record in an undamaged file.
    for (int n = 0; n < 8; ++n) {
        for (int i = 0; i < kRcRecordSize; ++i) pattern[i] = static_cast<BYTE>(n * 7 + i);
        names.GetName(pattern, name);
    }
}

Bytes LauncherRecordBytes(const wchar_t* name, const wchar_t* path) {
    LauncherRecord record = {};
    wcsncpy(record.name, name, 259);
    wcsncpy(record.path, path, 259);
    // Copies the struct's memory as it is, so the seeds follow LauncherRecord when its layout
    // changes.
    const auto* raw = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(raw, raw + sizeof(record));
}

std::vector<Bytes> LauncherSeeds() {
    // The UTF-16 byte-order mark stands once, before the first record.
    Bytes list = {0xFF, 0xFE};
    for (const Bytes& r : {LauncherRecordBytes(L"Notepad", L"C:\\windows\\notepad.exe"),
                           LauncherRecordBytes(L"Quorra", L"C:\\Quorra\\Quorra.exe"),
                           LauncherRecordBytes(L"Timer", L"C:\\Kelvo\\Kelvo Timer.exe")})
        list.insert(list.end(), r.begin(), r.end());
    return {list};
}

void ReadLauncher(const ReadContext& c, ReadOutcome*) {
    std::vector<std::unique_ptr<LauncherRecord>> records;
    ReadLauncherFile(c.file.c_str(), L"C:\\Quorra", &records);
}

std::vector<Bytes> QuickLaunchSeeds() {
    // The last seed is a byte-order mark alone, a file that names no target.
    return {Utf16Le(L"C:\\windows\\notepad.exe", true), Utf16Le(L"D:\\Media\\Quorra.exe", true), Bytes{0xFF, 0xFE}};
}

void ReadQuickLaunch(const ReadContext& c, ReadOutcome*) {
    CString target;
    ReadQuickLaunchFile(c.file.c_str(), L"C:\\Quorra", L"C:\\Lumbra", &target);
}

std::vector<Bytes> ThemeSeeds() {
    std::string sets;
    for (const char* title : {"Dusk", "Tapdeck"}) {
        sets += std::string("<set><title>") + title + "</title><color>";
        // Each set gets 26 colours, from 100000 up to 100000 + 25 * 3001 = 175025, so every value
        // differs and fits in 24 bits.
        for (int i = 0; i < 26; ++i) sets += "<bgr>" + std::to_string(100000 + i * 3001) + "</bgr>";
        sets += "</color></set>";
    }
    return {AsBytes("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>" + sets + "</root>")};
}

void ReadTheme(const ReadContext& c, ReadOutcome*) {
    std::vector<CThemeColorSet> sets;
    ReadThemeFile(c.file.c_str(), &sets);
}

std::vector<Bytes> BannerSeeds() {
    // The first banner lists two languages with a space after the comma; the second has an image
    // without an address and an empty link.
    return {AsBytes("<BannerInfo><banner><lang>en, fr</lang><img>http://banners.example/a.png</img>"
                    "<link>http://www.example.com/</link></banner><banner><lang>ko</lang><img>b.png</img><link/>"
                    "</banner></BannerInfo>")};
}

void ReadBannerList(const ReadContext& c, ReadOutcome*) {
    const Bytes bytes = ReadFileBytes(c.file);
    // Building the text from c_str() ends it at the first zero byte, so whatever follows a zero in
    // a mutated file does not reach the parser.
    const CStringA text(std::string(bytes.begin(), bytes.end()).c_str());
    for (const char* language : {"en", "ko", "fr"}) {
        for (const wizet::BannerEntry& banner : wizet::ParseBannerList(text, language)) {
            wizet::UrlFileName(banner.imageUrl);
            wizet::IsSafeCacheFileName(wizet::UrlFileName(banner.imageUrl));
        }
    }
}

std::vector<Bytes> FirmwareSeeds() { return {SomeText(4096, 'f'), SomeText(34816, 'g'), SomeText(61, 'h')}; }

void ReadFirmwareImage(const ReadContext& c, ReadOutcome*) {
    CFwImage image;
    // The answer does not decide anything here: Load gets the file even when this check refuses
    // it.
    CFwImage::IsFlashableFile(c.file.c_str());
    image.Load(c.file.c_str());
}

std::vector<Bytes> PictureSeeds() {
    // A JPEG start with an Exif orientation (little-endian TIFF) and a frame header.
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                        1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0x01, 0xE0,
                        0x02, 0x80, 3, 0, 0, 0, 0xFF, 0xD9};
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                       0, 0, 1, 0, 0, 0, 0, 200, 8, 6, 0, 0, 0, 0x12, 0x34, 0x56, 0x78};
    // A GIF of two frames, a TIFF page of four entries, an icon holding a bitmap header.
    const Bytes gif = {'G', 'I', 'F', '8', '7', 'a', 16, 0, 16, 0, 0, 0, 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0,
                       0x2C, 0, 0, 0, 0, 16, 0, 16, 0, 0, 2, 2, 0x44, 0x01, 0,
                       0x2C, 4, 0, 4, 0, 8, 0, 8, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 4, 0, 0, 1, 3, 0, 1, 0, 0, 0, 64, 0, 0, 0,
                        1, 1, 4, 0, 1, 0, 0, 0, 48, 0, 0, 0, 0x42, 1, 3, 0, 1, 0, 0, 0, 16, 0, 0, 0,
                        0x43, 1, 3, 0, 1, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    const Bytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 22, 0, 0, 0,
                        40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0};
    // All five are written as photo.jpg, so for four of them the extension disagrees with the
    // content.
    return {jpeg, png, gif, tiff, icon};
}

void ReadPictureHeader(const ReadContext& c, ReadOutcome*) {
    std::vector<uint8_t> bytes;
    ReadPictureFile(c.file.c_str(), bytes);
    // An unreadable file leaves the vector empty, so the parser must accept a size of 0. The facts
    // go on to the functions below even when IsDecodable refuses them, so these meet whatever
    // orientation and dimensions a damaged header claims.
    const PictureFacts facts = ReadPictureFacts(bytes.data(), bytes.size());
    IsDecodable(facts);
    RotateFlipForOrientation(facts.orientation);
    ThumbnailSize(static_cast<int>(facts.width), static_cast<int>(facts.height));
}

const MutationHints kUtf16Xml = {"<a>", "</a>", true};
const MutationHints kXml = {"<a>", "</a>", false};
const MutationHints kBinary = {};

}  // namespace

const std::vector<FileReaderRow>& FileReaderRows() {
    // Built on the first call and kept until the process ends, so the row pointers handed out by
    // FindFileReaderRow stay valid. The lambdas capture nothing, which lets them convert to the
    // plain function pointer of the seeds field. Only the profile row sets rewritesItsFile, which
    // turns off RunFileCase's check for an unchanged file; ReadProfile makes its own comparisons
    // instead.
    static const std::vector<FileReaderRow> rows = {
        {"XML profile", L"Tapdeck.xml", ProfileSeeds, kUtf16Xml, ReadProfile, true, nullptr},
        {"TD_ language file", L"TD_ENG.dat", [] { return LanguageSeeds(L"Lang\\TD_ENG.dat"); }, kBinary,
         ReadShellLanguage, false, nullptr},
        {"PalmoUI_ language file", L"PalmoUI_ENG.dat", [] { return LanguageSeeds(L"Lang\\PalmoUI_ENG.dat"); }, kBinary,
         ReadManagerLanguage, false, nullptr},
        {"JW_ language file", L"JW_ENG.dat", [] { return LanguageSeeds(nullptr); }, kBinary, ReadUtilityLanguage, false,
         nullptr},
        {"AUM_ language file", L"AUM_ENG.dat", UpdaterLanguageSeeds, kBinary, ReadUpdaterLanguage, false, nullptr},
        {"version information", L"verinfo.xml", VersionInfoSeeds, kXml, ReadVersionInfo, false, nullptr},
        {"update list", L"LocalUpdateInfo.xml", UpdateListSeeds, kXml, ReadUpdateList, false, nullptr},
        {"zip archive", L"update.zip", ZipSeeds, kBinary, ReadZip, false, HostileZip},
        {"IR code file", L"cir2.dat", IrSeeds, kBinary, ReadIrCodes, false, nullptr},
        {"button-name file", L"Kelvo_RC.dat", ButtonNameSeeds, kBinary, ReadButtonNames, false, nullptr},
        {"launcher list", L"default.lau", LauncherSeeds, kBinary, ReadLauncher, false, nullptr},
        {"quick-launch file", L"ql.dat", QuickLaunchSeeds, kBinary, ReadQuickLaunch, false, nullptr},
        {"theme file", L"Theme.xml", ThemeSeeds, kXml, ReadTheme, false, nullptr},
        {"banner list", L"bannerinfo.xml", BannerSeeds, kXml, ReadBannerList, false, nullptr},
        {"firmware image", L"firmware.bin", FirmwareSeeds, kBinary, ReadFirmwareImage, false, nullptr},
        {"picture header", L"photo.jpg", PictureSeeds, kBinary, ReadPictureHeader, false, nullptr},
    };
    return rows;
}

// The match is exact, including case. RunFileWorker ends with code 2 when this returns null.
const FileReaderRow* FindFileReaderRow(const std::string& name) {
    for (const FileReaderRow& row : FileReaderRows())
        if (name == row.name) return &row;
    return nullptr;
}
