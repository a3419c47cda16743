/*
 * Checks the event sink from the outside: its reference counting and interface faces, the raw
 * layout of its text-input slot, and which event ids it passes to which owner. Fake owners record
 * the calls that reach them, so a test drives the handler and then reads the vectors; an empty
 * vector means that nothing was forwarded. Handlers on the stack never have a reference taken,
 * because a release down to zero would delete them. The tests that count references create theirs
 * with new and let the last Release destroy them.
 */
#include "comobj/SettingEventHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the out pointer itself, not what it points to, so a test can check that the caller's own
// address came through.
struct DialogCall {
    int index, secondary;
    void** description;
    int barOffset;
};

class FakeDialog : public ISettingDialogOwner {
public:
    int OnSettingCenterClicked(int index, int secondaryIndex, void** outDescription, int barOffset) override {
        clicks.push_back({index, secondaryIndex, outDescription, barOffset});
        return 0;
    }
    void OnTextInput(int code, LPCWSTR text) override {
        textCodes.push_back(code);
        // A std::wstring cannot be built from a null pointer, so a null text is stored as a
        // visible marker.
        texts.push_back(text ? text : L"(null)");
    }
    std::vector<DialogCall> clicks;
    std::vector<int> textCodes;
    std::vector<std::wstring> texts;
};

struct LayerSelection {
    int eventId, index, choiceOrRow, entryIndex;
    int* inOut;
    void** descriptor;
};

class FakeLayer : public ISettingLayerOwner {
public:
    int OnValueChanged(int index, int value) override {
        values.push_back({index, value});
        return 0;
    }
    void OnItemSelected(int eventId, int index, int choiceOrRow, int entryIndex, int* inOut,
                        void** outDescriptor) override {
        selections.push_back({eventId, index, choiceOrRow, entryIndex, inOut, outDescriptor});
    }
    void* OnQueryValue(int selector, int* outChanged) override {
        queries.push_back({selector, outChanged});
        // Leaves outChanged unwritten as well: the tests look only at whether the query arrived
        // and with which arguments.
        return nullptr;
    }
    std::vector<std::pair<int, int>> values;
    std::vector<LayerSelection> selections;
    std::vector<std::pair<int, int*>> queries;
};

// A handler that reports its deletion.
template <typename Owner>
class WatchedHandler : public CSettingEventHandler {
public:
    // The owner's type picks the base constructor: a FakeDialog converts to the dialog overload, a
    // FakeLayer to the layer overload.
    WatchedHandler(Owner* owner, bool* deleted) : CSettingEventHandler(owner), m_deleted(deleted) {}
    ~WatchedHandler() override { *m_deleted = true; }

private:
    // Points at a local of the test, which has to outlive the handler because the destructor
    // writes through it.
    bool* m_deleted;
};

TEST(SettingEventHandler, QueryInterfaceGivesTheAskedFaceWithAReference) {
    FakeDialog dialog;
    bool deleted = false;
    auto* handler = new WatchedHandler<FakeDialog>(&dialog, &deleted);
    // The two conversions give different addresses inside one object, as each interface base has
    // its own vtable pointer. The comparisons below rely on that difference.
    IValueSettingChangeEvent* valueFace = handler;
    ITextInputEvent* textFace = handler;

    // IID_IUnknown must give one and the same pointer through either face, since COM callers
    // compare it to tell whether two interfaces belong to one object.
    struct Case {
        const IID* iid;
        void* face;
    } cases[] = {
        {&IID_IUnknown, valueFace},
        {&IID_IValueSettingChangeEvent, valueFace},
        {&IID_ITextInputEvent, textFace},
    };
    ULONG expectedCount = 0;
    for (const Case& c : cases) {
        void* out = nullptr;
        // Asked through either face, the answer is the same.
        EXPECT_EQ(S_OK, valueFace->QueryInterface(*c.iid, &out));
        EXPECT_EQ(c.face, out);
        EXPECT_EQ(S_OK, textFace->QueryInterface(*c.iid, &out));
        EXPECT_EQ(c.face, out);
        // Both queries added a reference, so the count runs 2, 4, 6 over the three cases.
        expectedCount += 2;
        EXPECT_EQ(static_cast<LONG>(expectedCount), handler->GetRefCount());
    }

    // Starts non-null, so the null check below proves that the failed query cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, textFace->QueryInterface(IID_IDispatch, &out));
    EXPECT_EQ(nullptr, out);

    while (expectedCount-- > 1) textFace->Release();
    // The loop began at 6 and released five times through the text face, leaving one reference.
    // Dropping that one through the value face shows that both faces share a count.
    EXPECT_FALSE(deleted);
    EXPECT_EQ(0u, valueFace->Release());
    EXPECT_TRUE(deleted);
}

