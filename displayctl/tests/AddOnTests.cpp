#include <stdexcept>

#include "AddOnFixture.h"

using namespace dl::addon;
using namespace varu_test;
using addonapi_standin::Call;

namespace {

// The post for a changed list carries 100 and no nivo id; a finished change of one nivo carries
// 101 and its id.
const Post kListChanged{100, 0};

class AddOnTest : public AddOnFixture {
protected:
    // Nivo 7 is added before 3, yet the tests expect 3 before 7 in the list. Nivo 5 has a product
    // id no test subscribes to, so it must stay out.
    void SetUp() override {
        AddOnFixture::SetUp();
        standin.AddAdapter(Monitor(7), false);
        standin.AddAdapter(Monitor(3), false);
        standin.AddAdapter(Monitor(5, kForeignPid), false);
    }
};

}  // namespace

TEST_F(AddOnTest, ConnectsTheSubscribedAdaptersAndTellsTheWindow) {
    auto addOn = MakeAddOn(posts.Window(), {kOtherMonitorPid, kMonitorPid});
    EXPECT_TRUE(addOn->Pump());

    EXPECT_EQ(standin.SubscribedPids(), (std::vector<uint32_t>{kMonitorPid, kOtherMonitorPid}));
    EXPECT_EQ(standin.Registrations(), 1u);
    EXPECT_EQ(Connected(*addOn), (std::vector<int>{3, 7}));
    // One post for each connected adapter; nivo 5 adds none.
    EXPECT_EQ(posts.Take(), (std::vector<Post>{kListChanged, kListChanged}));
    EXPECT_TRUE(captured.Has("Connecting to AddOnApi"));
    EXPECT_TRUE(captured.Has("Palmora 7: Connected"));
}

TEST_F(AddOnTest, StateChangesReachTheNivoAndTheWindow) {
    auto addOn = MakeAddOn(posts.Window());
    addOn->Pump();
    posts.Take();

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Post> posted;
        std::vector<int> connected;
    };
    // The steps build on each other and must stay in this order: nivo 3 has to be gone before its
    // late arrival can be ignored. Flags 0x10 post 101 for the nivo, while 0x08 or no flags post
    // nothing.
    const Step steps[] = {
        {"known nivo appears again", [&] { standin.Queue(2, 7, std::nullopt); }, {}, {3, 7}},
        {"change done", [&] { standin.ChangeState(7, 3, 0x10); }, {{101, 7}}, {3, 7}},
        {"change in progress", [&] { standin.ChangeState(7, 3, 0x08); }, {}, {3, 7}},
        {"no flags", [&] { standin.Queue(3, 7, std::nullopt); }, {}, {3, 7}},
        {"gone", [&] { standin.RemoveAdapter(3); }, {kListChanged}, {7}},
        {"gone nivo appears", [&] { standin.Queue(2, 3, std::nullopt); }, {}, {7}},
        {"unknown nivo changes",
         [&] {
             // A change reported for a nivo not yet in the list connects it, so the window gets a
             // list change instead of 101.
             standin.AddAdapter(Monitor(9), false);
             standin.ChangeState(9, 3, 0x10);
         },
         {kListChanged},
         {7, 9}},
    };
    for (const Step& step : steps) {
        step.act();
        addOn->Pump();
        EXPECT_EQ(posts.Take(), step.posted) << step.what;
        EXPECT_EQ(Connected(*addOn), step.connected) << step.what;
    }
    EXPECT_EQ(captured.Count("Palmora 3: Disconnected"), 1);
}

TEST_F(AddOnTest, ManagerDisconnectDropsEveryNivoAndTellsTheWindowOnce) {
    auto addOn = MakeAddOn(posts.Window());
    addOn->Pump();
    posts.Take();

    standin.Queue(4, 0, std::nullopt);
    addOn->Pump();
    EXPECT_TRUE(captured.Has("Manager is disconnecting"));
    EXPECT_TRUE(Connected(*addOn).empty());
    EXPECT_EQ(posts.Take(), std::vector<Post>{kListChanged});

    // With no nivo left to drop, a second disconnect must not post again.
    standin.Queue(4, 0, std::nullopt);
    addOn->Pump();
    EXPECT_TRUE(posts.Take().empty());
}

