// What the publisher signs for a patch library ("PATCHSIG"): not the library's bare
// bytes, but a statement that binds them to one release of one product, so that a
// library signed for one version can never be applied as another (an older signed
// library named again is refused by the version it states):
//
//   Palmora patch library\n
//   product: Tapdeck\n
//   version: 1.30\n
//   file: Update.dll\n
//   sha256: <the library's SHA-256, 64 lower-case hexadecimal digits>\n
//
// The signature is the publisher's ECDSA P-256 signature of the statement's bytes
// (SHA-256 of them, r then s as 128 hexadecimal digits), as for any signed file. A
// signature of the bare library is no signature of a statement: it is refused.
// tools/update-signing.py writes the same statement.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "framework/signature/PublisherKey.h"
#include "framework/signature/UpdateSignature.h"

// The product every patch library of this system is signed for.
constexpr char kPatchProduct[] = "Tapdeck";

// What a patch library must have been signed for.
struct PatchRelease {
    CStringA version;    // the version it installs (the item's VERSION)
    CStringA fileName;   // its own name, as it stands in its archive
    CStringA signature;  // PATCHSIG
};

// The statement of a library with this digest.
CStringA PatchStatement(const char* product, const char* version, const char* fileName, const Sha256Digest& library);
// Whether the open library (read whole through its handle) is the one the release's
// signature vouches for. verifiedBytes, when given, receives how many bytes were read
// and vouched for (the library's size, bound by its digest).
SignatureCheck VerifyPatchLibrary(HANDLE library, const PatchRelease& release, const PublisherKey& key,
                                  ULONGLONG* verifiedBytes = nullptr);