TEST(SettingEventHandler, SecondReleaseOfTwoDeletes) {
    FakeLayer layer;
    bool deleted = false;
    IValueSettingChangeEvent* sink = new WatchedHandler<FakeLayer>(&layer, &deleted);
    EXPECT_EQ(1u, sink->AddRef());
    EXPECT_EQ(2u, sink->AddRef());
    EXPECT_EQ(1u, sink->Release());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(0u, sink->Release());
    EXPECT_TRUE(deleted);
}

TEST(SettingEventHandler, TextInputSlotIsTheThirdAfterIUnknown) {
    // Callers in other units call through the layout: QueryInterface, AddRef,
    // Release, two unused slots, then OnTextInput.
    FakeDialog dialog;
    // No reference is added here: the QueryInterface below takes the only one, and the Release at
    // the end deletes the handler.
    auto* handler = new CSettingEventHandler(&dialog);
    void* out = nullptr;
    ASSERT_EQ(S_OK, static_cast<IValueSettingChangeEvent*>(handler)->QueryInterface(IID_ITextInputEvent, &out));
    using OnTextInputSlot = HRESULT(STDMETHODCALLTYPE*)(void*, int, LPCWSTR, LPCWSTR);
    // An interface pointer leads to the object's table pointer, so one read gives the function
    // table.
    void** vtable = *static_cast<void***>(out);
    // Index 5: IUnknown fills slots 0 to 2 and the unused pair slots 3 and 4.
    const auto slot = reinterpret_cast<OnTextInputSlot>(vtable[3 + 2]);
    // Called as a plain function, the slot needs the object as its first argument, and it must be
    // the face this table belongs to.
    EXPECT_EQ(S_OK, slot(out, 100, L"typed", L"second"));
    ASSERT_EQ(1u, dialog.textCodes.size());
    EXPECT_EQ(100, dialog.textCodes[0]);
    EXPECT_EQ(L"typed", dialog.texts[0]);
    static_cast<ITextInputEvent*>(out)->Release();
}

TEST(SettingEventHandler, ValueChangesReachTheLayerAsIndexes) {
    struct Case {
        int eventId;
        int expectedIndex;  // -1: ignored
    } cases[] = {{1200, -1}, {1201, 0}, {1202, 1}, {1204, 3}, {1205, -1}, {1002, -1}, {kSettingEventDismissed, -1}};
    // Ids 1201 to 1204 become id - 1201, so 1204 gives 3; 1200 and 1205 probe just outside both
    // ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventId);
        FakeLayer layer;
        CSettingEventHandler handler(&layer);
        // The 7 is the event's own index and must not show up at the layer, which gets the index
        // derived from the id.
        EXPECT_EQ(S_OK, handler.OnValueChanged(c.eventId, 7, 55));
        if (c.expectedIndex < 0) {
            EXPECT_TRUE(layer.values.empty());
        } else {
            ASSERT_EQ(1u, layer.values.size());
            EXPECT_EQ(c.expectedIndex, layer.values[0].first);
            EXPECT_EQ(55, layer.values[0].second);
        }
    }
    // A dialog-owned handler has nobody to tell.
    FakeDialog dialog;
    CSettingEventHandler dialogHandler(&dialog);
    EXPECT_EQ(S_OK, dialogHandler.OnValueChanged(1201, 0, 1));
    EXPECT_TRUE(dialog.clicks.empty());
}

