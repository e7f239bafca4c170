// DevFileSrv.exe FOLDER PROGRAM INFO [PORT]: the local file server of a
// development start.  Serves the data set in FOLDER (written by DevData.exe)
// and PROGRAM, the built client, as the program file under the program's
// own id, from 127.0.0.1 on PORT (default: a port the system chooses).
//
// Once it listens it writes INFO, two lines: the server's name
// ("127.0.0.1:port", the value of the client's QV_FILE_SERVER setting) and
// the SHA-256 of PROGRAM (the value of QV_IMAGE_SHA256, so the client
// trusts the unsigned program it installs from this server).  Then it
// serves until it is ended.  Loopback only: nothing else can reach it.
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/os/win32/ostrust.h"
#include "support/testdevdata.h"
#include "support/testfilesrv.h"

namespace {

bool ReadProgram(const wchar_t* path, std::vector<uint8_t>* data, wchar_t* hash) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0x3F00000;
    if (ok) {
        data->resize((size_t)size.QuadPart);
        DWORD got = 0;
        ok = ReadFile(file, data->data(), (DWORD)data->size(), &got, nullptr) && got == data->size();
    }
    ok = ok && OsTrustHashFile(file, hash);
    CloseHandle(file);
    return ok;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: DevFileSrv.exe FOLDER PROGRAM INFO [PORT]\n");
        return 2;
    }
    TestDevDataSet set;
    if (!TestDevDataReadFolder(argv[1], &set))
        return 1;
    std::vector<uint8_t> program;
    wchar_t hash[OS_TRUST_SHA256_CHARS + 1] = L"";
    if (!ReadProgram(argv[2], &program, hash)) {
        fprintf(stderr, "%ls cannot be read\n", argv[2]);
        return 1;
    }
    unsigned port = argc > 4 ? (unsigned)wcstoul(argv[4], nullptr, 10) : 0;
    if (port > 65535) {
        fprintf(stderr, "port %u out of range\n", port);
        return 2;
    }
    TestFileServer server(1, {port});
    if (!server.Port()) {
        fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    TestDevDataServe(&server, set, program);
    FILE* info = _wfopen(argv[3], L"w");
    if (!info) {
        fprintf(stderr, "%ls cannot be written\n", argv[3]);
        return 1;
    }
    fprintf(info, "%ls\n%ls\n", server.Name().c_str(), hash);
    fclose(info);
    printf("DevFileSrv: %u files and the program (%u bytes) on %ls\n", (unsigned)set.files.size(),
           (unsigned)program.size(), server.Name().c_str());
    fflush(stdout);
    for (;;)
        Sleep(60000);
}
