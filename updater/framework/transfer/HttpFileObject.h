// CHttpFileObject: the transfer object for HTTP and HTTPS URLs (WinInet).
//
// Open sends the GET request at once (through the proxy that CProxyInfo gives for
// the URL, answering a proxy's login request with the update settings' proxy login);
// the copy then reads the response. A resumed transfer asks for the rest of the file
// with a Range request that is honoured only when the file has not changed; a server
// that sends the whole file instead makes the transfer start over.
#pragma once

#include "framework/transfer/InternetSession.h"
#include "framework/transfer/TransferObject.h"

class CHttpFileObject : public CTransferObject {
public:
    CHttpFileObject();
    ~CHttpFileObject() override;

    // True when the request could be sent to the server (its answer is read later).
    bool Open(const char* url, const char* proxyUserName, const char* proxyPassword, const char* userName,
              const char* password);
    // The response's length, -1 when it has none (or one of 2 GB or more).
    LONG GetLength() const;

    // A request is sent at most this often (a proxy's login request repeats it).
    static constexpr int kMaxSends = 5;

protected:
    bool IsSourceOpen() const override { return m_request != nullptr; }
    CStringA SourceStamp() const override;
    LONG SourceLength() const override { return GetLength(); }
    bool SeekSource(LONG offset) override;
    int ReadSource(void* buffer, UINT size) override;
    bool PrepareResume(LONG offset) override;
    void ReleaseSource() override;
    void OnStartTransfer(int tag) override;
    void OnDownloadStart() override;
    void OnDownloadWithoutSource() override;
    void OnDestinationNotOpened() override;
    int NoDestinationError() const override;
    int CopyError() const override;
    int DestinationError() const override;

private:
    bool Connect();
    bool OpenRequest();
    bool SendWithProxyAuth(const char* extraHeaders);
    bool SetProxyCredentials();
    DWORD StatusCode() const;
    CStringA LastModified() const;

    CTransferLogin m_login;
    CStringA m_object;
    bool m_secure = false;
    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
    HINTERNET m_request = nullptr;
    int m_sendCount = 0;
    // The response to a Range request: the data starts at the resume offset.
    bool m_rangeRequested = false;
};
