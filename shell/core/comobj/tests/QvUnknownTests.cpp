#include "comobj/QvUnknown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts its own deletions, so a test sees exactly when (and how often) it died.
class Counted : public CQvUnknown {
public:
    explicit Counted(std::atomic<int>* deletions, IUnknown* outer = nullptr) : CQvUnknown(outer), m_deletions(deletions) {}
    ~Counted() override { ++*m_deletions; }

private:
    std::atomic<int>* m_deletions;
};

TEST(QvUnknown, QueryInterfaceAnswersOnlyIUnknown) {
    std::atomic<int> deletions{0};
    auto* object = new Counted(&deletions);
    object->NonDelegatingAddRef();

    void* face = nullptr;
    EXPECT_EQ(S_OK, object->NonDelegatingQueryInterface(IID_IUnknown, &face));
    EXPECT_EQ(static_cast<IQvNonDelegatingUnknown*>(object), face);
    EXPECT_EQ(2, object->GetRefCount());

    const IID others[] = {IID_IDispatch, IID_IClassFactory, IID_IStream};
    for (const IID& iid : others) {
        face = reinterpret_cast<void*>(1);
        EXPECT_EQ(E_NOINTERFACE, object->NonDelegatingQueryInterface(iid, &face));
        EXPECT_EQ(nullptr, face);
    }
    EXPECT_EQ(2, object->GetRefCount());

    object->NonDelegatingRelease();
    object->NonDelegatingRelease();
    EXPECT_EQ(1, deletions);
}

TEST(QvUnknown, CountsAndDeletesAtZero) {
    std::atomic<int> deletions{0};
    auto* object = new Counted(&deletions);
    EXPECT_EQ(0, object->GetRefCount());
    EXPECT_EQ(1u, object->NonDelegatingAddRef());
    EXPECT_EQ(2u, object->NonDelegatingAddRef());
    EXPECT_EQ(1u, object->NonDelegatingRelease());
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(0u, object->NonDelegatingRelease());
    EXPECT_EQ(1, deletions);
}

TEST(QvUnknown, StandAloneObjectIsItsOwnOwner) {
    // Interfaces of derived classes forward their IUnknown calls through GetOwner():
    // for a stand-alone object those calls must land on the non-delegating slots.
    std::atomic<int> deletions{0};
    auto* object = new Counted(&deletions);
    IUnknown* owner = object->GetOwner();
    EXPECT_EQ(1u, owner->AddRef());
    IUnknown* asked = nullptr;
    EXPECT_EQ(S_OK, owner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&asked)));
    EXPECT_EQ(owner, asked);
    EXPECT_EQ(1u, owner->Release());
    EXPECT_EQ(0u, owner->Release());
    EXPECT_EQ(1, deletions);
}

TEST(QvUnknown, AggregatedObjectNamesItsOuterOwner) {
    std::atomic<int> deletions{0};
    Counted outerObject(&deletions);
    IUnknown* outer = outerObject.GetOwner();
    Counted inner(&deletions, outer);
    EXPECT_EQ(outer, inner.GetOwner());
}

// Waits for what another thread makes true, giving the processor up meanwhile so
// that more threads than cores (a busy machine) still all get to run.
template <typename Condition>
void WaitUntil(Condition done) {
    while (!done()) std::this_thread::yield();
}

TEST(QvUnknown, ConcurrentReleasesDeleteExactlyOnce) {
    // In every round each thread holds one reference and drops it the moment all
    // threads are ready: exactly one of them must see the count reach zero. The
    // same threads race through every round, as starting threads is slow.
    const int kThreads = 4;
    const int kRounds = 400;
    std::atomic<int> deletions{0};
    std::atomic<Counted*> object{nullptr};
    std::atomic<int> started{0};   // rounds the main thread has set up
    std::atomic<int> ready{0};     // arrivals at the start line, over all rounds
    std::atomic<int> released{0};  // releases, over all rounds
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            for (int round = 1; round <= kRounds; ++round) {
                WaitUntil([&] { return started >= round; });
                Counted* held = object;
                ++ready;
                WaitUntil([&] { return ready >= round * kThreads; });
                held->NonDelegatingRelease();
                ++released;
            }
        });
    }
    int wrongRounds = 0;
    for (int round = 1; round <= kRounds; ++round) {
        deletions = 0;
        auto* fresh = new Counted(&deletions);
        for (int i = 0; i < kThreads; ++i) fresh->NonDelegatingAddRef();
        object = fresh;
        ++started;
        WaitUntil([&] { return released >= round * kThreads; });
        if (deletions != 1 && ++wrongRounds == 1) ADD_FAILURE() << "round " << round << ": " << deletions << " deletions";
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(0, wrongRounds);
}

TEST(QvUnknown, ConcurrentAddRefReleaseKeepsAHeldObjectAlive) {
    std::atomic<int> deletions{0};
    auto* object = new Counted(&deletions);
    object->NonDelegatingAddRef();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([object] {
            for (int n = 0; n < 20000; ++n) {
                object->NonDelegatingAddRef();
                object->NonDelegatingRelease();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, object->GetRefCount());
    object->NonDelegatingRelease();
    EXPECT_EQ(1, deletions);
}

}  // namespace
