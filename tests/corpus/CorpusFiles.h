// File helpers the corpus's families share: whole files in and out, the files below
// a folder, removing a case's folder, and paths as printable text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The file's bytes; *exists (when given) tells a missing file from an empty one.
Bytes ReadFileBytes(const std::wstring& path, bool* exists = nullptr);
// Replaces the file; false when it could not be written whole.
bool WriteFileBytes(const std::wstring& path, const Bytes& bytes);
// Every file below the folder, as paths relative to it starting with prefix (folders
// themselves are not listed: they hold nothing to lose or half-write).
void ListFilesBelow(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>* files);
// The path with every character outside ASCII as '?', for the report.
std::string Printable(const std::wstring& text);
