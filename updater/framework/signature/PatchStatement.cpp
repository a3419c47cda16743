/*
 * Builds the text that a patch signature covers and checks an open library against it.
 * VerifyPatchLibrary hashes the library through its handle, puts the digest into the statement
 * with the release's version and file name, and verifies the signature over that text, so a change
 * in any of these fails the check.
 */
#include "framework/signature/PatchStatement.h"

CStringA PatchStatement(const char* product, const char* version, const char* fileName, const Sha256Digest& library) {
    CStringA statement;
    statement.Format("Palmora patch library\nproduct: %s\nversion: %s\nfile: %s\nsha256: %s\n", product ? product : "",
                     version ? version : "", fileName ? fileName : "",
                     HexText(library.bytes, sizeof library.bytes).GetString());
    return statement;
}

SignatureCheck VerifyPatchLibrary(HANDLE library, const PatchRelease& release, const PublisherKey& key,
                                  ULONGLONG* verifiedBytes) {
    if (verifiedBytes) *verifiedBytes = 0;
    CStringA signature(release.signature);
    if (signature.Trim().IsEmpty()) return SignatureCheck::missing;
    // A statement needs all it states: a release without a version or name vouches
    // for nothing.
    if (release.version.IsEmpty() || release.fileName.IsEmpty()) return SignatureCheck::invalid;
    if (!CanCheckSignatures()) return SignatureCheck::unavailable;
    Sha256Digest digest;
    ULONGLONG size = 0;
    if (!ComputeFileSha256(library, digest, size)) return SignatureCheck::unreadable;
    const CStringA statement = PatchStatement(kPatchProduct, release.version, release.fileName, digest);
    const SignatureCheck check =
        VerifyBytesSignature(statement.GetString(), static_cast<size_t>(statement.GetLength()), signature, key);
    // The count stays 0 unless the check is valid, so a refused library's size is not handed out
    // as vouched for.
    if (check == SignatureCheck::valid && verifiedBytes) *verifiedBytes = size;
    return check;
}
