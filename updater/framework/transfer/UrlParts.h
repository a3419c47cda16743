// Splitting a URL into what a connection needs, and the service kinds the download
// engine tells apart.
#pragma once

#include <windows.h>

#include "classlib/String.h"

enum ServiceType : int {
    kServiceFtp = 1,
    kServiceGopher = 2,
    kServiceHttp = 3,
    kServiceFile = 4097,
    kServiceMailto = 4098,
    kServiceNews = 4099,
    kServiceNntp = 4100,
    kServiceTelnet = 4101,
    kServiceWais = 4102,
    kServiceHttps = 4107,
};

struct CUrlParts {
    int service = 0;
    CStringA server;
    CStringA object;  // the path with its query, "/" at least
    WORD port = 0;
};

// Splits scheme://[user[:password]@]server[:port][/object]; false for a text that is
// no URL of a known scheme (the login part is dropped: it is never used).
bool SplitUrl(const char* url, CUrlParts& parts);
