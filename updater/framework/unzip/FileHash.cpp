/*
 * Hashes a file in 64 KB chunks through the Windows CryptoAPI and compares the digest with
 * expected text, an empty digest being the sign of failure between the two functions.
 */
#include "framework/unzip/FileHash.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

CStringA FileSha256(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return CStringA();
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    CStringA result;
    // Both handles start at 0, so the cleanup at the end releases just what was acquired,
    // whichever call fails.
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
        std::vector<BYTE> buffer(65536);
        DWORD read = 0;
        bool ok = true;
        while (ok && ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0)
            ok = CryptHashData(hash, buffer.data(), read, 0) != FALSE;
        BYTE digest[32];
        DWORD length = sizeof digest;
        if (ok && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0) && length == sizeof digest) {
            for (BYTE b : digest) {
                CStringA hex;
                // Two digits per byte keep the leading zero: 0x0A gives "0a".
                hex.Format("%02x", b);
                result += hex;
            }
        }
    }
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
    CloseHandle(file);
    return result;
}

bool FileMatchesSha256(const char* path, const CStringA& expected) {
    CStringA wanted = expected;
    wanted.Trim();
    const CStringA actual = FileSha256(path);
    // Without the empty test, a failed hash would match an empty expected text.
    return !actual.IsEmpty() && actual.CompareNoCase(wanted) == 0;
}
