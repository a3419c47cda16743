// updateserver.exe <folder>: serves a folder over HTTP and FTP on free local ports
// until Enter is pressed (for trying the updaters by hand).
#include <cstdio>

#include "updateserver/UpdateServerStandin.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: updateserver <folder>\n");
        return 2;
    }
    updserver::UpdateServer server(argv[1]);
    if (!server.Start()) {
        fprintf(stderr, "cannot open the listening sockets\n");
        return 1;
    }
    printf("%s\n%s\n", server.HttpUrl("/").c_str(), server.FtpUrl("/").c_str());
    fflush(stdout);
    getchar();
    server.Stop();
    return 0;
}
