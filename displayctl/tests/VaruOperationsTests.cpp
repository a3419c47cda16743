#include <cstring>

#include "AddOnFixture.h"
#include "VaruOperations.h"

using namespace dl::addon;
using namespace varu_test;
using addonapi_standin::Call;
using addonapi_standin::CallRecord;

namespace {

class VaruOperationsTest : public AddOnFixture {
protected:
    void SetUp() override {
        AddOnFixture::SetUp();
        // Nivo 7 is added before 3 so that the ascending order expected later cannot come from the
        // order of adding.
        standin.AddAdapter(Monitor(7), false);
        standin.AddAdapter(Monitor(3), false);
        addOn = MakeAddOn(posts.Window());
        addOn->Pump();
        ASSERT_EQ(Connected(*addOn), (std::vector<int>{3, 7}));
        standin.ClearCalls();
    }

    // Leaves out the message pumping, so what remains are the calls made for a display.
    std::vector<CallRecord> NivoCalls() {
        std::vector<CallRecord> calls;
        for (const CallRecord& call : standin.Calls())
            if (call.call != static_cast<uint32_t>(Call::PumpMessages)) calls.push_back(call);
        return calls;
    }

    std::unique_ptr<HIDMonitorAddOn> addOn;
};

// Records are compared byte by byte, so the whole structure is zeroed first: the characters behind
// each terminator, the empty HID path and any padding must all match. The flags lack bit 0x8,
// which a monitor with a HID interface has.
PMR_VARU_DEVICE ExpectedRecord(const wchar_t* name, int nivoId, const wchar_t* adapterText) {
    PMR_VARU_DEVICE record;
    std::memset(&record, 0, sizeof record);
    wcscpy(record.name, name);
    record.nivoId = nivoId;
    wcscpy(record.adapterText, adapterText);
    record.flags = 0x80000007;
    return record;
}

}  // namespace

TEST_F(VaruOperationsTest, DeviceListHoldsOneRecordPerNivoInIdOrder) {
    CPtrList list;
    ops::GetDeviceList(addOn.get(), &list);
    ASSERT_EQ(list.GetCount(), 2);
    const PMR_VARU_DEVICE expected[] = {ExpectedRecord(L"Palmora 3", 3, L"\\\\.\\DISPLAY3"),
                                        ExpectedRecord(L"Palmora 7", 7, L"\\\\.\\DISPLAY7")};
    POSITION pos = list.GetHeadPosition();
    for (const PMR_VARU_DEVICE& want : expected) {
        const auto* got = static_cast<const PMR_VARU_DEVICE*>(list.GetNext(pos));
        EXPECT_EQ(std::memcmp(got, &want, sizeof want), 0) << "record of nivo " << want.nivoId;
    }
    // Listing may ask the library for nothing but adapter ids; the other record fields must come
    // without a further call.
    for (const CallRecord& call : NivoCalls()) {
        EXPECT_EQ(call.call, static_cast<uint32_t>(Call::GetDisplayAdapterID));
        EXPECT_EQ(call.tag, 0x10000u);
    }

    ops::DeleteDeviceList(addOn.get(), &list);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(VaruOperationsTest, TextsWithoutTerminatorAreCutToTheirFields) {
    // The name of 64 characters is kept whole, while the adapter text of 36 loses its last one,
    // leaving 35 and a terminator.
    auto config = Monitor(3);
    config.name = std::string(64, 'N');
    config.adapterText = std::string(36, 'A');
    standin.AddAdapter(config, false);  // same nivo: replaces its texts
    standin.ChangeState(3, 6, 0);
    // Pumped before the adapter is added again, so that the add-on handles state 6 and the new
    // arrival as two separate steps.
    addOn->Pump();
    standin.AddAdapter(config);
    addOn->Pump();

    CPtrList list;
    ops::GetDeviceList(addOn.get(), &list);
    // The head is nivo 3, as the list is ordered by id.
    const auto* record = static_cast<const PMR_VARU_DEVICE*>(list.GetHead());
    EXPECT_EQ(std::wstring(record->name), std::wstring(64, L'N'));
    EXPECT_EQ(std::wstring(record->adapterText), std::wstring(35, L'A'));
    EXPECT_EQ(record->nivoId, 3);
    ops::DeleteDeviceList(addOn.get(), &list);
}

TEST_F(VaruOperationsTest, WithoutLibraryTheListIsLeftAlone) {
    CPtrList list;
    ops::GetDeviceList(addOn.get(), &list);
    // Without an add-on the list is neither filled nor emptied, so the two records from the first
    // call stay.
    ops::GetDeviceList(nullptr, &list);
    EXPECT_EQ(list.GetCount(), 2);
    ops::DeleteDeviceList(nullptr, &list);
    EXPECT_EQ(list.GetCount(), 2);
    // A null list has to be tolerated; the check is simply that the call returns.
    ops::GetDeviceList(addOn.get(), nullptr);
    // The call without an add-on freed nothing, so the records are released here.
    ops::DeleteDeviceList(addOn.get(), &list);
}

TEST_F(VaruOperationsTest, TurnOnAndModeFollowTheActivityType) {
    // Activities 0 and 1 count as off and the others tried here as on. Only 2 and 3 have a mode of
    // their own, 2 and 1 respectively; 4 and 6 are on with mode 0.
    struct Case { int activity, turnOn, mode; };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 1, 2}, Case{3, 1, 1}, Case{4, 1, 0}, Case{6, 1, 0}}) {
        standin.SetActivityType(7, c.activity);
        EXPECT_EQ(ops::GetTurnOn(addOn.get(), 7), c.turnOn) << "activity " << c.activity;
        EXPECT_EQ(ops::GetMode(addOn.get(), 7), c.mode) << "activity " << c.activity;
    }
}

