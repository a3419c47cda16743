// The publisher's public key, with which every update is signed: an ECDSA P-256 point
// (X then Y, 32 bytes each, big-endian), written as 128 hexadecimal digits.
//
// A program takes it from its settings ("AU_PublicKey"); without that setting the key
// built in below is used. Only the public half is ever here: the private key stays
// with the publisher (tools/update-signing.py signs with it).
#pragma once

#include <windows.h>

#include "classlib/String.h"

struct PublisherKey {
    BYTE point[64] = {};  // X then Y
};

// The key built into the programs.
PublisherKey BuiltInPublisherKey();
// Reads 128 hexadecimal digits (blanks around them ignored); false for anything else.
bool ParsePublisherKey(const char* text, PublisherKey& key);
// The key a setting gives: the built-in key when the setting is empty, the setting's
// key when it is a valid one, and false for a setting that is not (an update is then
// refused rather than checked against another key than the one configured).
bool PublisherKeyFromSetting(const CStringA& setting, PublisherKey& key);

// Reads hexadecimal digits into bytes; false unless the text is exactly 2 x count of them.
bool ParseHexBytes(const char* text, BYTE* bytes, size_t count);
CStringA HexText(const BYTE* bytes, size_t count);
