/*
 * Loads a file in one read and reports why it could not, and tests whether a path names a file.
 * The size limit is checked before memory is taken, and the buffer holds bytes only with status
 * ok.
 */
#include "profile/WholeFile.h"

#include "classlib/File.h"

WholeFileStatus ReadWholeFile(LPCWSTR path, size_t maxBytes, std::vector<BYTE>& bytes) {
    bytes.clear();
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        const DWORD error = GetLastError();
        return (!path || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? WholeFileStatus::notFound
                                                                                          : WholeFileStatus::cannotOpen;
    }
    const LONGLONG length = file.GetLength();
    if (length < 0) return WholeFileStatus::readFailed;
    if (length == 0) return WholeFileStatus::empty;
    if (static_cast<unsigned long long>(length) > maxBytes) return WholeFileStatus::tooLarge;

    bytes.resize(static_cast<size_t>(length));
    // The length was taken earlier; a file that shrank since then gives a short read, which counts
    // as a failure.
    if (file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) {
        bytes.clear();
        return WholeFileStatus::readFailed;
    }
    return WholeFileStatus::ok;
}

bool FileExists(LPCWSTR path) {
    if (!path) return false;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
