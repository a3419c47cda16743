/* Identities shared by the device link library, its clients (the touch library and
   the firmware updater) and the simulated devices: the maker's USB vendor id and the
   two client keys KelvoRC_Init accepts. C-compatible: drivers include it too. */
#ifndef KELVORC_IDS_H
#define KELVORC_IDS_H

/* The maker's USB vendor id, used by every matching rule of the libraries. */
#define KELVORC_MAKER_VENDOR_ID 0x2F66u

/* Client keys of KelvoRC_Init: the touch client key is passed by the touch library
   and the firmware updater; other clients pass the standard key. The touch client
   gets fast polling, every touch sample a poll found queued told with a notification
   of its own, and each touch notification's packet kept for it
   (KELVORC_NOTIFIED_TOUCH_LENGTH). */
#define KELVORC_TOUCH_CLIENT_KEY 0x5A17u
#define KELVORC_STANDARD_CLIENT_KEY 0x3C4Bu

#endif