TEST_F(VaruOperationsTest, SettersAskForTheirActivityType) {
    struct Case {
        const char* what;
        std::function<int(AddOn*)> call;
        // An empty list means that the operation must not ask for anything. Mode 3 is such a case
        // and still returns 0. Any nonzero turn-on value, such as 5, asks for activity 4, and mode
        // 1 is the only request here with option 1.
        std::vector<std::pair<int, int>> activities;  // activity, option
    };
    const Case cases[] = {
        {"turn on 5", [](AddOn* a) { return ops::SetTurnOn(a, 7, 5); }, {{4, 0}}},
        {"turn off", [](AddOn* a) { return ops::SetTurnOn(a, 7, FALSE); }, {{1, 0}}},
        {"mode 1", [](AddOn* a) { return ops::SetMode(a, 7, 1); }, {{3, 1}}},
        {"mode 2", [](AddOn* a) { return ops::SetMode(a, 7, 2); }, {{2, 0}}},
        {"mode 3", [](AddOn* a) { return ops::SetMode(a, 7, 3); }, {}},
        {"primary", [](AddOn* a) { return ops::SetAsPrimary(a, 7); }, {{6, 0}}},
    };
    for (const Case& c : cases) {
        standin.ClearCalls();
        EXPECT_EQ(c.call(addOn.get()), 0) << c.what;
        std::vector<std::pair<int, int>> asked;
        for (const CallRecord& call : standin.CallsOf(Call::SetActivityType)) {
            EXPECT_EQ(call.nivoId, 7);
            EXPECT_EQ(call.tag, 0x10000u);
            asked.push_back({call.value, call.option});
        }
        EXPECT_EQ(asked, c.activities) << c.what;
    }
    // The fourth result is the one for activity requests; SetAsPrimary hands it to its caller
    // unchanged.
    standin.SetResults(0, 0, 0, -3);
    EXPECT_EQ(ops::SetAsPrimary(addOn.get(), 7), -3);
}

