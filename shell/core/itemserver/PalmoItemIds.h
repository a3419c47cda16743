// Identifiers of the item, detail-view and item-server interfaces, and of the
// objects that are looked up by identifier rather than by type.
#pragma once

#include <windows.h>

// {C7CAF70A-0390-4DAA-85A2-69240F8D3EB9}
extern const IID IID_IPalmoItemServer;
// {0C0BA616-1386-43BC-B2E5-5A9C0A9D46C1}
extern const IID IID_IPalmoItemClient;
// {A301E92F-19B2-4E4B-AE13-74AE09BB0C08}
extern const IID IID_IPalmoItemEdit;
// {4097EB32-4DE4-4D1B-9237-C999640BB3E6}
extern const IID IID_IPalmoItemInfoHandler;
// {B07083DA-8E3D-44F5-AFAF-205769517D9D}
extern const IID IID_IPalmoItemDetail;

// The touch-calibration view, as registered with the item server.
// {4581D211-5372-4467-AED8-A2786A9ABB7B}
extern const GUID VIEWID_Calibration;
// The type a bar's back entry reports through GetTypeGuid.
// {91170FA9-F929-443F-8669-B50B3CC85615}
extern const GUID ITEMTYPE_BarBackItem;
