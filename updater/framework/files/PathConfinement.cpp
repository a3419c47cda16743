/*
 * These checks decide whether a URL or file name from downloaded data may be used, and build local
 * paths from accepted names. The plain name check is the centre: joining a path and naming a
 * download both go through it. Nothing here touches the disk or keeps state; the answer depends on
 * the text alone.
 */
#include "framework/files/PathConfinement.h"

#include <windows.h>

#include <cstring>

namespace {

bool StartsWithNoCase(const char* text, const char* prefix) { return _strnicmp(text, prefix, strlen(prefix)) == 0; }

bool IsDeviceName(const CStringA& name) {
    // "NUL.txt" names the device as well: only the part before the first dot counts.
    CStringA stem = name;
    const int dot = stem.Find('.');
    if (dot >= 0) stem = stem.Left(dot);
    // Blanks before the dot do not count either: "nul .txt" is cut to "nul " and then to "nul".
    stem.TrimRight();
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices)
        if (stem.CompareNoCase(device) == 0) return true;
    // Exactly four characters are needed, so "COM1" is a device but "COM10" is an ordinary name.
    if (stem.GetLength() == 4 && (StartsWithNoCase(stem, "COM") || StartsWithNoCase(stem, "LPT")) &&
        stem[3] >= '0' && stem[3] <= '9')
        return true;
    return false;
}

}  // namespace

bool IsAcceptedUpdateSource(const char* url) {
    if (!url || strchr(url, '\\')) return false;
    const char* rest = nullptr;
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (StartsWithNoCase(url, scheme)) {
            rest = url + strlen(scheme);
            break;
        }
    }
    if (!rest) return false;
    // A server must follow: "http:///x" or "http://" alone names none.
    return *rest && *rest != '/' && *rest != '?' && *rest != '#';
}

bool IsPlainFileName(const char* name) {
    if (!name || !*name) return false;
    const size_t length = strlen(name);
    // MAX_PATH - 16 is 244, so the longest accepted name has 243 characters, which leaves some
    // room for a folder.
    if (length >= MAX_PATH - 16) return false;
    // Without the cast, letters above 127 would be negative where char is signed and be refused as
    // control characters.
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || strchr("<>:\"/\\|?*", *c)) return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    // Windows drops a trailing dot or blank, so "a.dll." would name "a.dll".
    if (name[length - 1] == '.' || name[length - 1] == ' ') return false;
    return !IsDeviceName(name);
}

bool JoinInsideFolder(const char* folder, const char* name, CStringA& path) {
    if (!folder || !*folder || !IsPlainFileName(name)) return false;
    CStringA joined(folder);
    // Stripping first gives exactly one separator, for "C:\T" and "C:\T\" alike.
    joined.TrimRight('\\');
    joined += "\\";
    joined += name;
    if (joined.GetLength() >= MAX_PATH) return false;
    // The output is set only on success; after a refusal the caller's path is unchanged.
    path = joined;
    return true;
}

CStringA LocalNameForUrl(const char* url, const std::vector<CStringA>& taken, const char* fallback) {
    CStringA path(url ? url : "");
    // The query goes first, since it may hold slashes: "a.zip?p=x/y" must give "a.zip", not "y".
    const int end = path.FindOneOf("?#");
    if (end >= 0) path = path.Left(end);
    const int slash = path.ReverseFind('/');
    CStringA name = slash >= 0 ? path.Mid(slash + 1) : CStringA();
    // The fallback is not checked, so the caller has to pass a plain file name.
    if (!IsPlainFileName(name)) name = fallback;

    auto isTaken = [&taken](const CStringA& candidate) {
        for (const CStringA& other : taken)
            if (other.CompareNoCase(candidate) == 0) return true;
        return false;
    };
    if (!isTaken(name)) return name;
    const int dot = name.ReverseFind('.');
    // A dot in first place starts no extension: a taken ".cfg" becomes ".cfg-2", not "-2.cfg".
    const CStringA stem = dot > 0 ? name.Left(dot) : name;
    const CStringA extension = dot > 0 ? name.Mid(dot) : CStringA();
    // The loop ends because each number gives a new candidate and the list of taken names is
    // finite.
    for (int n = 2;; ++n) {
        CStringA candidate;
        candidate.Format("%s-%d%s", stem.GetString(), n, extension.GetString());
        if (!isTaken(candidate)) return candidate;
    }
}
