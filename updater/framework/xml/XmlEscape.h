// The escaping rules of CXmlDoc's texts.
#pragma once

#include "classlib/String.h"

// Element data: "<", "&" and ">" become "&lt;", "&amp;" and "&gt;"; quotes stay.
CStringA XmlEscapeData(const char* text);
// Attribute values: the three above and "'" and '"' as "&apos;" and "&quot;".
CStringA XmlEscapeAttribute(const char* text);
// Attribute values as read: the five named references, and decimal (up to seven
// digits) and hexadecimal (up to six) character references, become their characters
// in the ANSI code page. A reference to code 0, to a code beyond Unicode, or to a
// character the code page cannot represent stays as written, as does any other "&".
CStringA XmlDecodeAttribute(const char* text, int length);
