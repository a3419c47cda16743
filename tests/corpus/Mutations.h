// Mutations of valid files into bad ones: truncation, bit flips, overwritten and
// inserted bytes, repeated and deeply nested structures, wrong encodings and huge
// length fields. Each case applies one to three of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CaseRandom.h"

using Bytes = std::vector<uint8_t>;

// Hints a file family gives the mutations: the text that opens and closes one level
// of its structure (for deep nesting), and whether its text is UTF-16.
struct MutationHints {
    std::string open;   // e.g. "<a>"; empty: no nesting for this family
    std::string close;  // e.g. "</a>"
    bool utf16 = false;
};

// The mutated bytes and the names of the mutations applied, for the report.
Bytes Mutate(const Bytes& seed, const MutationHints& hints, CCaseRandom& random, std::string* applied);

// Text helpers for seeds.
Bytes AsBytes(const std::string& text);
Bytes Utf16Le(const std::wstring& text, bool withMark);
