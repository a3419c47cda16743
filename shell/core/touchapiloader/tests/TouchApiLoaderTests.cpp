/*
 * Checks the loader against three libraries: the real one, one that does not exist, and a probe
 * that exports only two of the entries. CNamedLoader chooses the library by file name, and Entries
 * gathers the pointers so that the first two tests can check them all in one loop. The tests need
 * the real library and the probe beside the test program.
 */
#include <gtest/gtest.h>

#include "touchapiloader/TouchApiLoader.h"

namespace {

// Binds a library of another name from the test program's folder.
class CNamedLoader : public CTouchApiLoader {
public:
    // The base constructor that takes a name is protected, so only a derived class can reach it.
    explicit CNamedLoader(LPCWSTR name) : CTouchApiLoader(name) {}
};

// The thirty entries, for checks over all of them.
std::vector<const void*> Entries(const CTouchApiLoader& l) {
    // The entries have different function types, so each is cast to a plain pointer to share one
    // vector. An entry added to the loader must be added here by hand, or the loops below will not
    // check it.
    return {reinterpret_cast<const void*>(l.m_pfnInit), reinterpret_cast<const void*>(l.m_pfnUninit),
            reinterpret_cast<const void*>(l.m_pfnGetNumDevice), reinterpret_cast<const void*>(l.m_pfnGetDeviceInfo),
            reinterpret_cast<const void*>(l.m_pfnStartHandle), reinterpret_cast<const void*>(l.m_pfnStopHandle),
            reinterpret_cast<const void*>(l.m_pfnRequestPrepareUnload),
            reinterpret_cast<const void*>(l.m_pfnRequestScreenFlipState),
            reinterpret_cast<const void*>(l.m_pfnRequestScreenFlip),
            reinterpret_cast<const void*>(l.m_pfnRequestBrandelPosition),
            reinterpret_cast<const void*>(l.m_pfnRequestBatteryChargeStatus),
            reinterpret_cast<const void*>(l.m_pfnRequestBatteryChargeLevel),
            reinterpret_cast<const void*>(l.m_pfnRequestUsbConnectionType),
            reinterpret_cast<const void*>(l.m_pfnRequestEarphoneStatus),
            reinterpret_cast<const void*>(l.m_pfnRequestBacklightStatus),
            reinterpret_cast<const void*>(l.m_pfnSetBacklightStatus),
            reinterpret_cast<const void*>(l.m_pfnGetScreenRotate), reinterpret_cast<const void*>(l.m_pfnSetScreenRotate),
            reinterpret_cast<const void*>(l.m_pfnGetTurnOnState), reinterpret_cast<const void*>(l.m_pfnSetTurnOnState),
            reinterpret_cast<const void*>(l.m_pfnGetDisplayMode), reinterpret_cast<const void*>(l.m_pfnSetDisplayMode),
            reinterpret_cast<const void*>(l.m_pfnSetAsPrimary), reinterpret_cast<const void*>(l.m_pfnGetBrRange),
            reinterpret_cast<const void*>(l.m_pfnGetBr), reinterpret_cast<const void*>(l.m_pfnSetBr),
            reinterpret_cast<const void*>(l.m_pfnGetCurTouchInfo),
            reinterpret_cast<const void*>(l.m_pfnGetCurrentMotionsTrack),
            reinterpret_cast<const void*>(l.m_pfnReleaseCurrentMotionsTrack),
            reinterpret_cast<const void*>(l.m_pfnSelectDevice)};
}

TEST(TouchApiLoader, BindsEveryExportOfTheTouchLibrary) {
    CTouchApiLoader loader;
    ASSERT_NE(loader.m_hModule, nullptr);
    EXPECT_TRUE(loader.IsLoaded());
    for (const void* entry : Entries(loader)) EXPECT_NE(entry, nullptr);
    // Entries reach the real library: before initialisation it refuses the call.
    int count = -1;
    EXPECT_EQ(loader.m_pfnGetNumDevice(&count), PMR_NOT_INITIALISED);
    EXPECT_EQ(loader.SelectDevice(1), PMR_NOT_INITIALISED);
}

TEST(TouchApiLoader, MissingLibraryLeavesEveryEntryNull) {
    CNamedLoader loader(L"NoSuchTouchApi.dll");
    EXPECT_EQ(loader.m_hModule, nullptr);
    EXPECT_FALSE(loader.IsLoaded());
    for (const void* entry : Entries(loader)) EXPECT_EQ(entry, nullptr);
    // With no entry to call, SelectDevice gives its fallback of 1, whatever the id.
    EXPECT_EQ(loader.SelectDevice(3), 1);
}

TEST(TouchApiLoader, MissingExportsLeaveOnlyTheirEntriesNull) {
    CNamedLoader loader(L"TouchApiPartialProbe.dll");
    // The module handle shows that the file was loaded; IsLoaded also needs every entry, so the
    // two differ here.
    ASSERT_NE(loader.m_hModule, nullptr);
    EXPECT_FALSE(loader.IsLoaded());  // not every entry bound
    EXPECT_NE(loader.m_pfnInit, nullptr);
    // Bound 28th, after 26 failed lookups in a row, so this fails if binding stops at the first
    // missing export.
    EXPECT_NE(loader.m_pfnSelectDevice, nullptr);
    EXPECT_EQ(loader.m_pfnUninit, nullptr);
    EXPECT_EQ(loader.m_pfnSetBacklightStatus, nullptr);
    // The probe returns 1000 + id, so 7 gives 1007: the call went through the bound entry and not
    // to the fallback of 1.
    EXPECT_EQ(loader.SelectDevice(7), 1007);
}

}  // namespace