TEST(SettingEventHandler, ItemSelectionsGoToTheOwnerWhoseRangeHoldsTheId) {
    int inOut = -1;
    void* descriptor = nullptr;
    void* block = nullptr;
    // The ranges overlap from 1004 to 1011, so there the kind of owner decides, not the id. For
    // 1004 the dialog sees 1004 - 1002 = 2 and the layer 1004 - 1004 = 0.
    struct Case {
        int eventId;
        int dialogOffset;  // -1: the dialog owner gets nothing
        int layerIndex;    // -1: the layer owner gets nothing
    } cases[] = {
        {1001, -1, -1}, {1002, 0, -1}, {1003, 1, -1},   {1004, 2, 0},   {1011, 9, 7},
        {1012, -1, 8},  {1205, -1, 201}, {1206, -1, -1}, {kSettingEventDismissed, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventId);
        FakeDialog dialog;
        CSettingEventHandler dialogHandler(&dialog);
        // The last argument has no counterpart in either owner interface, so the records have no
        // field for it.
        EXPECT_EQ(S_OK, dialogHandler.OnItemSelected(c.eventId, 1, 4, &inOut, &descriptor, &block));
        if (c.dialogOffset < 0) {
            EXPECT_TRUE(dialog.clicks.empty());
        } else {
            ASSERT_EQ(1u, dialog.clicks.size());
            // The chosen entry is the index; the choice or row is the secondary index.
            EXPECT_EQ(4, dialog.clicks[0].index);
            EXPECT_EQ(1, dialog.clicks[0].secondary);
            EXPECT_EQ(&descriptor, dialog.clicks[0].description);
            EXPECT_EQ(c.dialogOffset, dialog.clicks[0].barOffset);
        }

        FakeLayer layer;
        CSettingEventHandler layerHandler(&layer);
        EXPECT_EQ(S_OK, layerHandler.OnItemSelected(c.eventId, 1, 4, &inOut, &descriptor, &block));
        if (c.layerIndex < 0) {
            EXPECT_TRUE(layer.selections.empty());
        } else {
            ASSERT_EQ(1u, layer.selections.size());
            const LayerSelection& s = layer.selections[0];
            EXPECT_EQ(c.eventId, s.eventId);
            EXPECT_EQ(c.layerIndex, s.index);
            // The layer gets both numbers in the order the bar gave them, whereas for the dialog
            // they change places.
            EXPECT_EQ(1, s.choiceOrRow);
            EXPECT_EQ(4, s.entryIndex);
            EXPECT_EQ(&inOut, s.inOut);
            EXPECT_EQ(&descriptor, s.descriptor);
        }
    }
}

TEST(SettingEventHandler, OnlyQuery1203ReachesTheLayer) {
    FakeLayer layer;
    CSettingEventHandler handler(&layer);
    int changed = 0;
    for (int id : {1202, 1203, 1204, 1002})
        EXPECT_EQ(S_OK, handler.OnQueryValue(id, 9, /*tab*/ 1, 5, &changed, nullptr, nullptr));
    ASSERT_EQ(1u, layer.queries.size());
    // The call passed 9, 1 and 5, so a 1 here can only be the tab.
    EXPECT_EQ(1, layer.queries[0].first);
    EXPECT_EQ(&changed, layer.queries[0].second);

    FakeDialog dialog;
    CSettingEventHandler dialogHandler(&dialog);
    EXPECT_EQ(S_OK, dialogHandler.OnQueryValue(1203, 0, 0, 0, &changed, nullptr, nullptr));
    EXPECT_TRUE(dialog.clicks.empty());
}

TEST(SettingEventHandler, TextInputNeedsADialogOwner) {
    FakeDialog dialog;
    CSettingEventHandler dialogHandler(&dialog);
    EXPECT_EQ(S_OK, dialogHandler.OnTextInput(1, L"plus", nullptr));
    ASSERT_EQ(1u, dialog.textCodes.size());
    EXPECT_EQ(1, dialog.textCodes[0]);

    FakeLayer layer;
    CSettingEventHandler layerHandler(&layer);
    // Value, selection and query events answer S_OK even when nobody takes them; text without a
    // dialog owner is reported as a failure.
    EXPECT_EQ(E_FAIL, layerHandler.OnTextInput(100, L"lost", nullptr));
}

TEST(SettingEventHandler, EntryPicturesAndTextsAreLeftToTheServer) {
    FakeDialog dialog;
    CSettingEventHandler handler(&dialog);
    // Filled beforehand, because the S_OK from GetEntryText does not tell whether a text was
    // written; only the buffer does.
    wchar_t buffer[260] = L"untouched";
    EXPECT_EQ(0, handler.GetEntryPath(1002, 0, 0, buffer));
    EXPECT_EQ(S_OK, handler.GetEntryText(1002, 0, 0, buffer));
    EXPECT_STREQ(L"untouched", buffer);
    EXPECT_EQ(0, handler.Unused1());
    EXPECT_EQ(0, handler.Unused2());
}

}  // namespace
