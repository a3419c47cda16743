// The store of learned codes without a device: registrations, the device image, the
// custom IR file and the transfer of the image in acknowledged chunks.
#include <gtest/gtest.h>

#include "IrDeviceImage.h"
#include "IrTestRecords.h"
#include "IrTransfer.h"
#include "TempFolder.h"

namespace {

using namespace irtest;

// Takes learned codes along the ways they leave the program: packed into the receiver's image,
// which CIrTransfer sends in chunks, and serialized into a file that Parse reads back. Rec and
// Entry build small entries, and the tests compare whole byte strings, so a change of layout shows
// up at once. The transfer runs on Tick calls: an Acknowledge lets the next Tick send one command,
// and too many ticks without one end the transfer. Damaged files must yield a status and no
// half-read entry.
IrPulseRecord Rec(uint32_t duration, uint32_t bytes, uint32_t end = 0) {
    return IrPulseRecord{duration, bytes, end, 1, 0, 0};
}

IrCodeEntry Entry(int key, uint32_t type, std::initializer_list<IrRecordList> lists, uint32_t gap = 20000) {
    IrCodeEntry entry;
    entry.key = key;
    entry.type = type;
    entry.gap = gap;
    int i = 0;
    // Lists fill in the order main, repeat, alternative, end, and those not given stay empty. Pass
    // at most kIrLists of them, since i indexes the array directly.
    for (const IrRecordList& list : lists) entry.lists[i++] = list;
    return entry;
}

// Image bytes from offset 4 up to the first 0xFF of the unused tail (`length` bytes).
Bytes Packed(const std::vector<IrCodeEntry>& entries, size_t length, int* count) {
    // With length 0 the whole image behind the header must still be 0xFF, so an entry that is left
    // out may not leave even its own header behind.
    const Bytes image = PackImageBytes(entries, IrTolerance(), count);
    EXPECT_EQ(Bytes({5, 25, 0, 0}), Bytes(image.begin(), image.begin() + 4));
    for (size_t i = 4 + length; i < image.size(); ++i) {
        if (image[i] != 0xFF) {
            ADD_FAILURE() << "byte " << i << " written";
            break;
        }
    }
    return Bytes(image.begin() + 4, image.begin() + 4 + static_cast<std::ptrdiff_t>(length));
}

TEST(IrDeviceImage, PacksThePowerKeysRunLengths) {
    // 520 goes out as 255, 255, 10 and the next record as 10: four bytes, the 4 in the expected
    // image. The last record ends the frame, so its 4 bytes are neither counted nor sent.
    const IrRecordList main = {Rec(520, 3), Rec(10, 1), Rec(1000, 4, 1)};
    IrRecordList threeHundred;
    for (int i = 0; i < 300; ++i) threeHundred.push_back(Rec(40, 1));
    const struct {
        const char* name;
        std::vector<IrCodeEntry> entries;
        int count;
        // 0xFE, a byte that depends on the type, a two-byte length for each of the four lists,
        // then their run lengths in the same order. An entry that cannot be packed gives count 0
        // and no bytes: 255 * 3100 needs 3100 full bytes and a closing 0, 3101 in all, more than
        // the image's three pages of 1024.
        Bytes bytes;
    } cases[] = {
        {"a long record as 255s and the rest; frame ends are not sent",
         {Entry(57, kIrMainRepeats, {main})}, 1,
         {0xFE, 0x03, 4, 0, 0, 0, 0, 0, 0, 0, 255, 255, 10, 10}},
        {"repeat frame form, alternative and end lists",
         {Entry(57, kIrRepeatFrame, {{Rec(30, 1)}, {Rec(31, 1)}, {Rec(32, 1)}, {Rec(33, 1)}})}, 1,
         {0xFE, 0x0D, 1, 0, 1, 0, 1, 0, 1, 0, 30, 31, 32, 33}},
        {"a list of 300 run-length bytes", {Entry(57, kIrSingleFrame, {threeHundred})}, 1,
         [] {
             // The length 300 is written as 255 and 45, two bytes to be added, not as a low and a
             // high byte.
             Bytes b = {0xFE, 0x00, 255, 45, 0, 0, 0, 0, 0, 0};
             b.insert(b.end(), 300, 40);
             return b;
         }()},
        {"only the power key is kept by the receiver",
         {Entry(82, kIrMainRepeats, {main}), Entry(57, kIrSingleFrame, {{Rec(30, 1)}})}, 1,
         {0xFE, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 30}},
        {"a power key without a main frame", {Entry(57, kIrSingleFrame, {{}, {Rec(30, 1)}})}, 0, {}},
        {"an entry larger than the image", {Entry(57, kIrSingleFrame, {{Rec(255 * 3100, 3101)}})}, 0, {}},
        {"a record count that no file should hold", {Entry(57, kIrSingleFrame, {{Rec(7, 0xFFFFFFFF)}})}, 0, {}},
        {"a record of no bytes sends nothing", {Entry(57, kIrSingleFrame, {{Rec(9, 0), Rec(30, 1)}})}, 1,
         {0xFE, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 30}},
    };
    for (const auto& c : cases) {
        int count = -1;
        EXPECT_EQ(c.bytes, Packed(c.entries, c.bytes.size(), &count)) << c.name;
        EXPECT_EQ(c.count, count) << c.name;
    }
}

TEST(IrDeviceImage, PagesTakeTheNext1024BytesEach) {
    IrRecordList runs;
    // Values 1 to 200 never look like the 0xFF of unused space, and 200 does not divide 1024, so
    // pages taken from the wrong offset would differ. With 14 bytes of headers, 3000 runs reach
    // into the third page.
    for (int i = 0; i < 3000; ++i) runs.push_back(Rec(static_cast<uint32_t>(i % 200 + 1), 1));
    const std::vector<IrCodeEntry> entries = {Entry(57, kIrSingleFrame, {runs})};
    int count = 0;
    const Bytes bytes = PackImageBytes(entries, IrTolerance(), &count);
    IrDeviceImage image;
    EXPECT_EQ(1, PackDeviceImage(entries, IrTolerance(), image));
    for (int page = 0; page < IrDeviceImage::kPages; ++page) {
        const BYTE* p = image.pages[page];
        EXPECT_EQ(Bytes(bytes.begin() + page * 1024, bytes.begin() + (page + 1) * 1024), Bytes(p, p + 1024));
        // The 13 filler bytes round a page up from 1024 to 1037, which is 17 chunks of 61.
        EXPECT_EQ(Bytes(13, 0xFF), Bytes(p + 1024, p + IrDeviceImage::kPageSize));
    }
    EXPECT_EQ(image.pages[1] + 2 * 61, image.Chunk(1, 2));
}

TEST(IrCodeStore, RegistrationsFreeEverySlotButTheStoredKeys) {
    IrCodeStore store;
    for (int key : {57, 82, 200}) store.FindOrCreate(key);
    int slots[66];
    store.GetRegistrations(slots);
    // A stored key clears its slot to 0. Three keys are stored but two slots are cleared, 37 and
    // 0, so not every key has a slot of its own.
    for (int slot = 0; slot < 66; ++slot) EXPECT_EQ(slot == 37 || slot == 0 ? 0 : 1, slots[slot]) << slot;

    store.Remove(82);
    store.FindOrCreate(57);  // one entry per key
    EXPECT_EQ(2u, store.Entries().size());
    store.RemoveAll();
    store.GetRegistrations(slots);
    for (int slot : slots) EXPECT_EQ(1, slot);
}

TEST(IrCodeStore, FullStoreTakesNoFurtherKey) {
    IrCodeStore store;
    for (int key = 0; key < static_cast<int>(IrCodeStore::kMaxEntries); ++key) ASSERT_TRUE(store.FindOrCreate(key));
    EXPECT_EQ(nullptr, store.FindOrCreate(1000));
    EXPECT_NE(nullptr, store.FindOrCreate(3));
}

void Put(Bytes& out, uint32_t word) {
    // Low byte first: 520 is 0x208 and becomes 08 02 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(word >> (8 * i)));
}

// One entry in the file's layout: type 1, key 57, gap 20000, a list of one record
// and three empty lists.
Bytes OneEntryFile() {
    Bytes file;
    // 14 words, 56 bytes: the entry count, type, key and gap, the main list's count at byte 16,
    // its record of six words in bytes 20 to 43, then three counts of 0. The damaged files below
    // are cut and patched at these offsets.
    for (uint32_t word : {1u, 1u, 57u, 20000u, 1u, 520u, 3u, 1u, 1u, 0u, 0u, 0u, 0u, 0u}) Put(file, word);
    return file;
}

TEST(IrCodeFile, LayoutAndRoundTripAreByteForByte) {
    IrCodeStore store;
    IrCodeEntry* entry = store.FindOrCreate(57);
    entry->type = kIrMainRepeats;
    entry->gap = 20000;
    entry->lists[kIrMainList] = {IrPulseRecord{520, 3, 1, 1, 1, 1}};  // the last two words are never stored
    EXPECT_EQ(OneEntryFile(), store.Serialize());

    // Two entries with all four lists: parsed and written again, the same bytes.
    IrCodeStore two;
    // The second entry's type 7, key -3 and largest possible gap must come back unchanged: parsing
    // takes these fields as they are.
    two.Entries() = {Entry(57, kIrRepeatFrame, {StoredFrame(kMainFrame), StoredFrame(kRepeatFrame),
                                                StoredFrame(kForeignFrame), StoredFrame(kEndFrame)}),
                     Entry(-3, 7, {{}, {}, {}, StoredFrame(kEndFrame)}, 0xFFFFFFFF)};
    const Bytes file = two.Serialize();
    IrCodeStore parsed;
    ASSERT_EQ(IrFileStatus::loaded, parsed.Parse(file.data(), file.size()));
    ASSERT_EQ(2u, parsed.Entries().size());
    EXPECT_EQ(-3, parsed.Entries()[1].key);
    EXPECT_EQ(StoredFrame(kForeignFrame), parsed.Entries()[0].lists[kIrAlternativeList]);
    EXPECT_EQ(file, parsed.Serialize());
}

TEST(IrCodeFile, DamagedFilesAreRefused) {
    const Bytes good = OneEntryFile();
    auto cut = [&](size_t length) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)); };
    auto withWord = [&](size_t at, uint32_t word) {
        Bytes file = good;
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<BYTE>(word >> (8 * i));
        return file;
    };
    Bytes twoClaimed = withWord(0, 2);
    Bytes secondHeaderCut = twoClaimed;
    secondHeaderCut.resize(secondHeaderCut.size() + 8);
    const struct {
        const char* name;
        Bytes file;
        // A file that stops before an entry or in its header is truncated and keeps the entries
        // before that point. Damage past the header, or a count over the limit, is corrupt and
        // leaves the store empty. Two records claimed at byte 16 need 48 bytes from byte 20 on,
        // and 36 are left.
        IrFileStatus status;
        size_t entries;
    } cases[] = {
        {"whole", good, IrFileStatus::loaded, 1},
        {"no entry count", cut(2), IrFileStatus::truncated, 0},
        {"cut in the header of the second entry: the first is kept", secondHeaderCut, IrFileStatus::truncated, 1},
        {"a second entry claimed but missing", twoClaimed, IrFileStatus::truncated, 1},
        {"cut inside a record", cut(good.size() - 20), IrFileStatus::corrupt, 0},
        {"cut before a list's count", cut(good.size() - 4), IrFileStatus::corrupt, 0},
        {"more entries than a store holds", withWord(0, 257), IrFileStatus::corrupt, 0},
        {"a list longer than a store holds", withWord(16, 1025), IrFileStatus::corrupt, 0},
        {"a record count beyond any memory", withWord(16, 0xFFFFFFFF), IrFileStatus::corrupt, 0},
        {"a record count beyond the file", withWord(16, 2), IrFileStatus::corrupt, 0},
    };
    for (const auto& c : cases) {
        IrCodeStore store;
        store.FindOrCreate(99);  // loading replaces what was there
        EXPECT_EQ(c.status, store.Parse(c.file.data(), c.file.size())) << c.name;
        EXPECT_EQ(c.entries, store.Entries().size()) << c.name;
    }
}

