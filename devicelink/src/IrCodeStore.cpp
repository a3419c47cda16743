/*
 * Keeps learned codes in memory by key and converts them to and from their stored form. Saving
 * builds the complete byte image before the file is touched; loading reads the whole file within a
 * size limit and then parses it from memory. Counts taken from the file are checked before they
 * size anything. The store has no lock, and pointers to its entries last only until the entries
 * are added to, removed or reloaded.
 */
#include "IrCodeStore.h"

#include <algorithm>
#include <cstring>

#include "IrKeyTables.h"
#include "profile/AtomicFileWriter.h"
#include "profile/WholeFile.h"
#include "sysutil/Folders.h"

namespace {

const size_t kWord = 4;
const size_t kEntryHeader = 3 * kWord;

// Shifting makes the byte order independent of the machine: 0x1234 is stored as 34 12 00 00.
void PutWord(std::vector<BYTE>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Reads the file front to back; every read says whether the bytes were there.
class ByteReader {
public:
    // The bytes are not copied, so they must outlive the reader.
    ByteReader(const BYTE* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    size_t Left() const { return m_size - m_at; }
    bool Word(uint32_t& value) {
        // A failed read leaves both the position and value unchanged.
        if (Left() < kWord) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_bytes[m_at + i]) << (8 * i);
        m_at += kWord;
        return true;
    }
    bool Record(IrPulseRecord& record) {
        // The order of these fields is the file format and must match what Serialize writes.
        uint32_t* fields[] = {&record.duration, &record.byteCount, &record.frameEnd,
                              &record.level,    &record.repeatGap, &record.continues};
        for (uint32_t* field : fields)
            if (!Word(*field)) return false;
        return true;
    }

private:
    const BYTE* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// A list as stored: a count, then the records with their last two words zero.
bool ReadList(ByteReader& reader, IrRecordList& list) {
    uint32_t count = 0;
    // The limit is checked before the resize, so a damaged count cannot ask for a huge allocation.
    if (!reader.Word(count) || count > IrCodeStore::kMaxRecordsPerList) return false;
    // Dividing avoids an overflow that multiplying the count could cause. With 24-byte records, 71
    // bytes left hold two, so a count of 3 is refused.
    if (reader.Left() / sizeof(IrPulseRecord) < count) return false;
    list.resize(count);
    for (IrPulseRecord& record : list)
        if (!reader.Record(record)) return false;
    return true;
}

}  // namespace

// The first match wins; Parse does not reject repeated keys, while Remove drops every entry with
// the key.
IrCodeEntry* IrCodeStore::Find(int key) {
    for (IrCodeEntry& entry : m_entries)
        if (entry.key == key) return &entry;
    return nullptr;
}

IrCodeEntry* IrCodeStore::FindOrCreate(int key) {
    if (IrCodeEntry* entry = Find(key)) return entry;
    if (m_entries.size() >= kMaxEntries) return nullptr;
    // Growing the vector may move the entries, so pointers obtained earlier must not be used after
    // this.
    m_entries.emplace_back();
    m_entries.back().key = key;
    return &m_entries.back();
}

void IrCodeStore::Remove(int key) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [key](const IrCodeEntry& entry) { return entry.key == key; }),
                    m_entries.end());
}

void IrCodeStore::GetRegistrations(int* slots) const {
    if (!slots) return;
    std::fill(slots, slots + kIrRegistrationSlots, 1);
    for (const IrCodeEntry& entry : m_entries) {
        const int slot = IrRegistrationSlot(entry.key);
        // Keys without a registration slot give a negative number and are passed over.
        if (slot >= 0) slots[slot] = 0;
    }
}

std::vector<BYTE> IrCodeStore::Serialize() const {
    std::vector<BYTE> out;
    PutWord(out, static_cast<uint32_t>(m_entries.size()));
    for (const IrCodeEntry& entry : m_entries) {
        PutWord(out, entry.type);
        PutWord(out, static_cast<uint32_t>(entry.key));
        PutWord(out, entry.gap);
        for (const IrRecordList& list : entry.lists) {
            PutWord(out, static_cast<uint32_t>(list.size()));
            for (const IrPulseRecord& r : list) {
                for (uint32_t word : {r.duration, r.byteCount, r.frameEnd, r.level}) PutWord(out, word);
                // The places of repeatGap and continues are written as zero, so their values do
                // not survive a save and reload.
                PutWord(out, 0);
                PutWord(out, 0);
            }
        }
    }
    return out;
}

IrFileStatus IrCodeStore::Parse(const BYTE* bytes, size_t size) {
    m_entries.clear();
    ByteReader reader(bytes, size);
    uint32_t count = 0;
    if (!reader.Word(count)) return IrFileStatus::truncated;
    if (count > kMaxEntries) return IrFileStatus::corrupt;
    for (uint32_t n = 0; n < count; ++n) {
        // This check covers the three words read below, which is why their results are not tested.
        // A file claiming five entries that ends 8 bytes into the third returns truncated with two
        // kept.
        if (reader.Left() < kEntryHeader) return IrFileStatus::truncated;
        IrCodeEntry entry;
        uint32_t key = 0;
        reader.Word(entry.type);
        reader.Word(key);
        reader.Word(entry.gap);
        entry.key = static_cast<int32_t>(key);
        for (IrRecordList& list : entry.lists) {
            if (!ReadList(reader, list)) {
                m_entries.clear();
                return IrFileStatus::corrupt;
            }
        }
        m_entries.push_back(std::move(entry));
    }
    return IrFileStatus::loaded;
}

size_t IrCodeStore::MaxFileSize() {
    // With 24-byte records a full list takes 4 + 1024 * 24 = 24580 bytes, an entry 12 + 4 * 24580
    // = 98332, and the file 4 + 256 * 98332 = 25172996.
    const size_t list = kWord + kMaxRecordsPerList * sizeof(IrPulseRecord);
    return kWord + kMaxEntries * (kEntryHeader + kIrLists * list);
}

bool IrCodeStore::SaveToFile(const wchar_t* path) const {
    if (!path || !*path) return false;
    CreateDirectories(FolderOfPath(path));
    const std::vector<BYTE> bytes = Serialize();
    return ReplaceFileContent(path, bytes.data(), static_cast<UINT>(bytes.size())) != FALSE;
}

IrFileStatus IrCodeStore::LoadFromFile(const wchar_t* path) {
    // Clearing first means a load that fails before parsing leaves an empty store, not the
    // previous codes.
    m_entries.clear();
    if (!path || !*path) return IrFileStatus::missing;
    std::vector<BYTE> bytes;
    switch (ReadWholeFile(path, MaxFileSize(), bytes)) {
    case WholeFileStatus::ok:
        return Parse(bytes.data(), bytes.size());
    case WholeFileStatus::notFound:
        return IrFileStatus::missing;
    case WholeFileStatus::empty:
        // An empty file gets the same status Parse gives for zero bytes.
        return IrFileStatus::truncated;
    case WholeFileStatus::tooLarge:
        return IrFileStatus::corrupt;
    default:
        return IrFileStatus::unreadable;
    }
}
