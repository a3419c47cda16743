// Checks of downloaded files against the publisher's signature, through Windows' own
// CNG: SHA-256 digests and ECDSA P-256 signatures (r then s, 32 bytes each, written as
// 128 hexadecimal digits).
//
// An update is trusted in two steps: a signed file (the version information, or the
// firmware's) names each further file with its SHA-256 digest and size, and each
// file is checked against that before it is used; a file that travels apart from a
// signed list (a patch library handed to the copy manager) carries a signature of its
// own. Nothing downloaded is unpacked, loaded, run or flashed before its check passed.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "framework/signature/PublisherKey.h"

enum class SignatureCheck : int {
    valid = 0,
    missing,      // no signature (an empty one, or no signature file)
    invalid,      // not a signature of this content by this key, or not a signature at all
    unreadable,   // the file could not be read whole
    mismatch,     // the file does not have the digest or size it must have
    unavailable,  // the system cannot check (no CNG: Windows XP)
};

struct Sha256Digest {
    BYTE bytes[32] = {};
};

// Whether this system can check signatures at all (Windows XP has no CNG).
bool CanCheckSignatures();
// The digest of a block of bytes; false when the system has no SHA-256.
bool ComputeSha256(const void* data, size_t size, Sha256Digest& digest);
// The digest and size of a file's whole content, read through an open handle.
bool ComputeFileSha256(HANDLE file, Sha256Digest& digest, ULONGLONG& size);
bool ComputeFileSha256(const char* path, Sha256Digest& digest, ULONGLONG& size);

// Whether signature is the key's signature of the digest.
SignatureCheck VerifyDigestSignature(const Sha256Digest& digest, const char* signature, const PublisherKey& key);
// Whether signature is the key's signature of a block of bytes (a file read whole
// before: the bytes that are checked are the bytes that are then read).
SignatureCheck VerifyBytesSignature(const void* data, size_t size, const char* signature, const PublisherKey& key);
// Whether signature is the key's signature of a file's whole content. The handle form
// lets a caller check exactly the file it holds open (and keeps others from changing it).
SignatureCheck VerifyFileSignature(HANDLE file, const char* signature, const PublisherKey& key);
SignatureCheck VerifyFileSignature(const char* path, const char* signature, const PublisherKey& key);
// The text of a signature file ("<file>.sig": the 128 digits); empty when it cannot
// be read or is far too long to be one.
CStringA ReadDetachedSignature(const char* signaturePath);
// The same with the signature in a file of its own ("<file>.sig": the 128 digits).
SignatureCheck VerifyDetachedSignature(const char* path, const char* signaturePath, const PublisherKey& key);
// Whether a file has the SHA-256 digest (64 hexadecimal digits) and size that a signed
// list gives it. A missing digest or size is a mismatch: the file is not vouched for.
SignatureCheck VerifyFileDigest(const char* path, const char* sha256, LONGLONG size);
// The same for a file held open (read whole through the handle).
SignatureCheck VerifyFileDigest(HANDLE file, const char* sha256, LONGLONG size);

// The signature file that goes with a downloaded file or URL.
CStringA SignaturePathOf(const char* pathOrUrl);
