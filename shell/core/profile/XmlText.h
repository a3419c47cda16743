// Text helpers of the XML profile: escaping on write, entity decoding on read, and
// the decoding of a file's bytes into text.
#pragma once

#include <windows.h>

#include <cstddef>

#include "classlib/String.h"

// The text with &, ", <, > written as entities and every control character as a
// numeric reference, so any name or value survives a save and a load.
CString EscapeXmlText(LPCWSTR text);

// Replaces each entity of the text by its character, once: "&amp;lt;" becomes
// "&lt;", never "<". Known entities are the five named ones and numeric references;
// an '&' that starts none of them stays as it is.
CString DecodeXmlEntities(LPCWSTR text);

enum class XmlTextEncoding { ansi, utf16le, utf8, unsupported };

// The encoding a file's first bytes announce: FF FE is UTF-16 little-endian and
// EF BB BF UTF-8; FE FF (UTF-16 big-endian) is not supported; anything else is text
// in the system's ANSI code page.
XmlTextEncoding DetectXmlTextEncoding(const BYTE* bytes, size_t size);

// The file's bytes as UTF-16 text, up to the first NUL character (so trailing
// padding is ignored). FALSE for an unsupported encoding.
BOOL DecodeXmlFileText(const BYTE* bytes, size_t size, CString& text);
