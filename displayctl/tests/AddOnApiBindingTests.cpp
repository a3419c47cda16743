#include <gtest/gtest.h>

#include <thread>

#include "AddOnApiBinding.h"
#include "AddOnApiStandinClient.h"
#include "VaruTestSupport.h"

using namespace dl::addon;
using addonapi_standin::AddOnApiStandin;
using addonapi_standin::Call;

namespace {

class AddOnApiBindingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AddOnApiStandin::Install()); }

    // GetModuleHandle takes no reference, so asking does not itself keep the library loaded.
    bool StandinLoaded() { return GetModuleHandleA(AddOnApiStandin::DllPath().c_str()) != nullptr; }

    AddOnApiStandin standin;
    varu_test::CapturedLog captured;
    varu_test::FakeClock clock;
    CAddOnApiBinding binding{captured.log, clock.Function()};
};

}  // namespace

TEST_F(AddOnApiBindingTest, BindsTheLibraryNamedInTheRegistry) {
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), ApiLoaded);
    EXPECT_EQ(captured.Lines(), std::vector<std::string>{"ApiDllLoadState: ApiLoadPending -> ApiLoaded"});
    EXPECT_TRUE(StandinLoaded());

    const uint32_t pid = 0x1000377;
    EXPECT_EQ(binding.Api().dlSubscribePids(&pid, 1, 0), 0);
    EXPECT_EQ(standin.SubscribedPids(), std::vector<uint32_t>{pid});
}

TEST_F(AddOnApiBindingTest, AMissingLibraryGivesFailingSubstitutesAndIsRetriedAfterTenSeconds) {
    standin.SetRefuseLoad(true);
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), DummyApiLoaded);
    EXPECT_TRUE(captured.Has("ApiDllLoadState: ApiLoadPending -> DummyApiLoaded"));
    const uint32_t pid = 1;
    int value = 77;
    EXPECT_EQ(binding.Api().dlSubscribePids(&pid, 1, 0), kSubstituteResult);
    EXPECT_EQ(binding.Api().dlGetRotation(3, dl::kNivoCallTag, &value), kSubstituteResult);
    // A substitute fails without writing its output, so the caller's 77 survives.
    EXPECT_EQ(value, 77);

    standin.SetRefuseLoad(false);
    // One tick short of the retry time: the substitutes stay although the library could be loaded
    // by now.
    clock.now += kDummyRetryMs - 1;
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), DummyApiLoaded);

    captured.Clear();
    // This tick makes the wait exactly kDummyRetryMs, which is already enough for a retry.
    clock.now += 1;
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), ApiLoaded);
    EXPECT_EQ(captured.Lines(), (std::vector<std::string>{"ApiDllLoadState: DummyApiLoaded -> ApiLoadPending",
                                                          "ApiDllLoadState: ApiLoadPending -> ApiLoaded"}));
    EXPECT_EQ(binding.Api().dlSubscribePids(&pid, 1, 0), 0);
}

TEST_F(AddOnApiBindingTest, AnUnloadRequestLetsTheLibraryGoAndFallsBackToSubstitutes) {
    binding.EnsureLoaded();
    captured.Clear();
    // The request only marks the state; the next EnsureLoaded moves on to the substitutes.
    binding.RequestUnload();
    EXPECT_EQ(binding.State(), UnLoadPending);
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), DummyApiLoaded);
    EXPECT_FALSE(StandinLoaded());
    EXPECT_EQ(captured.Lines(), (std::vector<std::string>{"AddOnApi.dll is asking addons to disconnect",
                                                          "ApiDllLoadState: ApiLoaded -> UnLoadPending",
                                                          "ApiDllLoadState: UnLoadPending -> DummyApiLoaded"}));

    // After an unload the same wait applies as after a failed load. The second load counted below
    // is this one.
    clock.now += kDummyRetryMs;
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), ApiLoaded);
    EXPECT_EQ(standin.LoadCount(), 2u);
}

TEST_F(AddOnApiBindingTest, AnUnloadRequestWithoutALibraryIsRefused) {
    standin.SetRefuseLoad(true);
    binding.EnsureLoaded();
    captured.Clear();
    binding.RequestUnload();
    // There is no library to let go, so the request is logged and refused and the substitutes stay
    // in place.
    EXPECT_EQ(binding.State(), DummyApiLoaded);
    EXPECT_EQ(captured.Lines(),
              (std::vector<std::string>{
                  "AddOnApi.dll is asking addons to disconnect",
                  "Bad state transition requested in RequestUnloadApiDll(), current state is:DummyApiLoaded"}));
}

TEST(ApiDllLoadStateName, NamesTheStatesAndNumbersAnythingElse) {
    EXPECT_EQ(ApiDllLoadStateName(ApiLoadPending), "ApiLoadPending");
    EXPECT_EQ(ApiDllLoadStateName(UnLoadPending), "UnLoadPending");
    EXPECT_EQ(ApiDllLoadStateName(7), "7");
    EXPECT_EQ(ApiDllLoadStateName(-1), "-1");
}

// An add-on of an earlier initialisation may still be in its last pump: a library
// that asks to go is let go only once the unloading add-on is its only user, and the
// last user to go lets it go in any case.
TEST_F(AddOnApiBindingTest, TheLibraryGoesOnlyWhenNoOtherAddOnUsesIt) {
    binding.AddUser();
    binding.AddUser();
    binding.EnsureLoaded();
    ASSERT_EQ(binding.State(), ApiLoaded);
    binding.RequestUnload();
    // With two users counted, the unload stays pending and the library stays usable for the other
    // one.
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), UnLoadPending);
    EXPECT_TRUE(StandinLoaded());

    binding.RemoveUser();
    binding.EnsureLoaded();
    EXPECT_EQ(binding.State(), DummyApiLoaded);
    EXPECT_FALSE(StandinLoaded());

    // The last user to go resets the state to ApiLoadPending, not to the substitutes, so the next
    // user loads at once: the clock has not moved here.
    binding.RemoveUser();
    EXPECT_EQ(binding.State(), ApiLoadPending);
    binding.AddUser();
    binding.EnsureLoaded();
    EXPECT_TRUE(StandinLoaded());
    binding.RemoveUser();
    EXPECT_FALSE(StandinLoaded());
}

// The add-on of an earlier initialisation may finish its last pump, and go, while the
// pump of the next one binds the library: the library is bound once and let go with
// the last user, however the two interleave.
TEST_F(AddOnApiBindingTest, AnAddOnGoingWhileAnotherBindsLeavesNoReferenceBehind) {
    // Each round adds and removes one user, so the count is back at zero when both threads end,
    // whatever their order.
    auto addOnLifetimes = [this] {
        for (int i = 0; i < 300; ++i) {
            binding.AddUser();
            binding.EnsureLoaded();
            binding.RemoveUser();
        }
    };
    std::thread earlier(addOnLifetimes);
    std::thread later(addOnLifetimes);
    earlier.join();
    later.join();
    // Checked after both joins, when no user is left. A reference taken twice or let go too rarely
    // would still show the module as loaded.
    EXPECT_EQ(binding.State(), ApiLoadPending);
    EXPECT_FALSE(StandinLoaded());
}
