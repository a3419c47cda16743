/*
 * Hashes memory or files with SHA-256 through CNG and checks the digest against an ECDSA signature
 * or an expected digest and size. The signature checks for bytes and files end in
 * VerifyDigestSignature, and the path forms open the file and pass its handle on, so one open
 * handle serves the whole read. A blank signature is missing and a malformed listed digest is a
 * mismatch even where CNG cannot be used.
 */
#include "framework/signature/UpdateSignature.h"

#include <vector>

#include "framework/signature/CngApi.h"
#include "profile/WholeFile.h"

namespace {

constexpr size_t kSignatureBytes = 64;
// A signature file holds 128 digits and perhaps a line break; anything longer is not one.
constexpr size_t kMaxSignatureFileBytes = 1024;
constexpr DWORD kChunkBytes = 64 * 1024;

// A SHA-256 hash object of CNG, fed in pieces.
class CSha256 {
public:
    // Any failed step leaves m_hash null, and Add and Finish then return false, so callers need no
    // separate check after construction.
    CSha256() : m_algorithm(BCRYPT_SHA256_ALGORITHM) {
        const CCngApi& cng = CCngApi::Get();
        if (!m_algorithm) return;
        DWORD objectSize = 0, got = 0;
        if (cng.GetProperty(m_algorithm.Handle(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
                            sizeof objectSize, &got, 0) != 0)
            return;
        // Windows Vista wants the caller to supply the hash object's memory.
        m_object.resize(objectSize);
        if (cng.CreateHash(m_algorithm.Handle(), &m_hash, m_object.data(), objectSize, nullptr, 0, 0) != 0)
            m_hash = nullptr;
    }
    // This body runs before the members go, so the hash is destroyed while its memory in m_object
    // and its provider still exist.
    ~CSha256() {
        if (m_hash) CCngApi::Get().DestroyHash(m_hash);
    }
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    // The cast is needed because CNG's parameter is not const; hashing only reads the data.
    bool Add(const void* data, ULONG size) {
        return m_hash && CCngApi::Get().HashData(m_hash, static_cast<PUCHAR>(const_cast<void*>(data)), size, 0) == 0;
    }
    // Ends the hash: CNG takes no more data into this object afterwards, so a second digest needs
    // a new CSha256.
    bool Finish(Sha256Digest& digest) {
        return m_hash && CCngApi::Get().FinishHash(m_hash, digest.bytes, sizeof digest.bytes, 0) == 0;
    }

private:
    CCngAlgorithm m_algorithm;
    std::vector<UCHAR> m_object;
    BCRYPT_HASH_HANDLE m_hash = nullptr;
};

// An open file, closed with the scope.
class COpenFile {
public:
    // Sharing only reads keeps others from writing to or deleting the file while it is open. The
    // open fails if someone already holds the file open for writing.
    explicit COpenFile(const char* path)
        : m_handle(CreateFileA(path ? path : "", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {}
    ~COpenFile() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    COpenFile(const COpenFile&) = delete;
    COpenFile& operator=(const COpenFile&) = delete;
    HANDLE Handle() const { return m_handle; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

bool IsBlank(const char* text) {
    if (!text) return true;
    CStringA trimmed(text);
    return trimmed.Trim().IsEmpty();
}

}  // namespace

bool CanCheckSignatures() { return CCngApi::Get().IsLoaded(); }

bool ComputeSha256(const void* data, size_t size, Sha256Digest& digest) {
    CSha256 hash;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
        // Add takes a ULONG, so a size_t length is cut into pieces: 70000 bytes go in as 65536 and
        // then 4464. A size of 0 skips the loop and gives the digest of empty input.
        const ULONG piece = size > kChunkBytes ? kChunkBytes : static_cast<ULONG>(size);
        if (!hash.Add(bytes, piece)) return false;
        bytes += piece;
        size -= piece;
    }
    return hash.Finish(digest);
}

bool ComputeFileSha256(HANDLE file, Sha256Digest& digest, ULONGLONG& size) {
    size = 0;
    LARGE_INTEGER start = {};
    // Rewinding makes the digest cover the whole file wherever the caller's position was, and lets
    // one handle be checked several times.
    if (file == INVALID_HANDLE_VALUE || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    CSha256 hash;
    std::vector<BYTE> buffer(kChunkBytes);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), kChunkBytes, &read, nullptr)) return false;
        // A successful read of 0 bytes is the end of the file.
        if (read == 0) break;
        if (!hash.Add(buffer.data(), read)) return false;
        // Counted from the bytes hashed, so size and digest describe the same content.
        size += read;
    }
    return hash.Finish(digest);
}

bool ComputeFileSha256(const char* path, Sha256Digest& digest, ULONGLONG& size) {
    COpenFile file(path);
    return file.IsOpen() && ComputeFileSha256(file.Handle(), digest, size);
}

SignatureCheck VerifyDigestSignature(const Sha256Digest& digest, const char* signature, const PublisherKey& key) {
    if (IsBlank(signature)) return SignatureCheck::missing;
    BYTE rs[kSignatureBytes];
    // Only exactly 128 digits, blanks around them aside, get past here; 126 digits or a letter
    // such as z are invalid without a call to CNG.
    if (!ParseHexBytes(signature, rs, sizeof rs)) return SignatureCheck::invalid;
    if (!CanCheckSignatures()) return SignatureCheck::unavailable;
    CCngAlgorithm ecdsa(BCRYPT_ECDSA_P256_ALGORITHM);
    if (!ecdsa) return SignatureCheck::unavailable;

    // CNG expects the header, X and Y in one unbroken block; 32 is the length of each coordinate
    // in bytes. Padding would shift them, hence the assertion on 64 bytes beyond the header.
    struct {
        BCRYPT_ECCKEY_BLOB header;
        BYTE point[64];
    } blob = {{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32}, {}};
    static_assert(sizeof(blob) == sizeof(BCRYPT_ECCKEY_BLOB) + 64, "the key blob is its header and X, Y");
    memcpy(blob.point, key.point, sizeof blob.point);
    const CCngApi& cng = CCngApi::Get();
    CCngKey publicKey;
    if (cng.ImportKeyPair(ecdsa.Handle(), nullptr, BCRYPT_ECCPUBLIC_BLOB, publicKey.Receive(),
                          reinterpret_cast<PUCHAR>(&blob), sizeof blob, 0) != 0)
        return SignatureCheck::invalid;  // no point of the curve: nothing it could vouch for
    // A copy, because VerifySignature takes a pointer that is not const.
    Sha256Digest hashed = digest;
    const NTSTATUS status =
        cng.VerifySignature(publicKey.Handle(), nullptr, hashed.bytes, sizeof hashed.bytes, rs, sizeof rs, 0);
    // Every status other than 0 counts as invalid, so an error inside CNG does not pass as valid.
    return status == 0 ? SignatureCheck::valid : SignatureCheck::invalid;
}

SignatureCheck VerifyBytesSignature(const void* data, size_t size, const char* signature, const PublisherKey& key) {
    if (IsBlank(signature)) return SignatureCheck::missing;
    if (!CanCheckSignatures()) return SignatureCheck::unavailable;
    Sha256Digest digest;
    if (!ComputeSha256(data, size, digest)) return SignatureCheck::unavailable;
    return VerifyDigestSignature(digest, signature, key);
}

SignatureCheck VerifyFileSignature(HANDLE file, const char* signature, const PublisherKey& key) {
    if (IsBlank(signature)) return SignatureCheck::missing;
    if (!CanCheckSignatures()) return SignatureCheck::unavailable;
    Sha256Digest digest;
    ULONGLONG size = 0;
    if (!ComputeFileSha256(file, digest, size)) return SignatureCheck::unreadable;
    return VerifyDigestSignature(digest, signature, key);
}

SignatureCheck VerifyFileSignature(const char* path, const char* signature, const PublisherKey& key) {
    COpenFile file(path);
    // Tested first, so a file that cannot be opened is unreadable even when the signature is
    // blank.
    if (!file.IsOpen()) return SignatureCheck::unreadable;
    return VerifyFileSignature(file.Handle(), signature, key);
}

CStringA ReadDetachedSignature(const char* signaturePath) {
    std::vector<BYTE> bytes;
    if (ReadWholeFile(CString(signaturePath ? signaturePath : ""), kMaxSignatureFileBytes, bytes) !=
        WholeFileStatus::ok)
        return CStringA();
    // The length is passed because the vector holds plain bytes, with no promise of a terminating
    // null.
    return CStringA(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

SignatureCheck VerifyDetachedSignature(const char* path, const char* signaturePath, const PublisherKey& key) {
    const CStringA signature = ReadDetachedSignature(signaturePath);
    if (signature.IsEmpty()) return SignatureCheck::missing;
    return VerifyFileSignature(path, signature, key);
}

SignatureCheck VerifyFileDigest(HANDLE file, const char* sha256, LONGLONG size) {
    Sha256Digest expected;
    // A negative size is refused here because the later cast to ULONGLONG would turn -1 into a
    // huge number.
    if (!sha256 || !ParseHexBytes(sha256, expected.bytes, sizeof expected.bytes) || size < 0)
        return SignatureCheck::mismatch;
    if (!CanCheckSignatures()) return SignatureCheck::unavailable;
    Sha256Digest actual;
    ULONGLONG actualSize = 0;
    if (!ComputeFileSha256(file, actual, actualSize)) return SignatureCheck::unreadable;
    if (actualSize != static_cast<ULONGLONG>(size) || memcmp(actual.bytes, expected.bytes, sizeof actual.bytes) != 0)
        return SignatureCheck::mismatch;
    return SignatureCheck::valid;
}

SignatureCheck VerifyFileDigest(const char* path, const char* sha256, LONGLONG size) {
    COpenFile file(path);
    // These tests repeat the handle form's order, so a bad digest or size is a mismatch whether or
    // not the file can be opened, and a system without CNG is reported before an unreadable file.
    if (!file.IsOpen()) {
        Sha256Digest expected;
        if (!sha256 || !ParseHexBytes(sha256, expected.bytes, sizeof expected.bytes) || size < 0)
            return SignatureCheck::mismatch;
        return CanCheckSignatures() ? SignatureCheck::unreadable : SignatureCheck::unavailable;
    }
    return VerifyFileDigest(file.Handle(), sha256, size);
}

// The suffix follows the whole name, extension included: verinfo.xml gives verinfo.xml.sig.
CStringA SignaturePathOf(const char* pathOrUrl) { return CStringA(pathOrUrl ? pathOrUrl : "") + ".sig"; }
