// CDetailViewRegistry: the detail views the main dialog knows, by interface id. The
// first view registered under an id keeps it; the registry holds a reference on each
// view until it is emptied.
#pragma once

#include <windows.h>

#include <vector>

#include "itemserver/PalmoItemDetail.h"

class CDetailViewRegistry {
public:
    static constexpr size_t kBucketCount = 17;

    CDetailViewRegistry() = default;
    ~CDetailViewRegistry() { ReleaseAll(); }
    CDetailViewRegistry(const CDetailViewRegistry&) = delete;
    CDetailViewRegistry& operator=(const CDetailViewRegistry&) = delete;

    // Adds a reference and keeps the view, unless view is null or the id has one.
    void Register(REFGUID id, IPalmoItemDetail* view);
    // The view of that id with a reference added; null and FALSE when there is none.
    BOOL Get(REFGUID id, IPalmoItemDetail** view) const;
    // Releases every view.
    void ReleaseAll();

    // The bucket of an id: the XOR of its four 32-bit words, modulo the bucket count.
    static size_t BucketOf(REFGUID id);

private:
    struct Entry {
        GUID id;
        IPalmoItemDetail* view;
    };
    // Made at the first registration.
    std::vector<std::vector<Entry>> m_buckets;
};
