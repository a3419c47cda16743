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

// The single mutations (exposed for the family rows that need one on purpose).
Bytes Truncate(const Bytes& in, CCaseRandom& random);
Bytes FlipBits(const Bytes& in, CCaseRandom& random);
Bytes OverwriteBytes(const Bytes& in, CCaseRandom& random);
Bytes InsertBytes(const Bytes& in, CCaseRandom& random);
Bytes DeleteRange(const Bytes& in, CCaseRandom& random);
Bytes RepeatChunk(const Bytes& in, CCaseRandom& random);
Bytes HugeLength(const Bytes& in, CCaseRandom& random);
Bytes ChangeEncoding(const Bytes& in, CCaseRandom& random);
Bytes NestDeep(const Bytes& in, const MutationHints& hints, CCaseRandom& random);
Bytes RandomNoise(CCaseRandom& random);

// Text helpers for seeds.
Bytes AsBytes(const std::string& text);
Bytes Utf16Le(const std::wstring& text, bool withMark);
