// CInternet: the download engine between the updaters' workers and the transfer
// objects. It owns one transfer object per kind of source (HTTP/HTTPS, FTP, local or
// UNC file), each on its own thread, picks the one that suits a URL, opens it and
// starts the transfer, answers the size of a remote file, and cancels transfers
// through one event.
//
// The engine serves a program for its whole life: StopAll ends and frees the transfer
// objects, and the next transfer or size query starts new ones, so a second check or
// download in the same process works like the first.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "classlib/Sync.h"
#include "classlib/Thread.h"
#include "framework/transfer/UrlParts.h"

class CFtpFileObject;
class CHttpFileObject;
class CNetworkFileObject;

class CInternet {
public:
    // The program's engine, created on first use (before any worker uses it) and kept
    // until the program ends.
    static CInternet* GetInstance();

    // Starts the three transfer threads and creates the cancel event.
    CInternet();
    ~CInternet();
    CInternet(const CInternet&) = delete;
    CInternet& operator=(const CInternet&) = delete;

    // The thread that receives every transfer's reports.
    void SetOwnerThread(CWinThread* owner);
    void SetProxyLogin(const char* userName, const char* password);

    // Starts one transfer of url into destination. True when it started: the transfer
    // object then reports by its messages, failures included. False for a URL of no
    // usable kind or a source that cannot be opened; nothing reaches the owner then.
    bool DownloadFile(const char* url, const char* destination, bool resume, int tag);
    // The size of the file at url (opened, measured, closed); -1 when it cannot be
    // found. An HTTP error page gives its own length.
    LONG GetRemoteFileSize(const char* url);
    // The kind of source: an existing local or UNC path is a file; otherwise the URL's
    // scheme, or a file for a text that is no URL.
    static int GetServiceType(const char* url);

    // Signals the cancel event: a running copy stops after its current chunk.
    void Cancel();
    // Cancel, then close every transfer object's source.
    void AbortAll();
    // Cancel, then end and free every transfer object; the next transfer starts new ones.
    void StopAll();

    HANDLE GetCancelEvent() const { return m_cancelEvent; }
    // Whether a transfer object has a copy that has not reported yet.
    bool IsTransferRunning() const;

private:
    // Starts the transfer objects that are missing (after StopAll), with the owner.
    void EnsureTransferObjects();

    // Guards the object pointers against a StopAll from another thread.
    mutable CCriticalSection m_lock;
    CWinThread* m_owner = nullptr;
    CHttpFileObject* m_http = nullptr;
    CFtpFileObject* m_ftp = nullptr;
    CNetworkFileObject* m_file = nullptr;
    CStringA m_proxyUserName, m_proxyPassword;
    CStringA m_httpUserName, m_httpPassword;
    CStringA m_ftpUserName, m_ftpPassword;
    HANDLE m_cancelEvent = nullptr;
};
