// CCngApi: the few functions of Windows' cryptography API (CNG, bcrypt.dll) that the
// updaters use to check what they download: SHA-256 and ECDSA P-256 verification.
// The library is bound at run time from the system folder, so the programs still
// start on a system without it (Windows XP); nothing can be checked there.
#pragma once

#include <windows.h>

#include <bcrypt.h>

#include "dll/Cdll.h"

class CCngApi : public Cdll {
public:
    // The program's binding, made on first use.
    static const CCngApi& Get();

    CCngApi();

    NTSTATUS(WINAPI* OpenAlgorithmProvider)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG) = nullptr;
    NTSTATUS(WINAPI* CloseAlgorithmProvider)(BCRYPT_ALG_HANDLE, ULONG) = nullptr;
    NTSTATUS(WINAPI* GetProperty)(BCRYPT_HANDLE, LPCWSTR, PUCHAR, ULONG, ULONG*, ULONG) = nullptr;
    NTSTATUS(WINAPI* CreateHash)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG) = nullptr;
    NTSTATUS(WINAPI* HashData)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG) = nullptr;
    NTSTATUS(WINAPI* FinishHash)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG) = nullptr;
    NTSTATUS(WINAPI* DestroyHash)(BCRYPT_HASH_HANDLE) = nullptr;
    NTSTATUS(WINAPI* ImportKeyPair)(BCRYPT_ALG_HANDLE, BCRYPT_KEY_HANDLE, LPCWSTR, BCRYPT_KEY_HANDLE*, PUCHAR, ULONG,
                                    ULONG) = nullptr;
    NTSTATUS(WINAPI* DestroyKey)(BCRYPT_KEY_HANDLE) = nullptr;
    NTSTATUS(WINAPI* VerifySignature)(BCRYPT_KEY_HANDLE, VOID*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG) = nullptr;
    // Only the tests sign (with a key of their own).
    NTSTATUS(WINAPI* SignHash)(BCRYPT_KEY_HANDLE, VOID*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG*, ULONG) = nullptr;
};

// An algorithm provider of CNG, closed with the scope.
class CCngAlgorithm {
public:
    explicit CCngAlgorithm(LPCWSTR algorithm);
    ~CCngAlgorithm();
    CCngAlgorithm(const CCngAlgorithm&) = delete;
    CCngAlgorithm& operator=(const CCngAlgorithm&) = delete;

    BCRYPT_ALG_HANDLE Handle() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    BCRYPT_ALG_HANDLE m_handle = nullptr;
};

// A key of CNG, destroyed with the scope.
class CCngKey {
public:
    CCngKey() = default;
    ~CCngKey();
    CCngKey(const CCngKey&) = delete;
    CCngKey& operator=(const CCngKey&) = delete;

    BCRYPT_KEY_HANDLE* Receive() { return &m_handle; }
    BCRYPT_KEY_HANDLE Handle() const { return m_handle; }

private:
    BCRYPT_KEY_HANDLE m_handle = nullptr;
};
