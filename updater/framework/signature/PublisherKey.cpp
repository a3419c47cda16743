/*
 * Converts between bytes and hexadecimal text and obtains the publisher's key from the built-in
 * digits or from a setting. Both key sources go through ParseHexBytes, which checks form only;
 * whether the 64 bytes are a point of the curve shows when the key is imported.
 */
#include "framework/signature/PublisherKey.h"

#include <cstring>

namespace {

// The publisher's public key (the private key is not part of the sources).
constexpr char kBuiltInKey[] =
    "8c9d113b5610d33f0021bbfafba418d34df5d743498881ce52bd2d903821e674"
    "e3728a01bb98b03941110bb938b5ccf860bf0612bab64f194c65636b7ef59ca1";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseHexBytes(const char* text, BYTE* bytes, size_t count) {
    if (!text) return false;
    CStringA trimmed(text);
    trimmed.Trim();
    if (static_cast<size_t>(trimmed.GetLength()) != count * 2) return false;
    for (size_t i = 0; i < count; ++i) {
        const int high = HexValue(trimmed[static_cast<int>(2 * i)]);
        const int low = HexValue(trimmed[static_cast<int>(2 * i + 1)]);
        if (high < 0 || low < 0) return false;
        // The digits 8 and c give 8 * 16 + 12 = 140. A bad digit further on returns false with the
        // earlier bytes already written, so the output counts only on true.
        bytes[i] = static_cast<BYTE>(high * 16 + low);
    }
    return true;
}

CStringA HexText(const BYTE* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    CStringA text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

PublisherKey BuiltInPublisherKey() {
    PublisherKey key;
    ParseHexBytes(kBuiltInKey, key.point, sizeof key.point);
    return key;
}

bool ParsePublisherKey(const char* text, PublisherKey& key) {
    // Parsed into a local first, so a refused text leaves the caller's key unchanged.
    PublisherKey parsed;
    if (!ParseHexBytes(text, parsed.point, sizeof parsed.point)) return false;
    key = parsed;
    return true;
}

bool PublisherKeyFromSetting(const CStringA& setting, PublisherKey& key) {
    CStringA text = setting;
    text.Trim();
    if (text.IsEmpty()) {
        key = BuiltInPublisherKey();
        return true;
    }
    return ParsePublisherKey(text, key);
}
