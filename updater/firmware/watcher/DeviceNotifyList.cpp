/*
 * Registers a window for three device-interface classes and keeps the handles, so that each can be
 * given back.
 */
#include "watcher/DeviceNotifyList.h"

#include <dbt.h>

#include "watcher/DeviceChangeCodes.h"

BOOL CDeviceNotifyList::RegisterAll(HWND window) {
    // Dropping the earlier handles first keeps a repeated call from losing them or doubling the
    // broadcasts.
    UnregisterAll();
    BOOL all = TRUE;
    for (const GUID* interfaceClass : {&kFwHidInterfaceClass, &kFwUsbDeviceClass, &kFwAudioInterfaceClass}) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = *interfaceClass;
        HDEVNOTIFY handle = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        // A failure does not end the loop; the remaining classes are still tried.
        if (handle) m_records.push_back({handle, *interfaceClass});
        else all = FALSE;
    }
    return all;
}

void CDeviceNotifyList::UnregisterAll() {
    for (const Record& record : m_records) UnregisterDeviceNotification(record.handle);
    m_records.clear();
}