TEST(IrCodeFile, SavedIntoItsFolderAndLoadedBack) {
    CTempFolder temp;
    const CString path = temp / L"Kelvo\\Setup\\cir2.dat";
    IrCodeStore store;
    store.Entries() = {Entry(57, kIrMainRepeats, {StoredFrame(kMainFrame)})};
    ASSERT_TRUE(store.SaveToFile(path));
    EXPECT_EQ(store.Serialize(), CTempFolder::ReadBytes(path));
    // Nothing but the target may be in the folder, so a helper file used while saving must be
    // gone.
    EXPECT_EQ((std::vector<CString>{L"cir2.dat"}), [&] {
        std::vector<CString> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(temp / L"Kelvo\\Setup\\*", &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (data.cFileName[0] != L'.') names.push_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }());

    IrCodeStore loaded;
    EXPECT_EQ(IrFileStatus::loaded, loaded.LoadFromFile(path));
    EXPECT_EQ(store.Serialize(), loaded.Serialize());

    // A damaged file is refused and left as it is.
    const Bytes damaged = {2, 0, 0, 0, 1, 0, 0};
    // The count says 2, but after it come 3 bytes, too few for an entry's header.
    CTempFolder::WriteBytes(path, damaged.data(), damaged.size());
    EXPECT_EQ(IrFileStatus::truncated, loaded.LoadFromFile(path));
    EXPECT_TRUE(loaded.Entries().empty());
    EXPECT_EQ(damaged, CTempFolder::ReadBytes(path));

    EXPECT_EQ(IrFileStatus::missing, loaded.LoadFromFile(temp / L"none.dat"));
    EXPECT_FALSE(IrCodeStore().SaveToFile(L""));
}

TEST(IrTransfer, ChunksFollowTheAcknowledgements) {
    IrRecordList runs;
    for (int i = 0; i < 3000; ++i) runs.push_back(Rec(static_cast<uint32_t>(i % 250 + 1), 1));
    IrDeviceImage image;
    ASSERT_EQ(1, PackDeviceImage({Entry(57, kIrSingleFrame, {runs})}, IrTolerance(), image));

    CIrTransfer transfer;
    BYTE command[64];
    transfer.Start(image, command);
    EXPECT_EQ(Bytes({0x41, 0x10}), Bytes(command, command + 2));
    EXPECT_EQ(Bytes(62, 0), Bytes(command + 2, command + 64));
    // Nothing goes out until the receiver acknowledges.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CIrTransfer::kIdle, transfer.Tick(command));

    for (int page = 0; page < 3; ++page) {
        for (int chunk = 0; chunk < 17; ++chunk) {
            // The first acknowledgement answers the start command and each later one the chunk
            // before it, so 51 of them send the 51 chunks and one more, after the loops, brings
            // the end command.
            transfer.Acknowledge();
            ASSERT_EQ(CIrTransfer::kSend, transfer.Tick(command)) << page << "/" << chunk;
            EXPECT_EQ(0x41, command[0]);
            EXPECT_EQ(0x20 + page, command[1]);
            EXPECT_EQ(Bytes(image.Chunk(page, chunk), image.Chunk(page, chunk) + 61), Bytes(command + 2, command + 63));
            // One chunk per acknowledgement.
            EXPECT_EQ(CIrTransfer::kIdle, transfer.Tick(command));
        }
    }
    transfer.Acknowledge();
    ASSERT_EQ(CIrTransfer::kSend, transfer.Tick(command));
    EXPECT_EQ(Bytes({0x41, 0x40}), Bytes(command, command + 2));
    // The end command needs no acknowledgement: two idle ticks pass and the third reports the end.
    EXPECT_EQ(CIrTransfer::kIdle, transfer.Tick(command));
    EXPECT_EQ(CIrTransfer::kIdle, transfer.Tick(command));
    EXPECT_EQ(CIrTransfer::kFinished, transfer.Tick(command));
    EXPECT_FALSE(transfer.IsRunning());
}

TEST(IrTransfer, ASilentReceiverIsGivenUp) {
    IrDeviceImage image;
    PackDeviceImage({Entry(57, kIrSingleFrame, {{Rec(30, 1)}})}, IrTolerance(), image);
    const struct {
        const char* name;
        int acknowledgedChunks;
    } cases[] = {{"no answer to the start", 0}, {"answers stop after two chunks", 2}};
    for (const auto& c : cases) {
        CIrTransfer transfer;
        BYTE command[64];
        transfer.Start(image, command);
        for (int i = 0; i < c.acknowledgedChunks; ++i) {
            // A late acknowledgement still counts.
            for (int wait = 0; wait < CIrTransfer::kAckTimeoutTicks - 1; ++wait) transfer.Tick(command);
            // One tick before the limit. If sending did not restart the count, the second round
            // would give up on its first tick.
            transfer.Acknowledge();
            ASSERT_EQ(CIrTransfer::kSend, transfer.Tick(command)) << c.name;
        }
        // Silent ticks up to one short of the limit stay idle; the tick that reaches it reports
        // kGaveUp once, and the next one is idle again.
        for (int i = 1; i < CIrTransfer::kAckTimeoutTicks; ++i)
            ASSERT_EQ(CIrTransfer::kIdle, transfer.Tick(command)) << c.name << ", tick " << i;
        EXPECT_EQ(CIrTransfer::kGaveUp, transfer.Tick(command)) << c.name;
        EXPECT_FALSE(transfer.IsRunning()) << c.name;
        EXPECT_EQ(CIrTransfer::kIdle, transfer.Tick(command)) << c.name;
    }
}

}  // namespace
