/*
 * Converts between plain text and the references that stand for markup characters in XML. Writing
 * goes through one byte loop, Escape, with a switch for quotes, because element data can keep them
 * and attribute values cannot. Reading is a single pass from left to right that tries the five
 * named references, then a numeric one, and otherwise copies the byte. Nothing already decoded is
 * looked at again, so "&amp;lt;" yields "&lt;" and decoding reverses escaping exactly. The
 * functions share no state.
 */
#include "framework/xml/XmlEscape.h"

#include <windows.h>

#include <cstring>

namespace {

// The characters that need a reference are all below 0x40, where no code page puts
// a trail byte, so the texts can be escaped byte by byte.
CStringA Escape(const char* text, bool quotes) {
    CStringA out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '<': out += "&lt;"; break;
        // An "&" that already begins a reference is escaped as well: "&lt;" becomes "&amp;lt;", so
        // the reader gets back the text that was passed in.
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '\'': if (quotes) out += "&apos;"; else out += *p; break;
        case '"': if (quotes) out += "&quot;"; else out += *p; break;
        default: out += *p; break;
        }
    }
    return out;
}

// The character of a Unicode code in the ANSI code page; empty when it has none.
CStringA CharacterOfCode(unsigned long code) {
    // Surrogate codes are no characters by themselves, so they are refused along with 0 and codes
    // beyond Unicode.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return CStringA();
    wchar_t units[2];
    int count = 1;
    if (code > 0xFFFF) {
        // Splits the code into a surrogate pair: 0x1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
        code -= 0x10000;
        units[0] = static_cast<wchar_t>(0xD800 + (code >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        count = 2;
    } else {
        units[0] = static_cast<wchar_t>(code);
    }
    char bytes[8] = {};
    BOOL usedDefault = FALSE;
    // For UTF-8 WideCharToMultiByte fails if given this flag or a used-default pointer. For other
    // code pages both are needed, so that an unmappable character is reported instead of replaced
    // by a lookalike or a default.
    const bool utf8 = GetACP() == CP_UTF8;
    const int written = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, units, count, bytes,
                                            sizeof(bytes), nullptr, utf8 ? nullptr : &usedDefault);
    if (written <= 0 || usedDefault) return CStringA();
    return CStringA(bytes, written);
}

// A numeric reference at text[i] ("&#...;"): its character and length, or false.
bool DecodeNumeric(const char* text, int length, int i, CStringA& character, int& consumed) {
    int p = i + 2;
    const bool hex = p < length && text[p] == 'x';
    if (hex) ++p;
    // The digit limits keep the code far below overflow. Leading zeros count too, so a decimal
    // reference with eight digits fails at the ";" test.
    const int maxDigits = hex ? 6 : 7;
    unsigned long code = 0;
    int digits = 0;
    for (; p < length && digits < maxDigits; ++p, ++digits) {
        const char c = text[p];
        int value;
        if (c >= '0' && c <= '9') value = c - '0';
        else if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;
        else break;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(value);
    }
    if (digits == 0 || p >= length || text[p] != ';') return false;
    character = CharacterOfCode(code);
    if (character.IsEmpty()) return false;
    // Covers everything from "&" to ";": "&#65;" gives "A" and 5, "&#x41;" gives "A" and 6.
    consumed = p + 1 - i;
    return true;
}

}  // namespace

CStringA XmlEscapeData(const char* text) { return Escape(text, false); }

CStringA XmlEscapeAttribute(const char* text) { return Escape(text, true); }

CStringA XmlDecodeAttribute(const char* text, int length) {
    static const struct {
        const char* reference;
        char character;
    } kNamed[] = {{"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
    CStringA out;
    for (int i = 0; i < length;) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool decoded = false;
        for (const auto& named : kNamed) {
            const int n = static_cast<int>(strlen(named.reference));
            // The length test comes first so that a reference cut off by the end of the value is
            // not read beyond it. Letter case matters: "&LT;" stays as written.
            if (i + n <= length && strncmp(text + i, named.reference, static_cast<size_t>(n)) == 0) {
                out += named.character;
                i += n;
                decoded = true;
                break;
            }
        }
        if (decoded) continue;
        CStringA character;
        int consumed = 0;
        if (i + 1 < length && text[i + 1] == '#' && DecodeNumeric(text, length, i, character, consumed)) {
            out += character;
            i += consumed;
            continue;
        }
        // Copies just the "&"; the characters after it are then examined normally.
        out += text[i++];
    }
    return out;
}
