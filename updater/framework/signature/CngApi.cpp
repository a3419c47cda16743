/*
 * Binds the bcrypt.dll functions once for the whole program and ties provider and key handles to a
 * scope. The handle classes reach that one binding through CCngApi::Get and release only a handle
 * that is not null.
 */
#include "framework/signature/CngApi.h"

const CCngApi& CCngApi::Get() {
    static const CCngApi api;
    return api;
}

CCngApi::CCngApi() {
    LoadFromSystemFolder(L"bcrypt.dll");
    const bool all = Bind(OpenAlgorithmProvider, "BCryptOpenAlgorithmProvider") &&
                     Bind(CloseAlgorithmProvider, "BCryptCloseAlgorithmProvider") &&
                     Bind(GetProperty, "BCryptGetProperty") && Bind(CreateHash, "BCryptCreateHash") &&
                     Bind(HashData, "BCryptHashData") && Bind(FinishHash, "BCryptFinishHash") &&
                     Bind(DestroyHash, "BCryptDestroyHash") && Bind(ImportKeyPair, "BCryptImportKeyPair") &&
                     Bind(DestroyKey, "BCryptDestroyKey") && Bind(VerifySignature, "BCryptVerifySignature");
    // Left out of all, so a bcrypt.dll without it still counts as bound; a caller has to test
    // SignHash for null first.
    Bind(SignHash, "BCryptSignHash");
    SetBound(all);
}

CCngAlgorithm::CCngAlgorithm(LPCWSTR algorithm) {
    const CCngApi& cng = CCngApi::Get();
    if (cng.IsLoaded() && cng.OpenAlgorithmProvider(&m_handle, algorithm, nullptr, 0) != 0) m_handle = nullptr;
}

CCngAlgorithm::~CCngAlgorithm() {
    if (m_handle) CCngApi::Get().CloseAlgorithmProvider(m_handle, 0);
}

CCngKey::~CCngKey() {
    if (m_handle) CCngApi::Get().DestroyKey(m_handle);
}
