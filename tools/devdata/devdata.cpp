// DevData.exe FOLDER: writes the development data set into FOLDER (created
// when missing): the interface data a start of the client reads, from the
// test fixture writers, as "deps.bin" and one "%08x.bin" per file id (see
// tests/support/testdevdata.h).  tools/run.sh runs it before it starts the
// local file server (DevFileSrv.exe).  The set is the legible one
// (TestUiDataOptions::legible): its glyph pages are drawn from DejaVu Sans
// (Debian's fonts-dejavu-core, which tools/deps.sh installs) and its
// strings read as English.
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>

#include <string>

#include "support/testdevdata.h"

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    if (argc != 2) {
        fprintf(stderr, "usage: DevData.exe FOLDER\n");
        return 2;
    }
    std::wstring folder = argv[1];
    CreateDirectoryW(folder.c_str(), nullptr);
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        fprintf(stderr, "%ls is no folder\n", folder.c_str());
        return 1;
    }
    TestUiDataOptions options;
    options.legible = true;
    const TestUiFiles uiFiles = TestUiDataBuild(options);
    if (uiFiles.empty()) {
        fprintf(stderr, "the glyph pages could not be drawn\n");
        return 1;
    }
    TestDevDataSet set = TestDevDataBuild(uiFiles);
    if (set.files.empty() || !TestDevDataWriteFolder(folder, set)) {
        fprintf(stderr, "the data set could not be written into %ls\n", folder.c_str());
        return 1;
    }
    size_t bytes = 0;
    for (const TestDevFile& file : set.files)
        bytes += file.data.size();
    printf("DevData: %u files, %u bytes in %ls\n", (unsigned)set.files.size(), (unsigned)bytes, folder.c_str());
    return 0;
}
