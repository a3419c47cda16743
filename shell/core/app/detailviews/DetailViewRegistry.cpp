/*
 * Hashes ids into buckets that exist only after the first registration, so a lookup must test for
 * an empty table before indexing. References pair up: one per stored entry, given back on
 * emptying, and one per successful lookup, which the caller must release.
 */
#include "detailviews/DetailViewRegistry.h"

#include <cstring>

size_t CDetailViewRegistry::BucketOf(REFGUID id) {
    DWORD words[4];
    std::memcpy(words, &id, sizeof(words));
    return (words[0] ^ words[1] ^ words[2] ^ words[3]) % kBucketCount;
}

void CDetailViewRegistry::Register(REFGUID id, IPalmoItemDetail* view) {
    if (!view) return;
    if (m_buckets.empty()) m_buckets.resize(kBucketCount);
    std::vector<Entry>& bucket = m_buckets[BucketOf(id)];
    for (const Entry& entry : bucket) {
        if (IsEqualGUID(entry.id, id)) return;
    }
    view->AddRef();
    bucket.push_back({id, view});
}

BOOL CDetailViewRegistry::Get(REFGUID id, IPalmoItemDetail** view) const {
    if (!view) return FALSE;
    *view = nullptr;
    if (m_buckets.empty()) return FALSE;
    for (const Entry& entry : m_buckets[BucketOf(id)]) {
        if (IsEqualGUID(entry.id, id)) {
            entry.view->AddRef();
            *view = entry.view;
            return TRUE;
        }
    }
    return FALSE;
}

void CDetailViewRegistry::ReleaseAll() {
    for (std::vector<Entry>& bucket : m_buckets) {
        for (Entry& entry : bucket) entry.view->Release();
        // Clearing the entries keeps a second call, such as the destructor's after an explicit
        // one, from releasing a view twice.
        bucket.clear();
    }
}