TEST_F(VaruOperationsTest, NivoZeroStrangersAndNoLibraryCallNothing) {
    for (AddOn* target : {static_cast<AddOn*>(addOn.get()), static_cast<AddOn*>(nullptr)}) {
        // Neither id is connected: the fixture has only 3 and 7.
        for (int nivoId : {0, 4}) {
            int min = -1, max = -1, step = -1, value = -1;
            EXPECT_EQ(ops::GetRotation(target, nivoId), 0);
            EXPECT_EQ(ops::SetRotation(target, nivoId, 3), 0);
            EXPECT_EQ(ops::GetTurnOn(target, nivoId), 0);
            EXPECT_EQ(ops::SetTurnOn(target, nivoId, TRUE), 0);
            EXPECT_EQ(ops::GetMode(target, nivoId), 0);
            EXPECT_EQ(ops::SetMode(target, nivoId, 1), 0);
            EXPECT_EQ(ops::SetAsPrimary(target, nivoId), 0);
            EXPECT_EQ(ops::GetBrightnessRange(target, nivoId, &min, &max, &step), FALSE);
            EXPECT_EQ(ops::GetBrightness(target, nivoId, &value), FALSE);
            EXPECT_EQ(ops::SetBrightness(target, nivoId, 10), FALSE);
            EXPECT_EQ(ops::AdjustBrightness(target, nivoId, 1), 0);
            // Four variables still at -1 add up to -4, so the failed calls wrote to none of them.
            EXPECT_EQ(min + max + step + value, -4);
        }
    }
    EXPECT_TRUE(NivoCalls().empty());
    EXPECT_EQ(Connected(*addOn), (std::vector<int>{3, 7}));
}

TEST_F(VaruOperationsTest, RotationIsAppliedOnlyWhenKnownAndDifferent) {
    EXPECT_EQ(ops::GetRotation(addOn.get(), 7), 1);
    // A write needs a current rotation other than 0, a requested one other than 0, and a
    // difference between them. Thus 1 to 3 is written, while 1 to 1, 0 to 3 and 2 to 0 are not.
    struct Case { int current, requested; bool written; };
    for (const Case c : {Case{1, 3, true}, Case{1, 1, false}, Case{0, 3, false}, Case{2, 0, false}}) {
        standin.SetRotation(7, c.current);
        // Clears the record so that only calls made by the request below are counted.
        standin.ClearCalls();
        ops::SetRotation(addOn.get(), 7, c.requested);
        EXPECT_EQ(standin.CallsOf(Call::SetRotation).size(), c.written ? 1u : 0u)
            << c.current << " -> " << c.requested;
        EXPECT_EQ(standin.RotationOf(7), c.written ? c.requested : c.current);
    }
}

// The add-on keeps the last requested rotation and compares it with the adapter's when a change
// ends. Here 3 was asked for but the adapter stands at 1, so the pump writes 3 once more.
TEST_F(VaruOperationsTest, TheLastRequestedRotationWinsWhenTheAdapterEndsItsChange) {
    ops::SetRotation(addOn.get(), 7, 3);   // 1 -> 3, a change in progress
    standin.SetRotation(7, 1);              // the adapter settles elsewhere
    standin.ChangeState(7, 3, 0x10);
    standin.ClearCalls();
    addOn->Pump();
    const auto writes = standin.CallsOf(Call::SetRotation);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 3);

    // The first write left the adapter at 3, so the end of another change finds nothing to
    // correct.
    standin.ChangeState(7, 3, 0x18);        // a new change begins and ends in one word
    standin.ChangeState(7, 3, 0x10);
    standin.ClearCalls();
    addOn->Pump();
    EXPECT_TRUE(standin.CallsOf(Call::SetRotation).empty()) << "the adapter is already at 3";
}

// Nivo 7 is connected here, unlike the unknown ids above, yet brightness is refused in the same
// way because no HID device was found for it.
TEST_F(VaruOperationsTest, AMonitorWithoutHidInterfaceHasNoBrightness) {
    int min = 0, max = 0, step = 0, value = 0;
    EXPECT_EQ(ops::GetBrightnessRange(addOn.get(), 7, &min, &max, &step), FALSE);
    EXPECT_EQ(ops::GetBrightness(addOn.get(), 7, &value), FALSE);
    EXPECT_EQ(ops::SetBrightness(addOn.get(), 7, 10), FALSE);
    EXPECT_EQ(ops::AdjustBrightness(addOn.get(), 7, 1), 0);
    // The code at the end, 0x0D, is the configuration manager's CR_NO_SUCH_DEVNODE: no device has
    // the adapter's device string.
    EXPECT_TRUE(captured.Has("Failed to locate DEVNODE for nivo Palmora 7 as device USB\\VID_17E9&PID_0377&MI_00\\7: "
                             "0x0000000D"));
}
