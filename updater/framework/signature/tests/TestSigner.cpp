/*
 * Makes signatures and digests for the tests with the same hashing, statement and hex functions
 * the checks use, adding the signing step through CNG. The signing functions for files read the
 * bytes and pass them to those for memory, and every signature comes out of TestSignature. A
 * signing step that fails gives an empty string, which the checks report as missing rather than
 * invalid.
 */
#include "TestSigner.h"

#include <fstream>
#include <iterator>

#include "framework/signature/CngApi.h"
#include "framework/signature/PatchStatement.h"
#include "framework/signature/UpdateSignature.h"

namespace {

std::string FileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

PublisherKey TestPublisherKey() {
    PublisherKey key;
    ParsePublisherKey(kTestPublicKey, key);
    return key;
}

CStringA TestSignature(const std::string& bytes) {
    Sha256Digest digest;
    if (!ComputeSha256(bytes.data(), bytes.size(), digest)) return CStringA();
    // The private blob is the public one with the 32-byte scalar after X and Y.
    struct {
        BCRYPT_ECCKEY_BLOB header;
        BYTE xy[64];
        BYTE d[32];
    } blob = {{BCRYPT_ECDSA_PRIVATE_P256_MAGIC, 32}, {}, {}};
    const PublisherKey key = TestPublisherKey();
    memcpy(blob.xy, key.point, sizeof blob.xy);
    ParseHexBytes(kTestPrivateScalar, blob.d, sizeof blob.d);
    const CCngApi& cng = CCngApi::Get();
    CCngAlgorithm ecdsa(BCRYPT_ECDSA_P256_ALGORITHM);
    CCngKey privateKey;
    // SignHash does not count towards IsLoaded, so it may be null even when the provider opened.
    if (!ecdsa || !cng.SignHash ||
        cng.ImportKeyPair(ecdsa.Handle(), nullptr, BCRYPT_ECCPRIVATE_BLOB, privateKey.Receive(),
                          reinterpret_cast<PUCHAR>(&blob), sizeof blob, 0) != 0)
        return CStringA();
    BYTE signature[64];
    ULONG length = 0;
    // A P-256 signature is r and s of 32 bytes each; another length would not give the 128 digits
    // the checks parse.
    if (cng.SignHash(privateKey.Handle(), nullptr, digest.bytes, sizeof digest.bytes, signature, sizeof signature,
                     &length, 0) != 0 ||
        length != sizeof signature)
        return CStringA();
    return HexText(signature, sizeof signature);
}

CStringA TestFileSignature(const char* path) { return TestSignature(FileBytes(path)); }

CStringA TestPatchSignature(const char* version, const char* fileName, const std::string& library) {
    Sha256Digest digest;
    if (!ComputeSha256(library.data(), library.size(), digest)) return CStringA();
    // Built by the function VerifyPatchLibrary uses, so both sides work on the same bytes.
    const CStringA statement = PatchStatement(kPatchProduct, version, fileName, digest);
    return TestSignature(std::string(statement.GetString(), static_cast<size_t>(statement.GetLength())));
}

CStringA TestFilePatchSignature(const char* version, const char* fileName, const char* path) {
    return TestPatchSignature(version, fileName, FileBytes(path));
}

void SignTestFile(const char* path) {
    const CStringA signature = TestFileSignature(path);
    // Binary mode keeps the line break as written; ParseHexBytes trims it when the signature is
    // checked.
    std::ofstream file(SignaturePathOf(path).GetString(), std::ios::binary | std::ios::trunc);
    file << signature.GetString() << "\r\n";
}

CStringA TestFileSha256(const char* path) {
    Sha256Digest digest;
    ULONGLONG size = 0;
    return ComputeFileSha256(path, digest, size) ? HexText(digest.bytes, sizeof digest.bytes) : CStringA();
}
