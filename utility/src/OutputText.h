// Text results of the exports: narrow (ANSI code page) texts written with their
// terminator into a caller's buffer of a known size.
#pragma once

#include <windows.h>

#include <string>

#include "classlib/String.h"

// The longest beginning of text, in whole characters, whose narrow form has at most
// maxBytes bytes; whole tells whether that is all of it.
std::string NarrowPrefix(const CString& text, size_t maxBytes, bool& whole);

// Writes as much of text as fits in capacity bytes, cut at a character boundary.
void WriteTextCut(char* out, size_t capacity, const CString& text);
// Writes text when it fits whole, else an empty text (a cut path would name another
// folder). FALSE when it did not fit.
BOOL WriteTextWhole(char* out, size_t capacity, const CString& text);
