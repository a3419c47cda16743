// The learned IR codes of a receiver: one entry per key with up to four frames, the
// registrations they make, and the custom IR file that keeps them.
//
// The file (little-endian): a 32-bit entry count, then per entry its 32-bit type,
// key number and gap, and for each of the four lists a 32-bit record count followed
// by that many 24-byte records.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "IrFrames.h"

enum IrCodeList {
    kIrMainList = 0,         // the code's main frame
    kIrRepeatList = 1,       // the frame repeated while the key is held (type 2)
    kIrAlternativeList = 2,  // a second form of the main frame, for remotes that alternate
    kIrEndList = 3,          // the frame sent on release
    kIrLists = 4,
};

enum IrCodeType {
    kIrSingleFrame = 0,   // one frame, with its end frame
    kIrMainRepeats = 1,   // the main frame repeats while held
    kIrRepeatFrame = 2,   // a main frame followed by a different repeat frame
};

struct IrCodeEntry {
    IrRecordList lists[kIrLists];
    uint32_t type = kIrSingleFrame;
    int32_t key = 0;
    uint32_t gap = 0;  // microseconds of the space that ends the main frame
};

enum class IrFileStatus {
    loaded,
    missing,     // no file: no learned codes
    unreadable,  // the file exists but could not be read
    truncated,   // ended inside an entry's header: the entries before it are kept
    corrupt,     // ended inside a list, or claims more than a store holds: nothing kept
};

class IrCodeStore {
public:
    // What a store holds at most; learning refuses more, and so does loading.
    static const size_t kMaxEntries = 256;
    static const size_t kMaxRecordsPerList = 1024;

    std::vector<IrCodeEntry>& Entries() { return m_entries; }
    const std::vector<IrCodeEntry>& Entries() const { return m_entries; }
    IrTolerance Tolerance() const { return m_tolerance; }

    IrCodeEntry* Find(int key);
    // The key's entry, made at the tail when missing; null when the store is full.
    IrCodeEntry* FindOrCreate(int key);
    void Remove(int key);
    void RemoveAll() { m_entries.clear(); }
    // 66 slots: 1 each, then 0 in the slot of every stored key.
    void GetRegistrations(int* slots) const;

    // The file's bytes for the stored entries.
    std::vector<BYTE> Serialize() const;
    // Replaces the entries with the file's.
    IrFileStatus Parse(const BYTE* bytes, size_t size);

    // Replaces the file atomically, making its folder when missing; false when it
    // could not be written (the old file is then unchanged).
    bool SaveToFile(const wchar_t* path) const;
    IrFileStatus LoadFromFile(const wchar_t* path);

    // The largest file a full store makes.
    static size_t MaxFileSize();

private:
    std::vector<IrCodeEntry> m_entries;
    IrTolerance m_tolerance;
};
