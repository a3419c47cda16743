// CNetworkFileObject: the transfer object for a local or UNC path. The copy takes
// the source's creation, access and modification times.
#pragma once

#include "framework/transfer/TransferObject.h"

class CNetworkFileObject : public CTransferObject {
public:
    CNetworkFileObject();
    ~CNetworkFileObject() override;

    // False when the path does not exist, or (reported as WM_AU_ERROR 6) when it
    // cannot be opened.
    bool Open(const char* path);
    LONG GetLength() const { return SourceLength(); }

protected:
    bool IsSourceOpen() const override { return m_source != nullptr; }
    CStringA SourceStamp() const override;
    LONG SourceLength() const override;
    bool SeekSource(LONG offset) override;
    int ReadSource(void* buffer, UINT size) override;
    void SourceTimes(FILETIME& created, FILETIME& accessed, FILETIME& written) const override;
    void ReleaseSource() override { m_source.reset(); }
    void OnStartTransfer(int tag) override;
    void OnDownloadWithoutSource() override;
    int NoDestinationError() const override;
    int CopyError() const override;
    int DestinationError() const override;

private:
    CStringA m_sourcePath;
    std::unique_ptr<CFile> m_source;
};
