/*
 * Translates between file bytes, plain text and escaped XML text. On loading, DecodeXmlFileText
 * picks the encoding from the byte-order mark and yields UTF-16, and DecodeXmlEntities later turns
 * the references in attribute values back into characters. On saving, EscapeXmlText does the
 * reverse for names and values. The functions keep no state between calls, and a reference that
 * cannot be decoded stays in the text as it was.
 */
#include "profile/XmlText.h"

#include <cwctype>
#include <string>

namespace {

void AppendCodePoint(std::wstring& out, unsigned long cp) {
    if (cp < 0x10000) {
        out += static_cast<wchar_t>(cp);
    } else {
        // The 20 bits left after the subtraction are split into two halves of ten: 0x1F600 becomes
        // D83D DE00.
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    }
}

// A numeric reference body ("#65" or "#x41") as a code point; 0 when invalid.
unsigned long ParseNumericReference(const std::wstring& body) {
    if (body.size() < 2 || body[0] != L'#') return 0;
    const bool hex = body[1] == L'x' || body[1] == L'X';
    const size_t first = hex ? 2 : 1;
    // Eight digits at most keep the value within 32 bits; eight hex digits reach just FFFFFFFF.
    if (first >= body.size() || body.size() - first > 8) return 0;
    unsigned long value = 0;
    for (size_t i = first; i < body.size(); ++i) {
        const wchar_t c = body[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (hex && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else if (hex && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else return 0;
        value = value * (hex ? 16 : 10) + digit;
    }
    // Zero would end the text, half a surrogate pair is no character, and Unicode ends at 10FFFF.
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return (value == 0 || surrogate || value > 0x10FFFF) ? 0 : value;
}

// The character an entity body (between '&' and ';') stands for; false when none.
bool DecodeEntity(const std::wstring& body, std::wstring& out) {
    static const struct { const wchar_t* name; wchar_t ch; } kNamed[] = {
        {L"amp", L'&'}, {L"quot", L'"'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"apos", L'\''},
    };
    for (const auto& named : kNamed) {
        if (body == named.name) {
            out += named.ch;
            return true;
        }
    }
    const unsigned long cp = ParseNumericReference(body);
    if (!cp) return false;
    AppendCodePoint(out, cp);
    return true;
}

constexpr size_t kLongestEntityBody = 10;  // "#x0010FFFF"

}  // namespace

CString EscapeXmlText(LPCWSTR text) {
    std::wstring out;
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        switch (*p) {
        case L'&': out += L"&amp;"; break;
        case L'"': out += L"&quot;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        default:
            // Control characters go out as numbers, a tab as &#9;, because the parser turns raw
            // tabs and line breaks into spaces.
            if (*p < 0x20) out += L"&#" + std::to_wstring(static_cast<unsigned>(*p)) + L";";
            else out += *p;
        }
    }
    return CString(out);
}

CString DecodeXmlEntities(LPCWSTR text) {
    const std::wstring in(text ? text : L"");
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'&') {
            const size_t semicolon = in.find(L';', i + 1);
            // The length limit keeps a bare '&' from pairing with a ';' far behind it.
            if (semicolon != std::wstring::npos && semicolon - i - 1 <= kLongestEntityBody &&
                DecodeEntity(in.substr(i + 1, semicolon - i - 1), out)) {
                // Continues after the ';', so the result is not decoded again: &amp;lt; gives &lt;
                // and not '<'.
                i = semicolon;
                continue;
            }
        }
        out += in[i];
    }
    return CString(out);
}

XmlTextEncoding DetectXmlTextEncoding(const BYTE* bytes, size_t size) {
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return XmlTextEncoding::utf16le;
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return XmlTextEncoding::unsupported;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return XmlTextEncoding::utf8;
    return XmlTextEncoding::ansi;
}

BOOL DecodeXmlFileText(const BYTE* bytes, size_t size, CString& text) {
    text.Empty();
    const XmlTextEncoding encoding = DetectXmlTextEncoding(bytes, size);
    switch (encoding) {
    case XmlTextEncoding::unsupported:
        return FALSE;
    case XmlTextEncoding::utf16le: {
        // Whole characters only: an odd last byte belongs to no character.
        const size_t count = (size - 2) / 2;
        // The mark was found, so size is at least 2; 7 bytes give (7 - 2) / 2 = 2 characters.
        std::wstring wide(count, L'\0');
        memcpy(&wide[0], bytes + 2, count * sizeof(wchar_t));
        text = CString(wide.c_str());  // up to the first NUL
        return TRUE;
    }
    case XmlTextEncoding::utf8:
    case XmlTextEncoding::ansi: {
        const size_t skip = encoding == XmlTextEncoding::utf8 ? 3 : 0;
        const char* start = reinterpret_cast<const char*>(bytes) + skip;
        const size_t length = strnlen(start, size - skip);
        // MultiByteToWideChar fails for length 0, so empty text is answered here; ParseFile then
        // reports an empty file.
        if (length == 0) return TRUE;
        if (length > static_cast<size_t>(INT_MAX)) return FALSE;
        const UINT codePage = encoding == XmlTextEncoding::utf8 ? CP_UTF8 : CP_ACP;
        // The first call only counts the characters; the second fills a buffer of that size.
        const int n = MultiByteToWideChar(codePage, 0, start, static_cast<int>(length), nullptr, 0);
        if (n <= 0) return FALSE;
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(codePage, 0, start, static_cast<int>(length), &wide[0], n);
        text = CString(wide.c_str());
        return TRUE;
    }
    }
    return FALSE;
}
