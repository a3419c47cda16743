/*
 * Registers a notification list against a real message-only window and against a handle that names
 * no window, checking the held count along the way.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "watcher/DeviceNotifyList.h"

TEST(DeviceNotifyList, RegistersTheThreeClassesOnceAndUnregisters) {
    HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    {
        CDeviceNotifyList list;
        EXPECT_TRUE(list.RegisterAll(window));
        EXPECT_EQ(list.GetCount(), 3u);
        // Registering again replaces, never doubles, the registrations.
        EXPECT_TRUE(list.RegisterAll(window));
        EXPECT_EQ(list.GetCount(), 3u);
        list.UnregisterAll();
        EXPECT_EQ(list.GetCount(), 0u);
        // Leaves registrations in place so that the destructor has something to undo, while the
        // window still exists.
        EXPECT_TRUE(list.RegisterAll(window));
    }  // the destructor unregisters
    DestroyWindow(window);
}

TEST(DeviceNotifyList, KeepsNothingForAWindowThatDoesNotExist) {
    CDeviceNotifyList list;
    EXPECT_FALSE(list.RegisterAll(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0))));
    EXPECT_EQ(list.GetCount(), 0u);
}
