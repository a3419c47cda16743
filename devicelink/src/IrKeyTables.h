// The key numbers of the custom IR codes: the receiver's own code for a key, the
// registration slot a key occupies, and the names of the remote's button slots.
#pragma once

#include <cstdint>

const int kIrRegistrationSlots = 66;
const int kRemoteButtonSlots = 37;
// The power key: the one code the receiver keeps in its own memory.
const int kIrPowerKey = 57;

// The receiver's code for a key number; 0 for keys it has none for.
uint8_t IrDeviceKeyCode(int key);
// The registration slot (0..65) of a key number, or -1 when it has none.
int IrRegistrationSlot(int key);
// The name of button slot 0..36 ("Power", "Vol+", ..); null outside.
const wchar_t* RemoteButtonSlotName(int slot);
