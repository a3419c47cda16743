/*
 * Supplies the shared copy loop with bytes, length, stamp and times from a file opened by path.
 * Open runs on the caller's thread and leaves either a readable source or none; the copy then runs
 * on the object's thread through OnStartTransfer.
 */
#include "framework/transfer/NetworkFileObject.h"

#include <climits>

#include "framework/transfer/TransferMessages.h"
#include "framework/transfer/TransferSupport.h"

CNetworkFileObject::CNetworkFileObject() = default;

// Released here because the base destructor can no longer reach this class's ReleaseSource.
CNetworkFileObject::~CNetworkFileObject() { ReleaseSource(); }

bool CNetworkFileObject::Open(const char* path) {
    ReleaseSource();
    m_sourcePath = path ? path : "";
    if (!PathExists(m_sourcePath)) return false;
    auto source = std::make_unique<CFile>();
    if (!source->Open(CString(m_sourcePath), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        PostToOwner(WM_AU_ERROR, kErrFileCannotOpenSource, 0);
        return false;
    }
    m_source = std::move(source);
    return true;
}

LONG CNetworkFileObject::SourceLength() const {
    if (!m_source) return -1;
    const LONGLONG length = m_source->GetLength();
    // A length above LONG_MAX (2147483647) becomes -1, unknown, instead of wrapping to a wrong
    // value.
    return length >= 0 && length <= LONG_MAX ? static_cast<LONG>(length) : -1;
}

void CNetworkFileObject::SourceTimes(FILETIME& created, FILETIME& accessed, FILETIME& written) const {
    created = accessed = written = FILETIME{};
    if (m_source) GetFileTime(m_source->m_hFile, &created, &accessed, &written);
}

CStringA CNetworkFileObject::SourceStamp() const {
    FILETIME created, accessed, written;
    SourceTimes(created, accessed, written);
    // Only the modification time enters the stamp, so merely reading the source does not spoil a
    // later resume.
    return FormatResumeStamp(written);
}

bool CNetworkFileObject::SeekSource(LONG offset) { return m_source && m_source->Seek(offset, CFile::begin) == offset; }

int CNetworkFileObject::ReadSource(void* buffer, UINT size) {
    DWORD read = 0;
    // An error must give -1: ReadFile succeeds with 0 bytes at the end of the file, which CopyData
    // takes as a normal end.
    if (!m_source || !ReadFile(m_source->m_hFile, buffer, size, &read, nullptr)) return -1;
    return static_cast<int>(read);
}

void CNetworkFileObject::OnStartTransfer(int tag) {
    m_lastStep = 0;
    const LONG length = SourceLength();
    m_stepCount = GetProgressSteps(length);
    // The outcome is not needed: completion is posted in every case, after the error if the copy
    // failed, and alone if it was cancelled.
    CopyData(length);
    PostComplete(tag);
}

void CNetworkFileObject::OnDownloadWithoutSource() { PostToOwner(WM_AU_ERROR, kErrFileNoSource, 0); }

int CNetworkFileObject::NoDestinationError() const { return kErrFtpOrFileCopy; }
int CNetworkFileObject::CopyError() const { return kErrFtpOrFileCopy; }
int CNetworkFileObject::DestinationError() const { return kErrFtpOrFileCopy; }