TEST_F(AddOnTest, AnUnloadRequestDisconnectsFromTheLibrary) {
    auto addOn = MakeAddOn(posts.Window());
    addOn->Pump();
    posts.Take();

    standin.Queue(5, 0, std::nullopt);
    // The pump that delivers the request still counts as a success. Two nivos are dropped, but the
    // window is told once.
    EXPECT_TRUE(addOn->Pump());
    EXPECT_TRUE(captured.Has("Disconnecting from AddOnApi"));
    EXPECT_TRUE(Connected(*addOn).empty());
    EXPECT_EQ(posts.Take(), std::vector<Post>{kListChanged});
    EXPECT_EQ(standin.Registrations(), 0u);
    EXPECT_TRUE(standin.SubscribedPids().empty());

    // Now only the substitutes are bound, so nothing is pumped. The fake clock stands still, so no
    // retry loads the library again.
    EXPECT_FALSE(addOn->Pump());
    EXPECT_EQ(binding.State(), DummyApiLoaded);
}

TEST_F(AddOnTest, AnAdapterWithoutFactoryIsNotConnected) {
    auto addOn = MakeAddOn(posts.Window());
    addOn->Pump();
    standin.Queue(2, 5, std::nullopt, true);
    addOn->Pump();
    // The log gives the product id in decimal: 0x1234 is 4660.
    EXPECT_TRUE(captured.Has("Failed to find VaruId.pid 4660"));
    EXPECT_EQ(Connected(*addOn), (std::vector<int>{3, 7}));
}

TEST_F(AddOnTest, AnErrorInsideANotificationStaysInTheLibrary) {
    struct FailingAddOn : HIDMonitorAddOn {
        using HIDMonitorAddOn::HIDMonitorAddOn;
        // Throws while a notification is being handled. The error must end up in the log and not
        // escape from Pump, and nivo 7 must still connect.
        Varu* CreateVaru(int nivoId) override {
            if (nivoId == 3) throw std::runtime_error("no room for nivo 3");
            return HIDMonitorAddOn::CreateVaru(nivoId);
        }
    };
    FailingAddOn addOn(posts.Window(), PostBox::kMessage, {kMonitorPid}, binding, captured.log, tree);
    addOn.Pump();
    EXPECT_TRUE(captured.Has("Notification failed: no room for nivo 3"));
    EXPECT_EQ(Connected(addOn), std::vector<int>{7});
}

TEST_F(AddOnTest, WithoutWindowNothingIsPostedButTheLogIsWritten) {
    auto addOn = MakeAddOn(nullptr);
    addOn->Pump();
    standin.ChangeState(7, 3, 0x10);
    addOn->Pump();
    EXPECT_EQ(Connected(*addOn), (std::vector<int>{3, 7}));
    EXPECT_TRUE(captured.Has("Palmora 7: Connected"));
    EXPECT_TRUE(posts.Take().empty());
}

TEST_F(AddOnTest, FailedSubscriptionRegistrationAndPumpAreHandled) {
    // The results are for subscribing, registering and pumping, in this order. A failed
    // subscription must stop before registration.
    standin.SetResults(-1, 0, 0);
    auto addOn = MakeAddOn(posts.Window());
    addOn->Pump();
    EXPECT_TRUE(standin.CallsOf(Call::RegisterNotification).empty());
    EXPECT_TRUE(Connected(*addOn).empty());
    // Deleted before the next one is made; a plain assignment would build the new add-on while the
    // old one still exists.
    addOn.reset();

    standin.SetResults(0, -2, 0);
    // Forgets the calls of the first add-on, so the single unsubscribe counted below is the one
    // that undoes the subscription after registration failed.
    standin.ClearCalls();
    addOn = MakeAddOn(posts.Window());
    addOn->Pump();
    EXPECT_EQ(standin.CallsOf(Call::UnSubscribePids).size(), 1u);
    EXPECT_TRUE(Connected(*addOn).empty());
    addOn.reset();

    standin.SetResults(0, 0, -5);
    addOn = MakeAddOn(posts.Window());
    EXPECT_FALSE(addOn->Pump());
    EXPECT_TRUE(captured.Has("Pump messages failed: -5"));
}

TEST_F(AddOnTest, DeletingTheAddOnLetsGoOfTheLibraryWithoutPosting) {
    auto addOn = MakeAddOn(posts.Window());
    addOn->Pump();
    posts.Take();
    // Both nivos are still connected here, yet going away posts no list change.
    addOn.reset();
    EXPECT_EQ(standin.Registrations(), 0u);
    EXPECT_TRUE(standin.SubscribedPids().empty());
    EXPECT_TRUE(posts.Take().empty());
}
