// CFtpFileObject: the transfer object for FTP URLs (WinInet, active mode, the
// system's preconfigured access).
//
// Open changes to the file's folder, lists the file for its size and time, and opens
// it for reading. A resumed transfer asks the server to restart at the offset (REST).
#pragma once

#include "framework/transfer/InternetSession.h"
#include "framework/transfer/TransferObject.h"

class CFtpFileObject : public CTransferObject {
public:
    CFtpFileObject();
    ~CFtpFileObject() override;

    bool Open(const char* url, const char* proxyUserName, const char* proxyPassword, const char* userName,
              const char* password);
    // The size the listing gave, -1 when the file was not listed.
    LONG GetRemoteSize() const { return m_remoteSize; }

protected:
    bool IsSourceOpen() const override { return m_file != nullptr; }
    CStringA SourceStamp() const override;
    LONG SourceLength() const override { return m_remoteSize; }
    bool SeekSource(LONG offset) override;
    int ReadSource(void* buffer, UINT size) override;
    bool PrepareResume(LONG offset) override;
    void ReleaseSource() override;
    void OnStartTransfer(int tag) override;
    int NoDestinationError() const override;
    int CopyError() const override;
    int DestinationError() const override;

private:
    bool Connect();
    bool ConnectAndOpen();
    bool OpenRemoteFile();

    CTransferLogin m_login;
    CStringA m_fileName;
    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
    HINTERNET m_file = nullptr;
    LONG m_remoteSize = -1;
    FILETIME m_remoteTime = {};
    // The server restarts the file at the resume offset.
    bool m_restarted = false;
};
