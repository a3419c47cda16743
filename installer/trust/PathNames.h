// How Windows names a path: without regard to case, and in a long form that a short
// (8.3) name on the way stands for (a temporary folder is often named so).
#pragma once

#include <string>

namespace installtrust {

std::wstring Upper(std::wstring text);

// Whether two paths (or names) are the same to Windows.
bool SamePath(const std::wstring& a, const std::wstring& b);

// The path with each short name on the way written out; the path as given when the
// system cannot tell (it does not exist).
std::wstring LongForm(const std::wstring& path);

}  // namespace installtrust
