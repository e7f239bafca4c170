// Client data archive.
#include "qv/download/dnarchive.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospath.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"

namespace {

const unsigned DN_ARCHIVE_TRIES = 10;
const unsigned DN_ARCHIVE_RETRY_MS = 500;

HArchive s_archive;
CArchive* s_archiveInterface;
unsigned s_archiveRefCount;

// The archive beside the program: its folder, the product prefix, ".dat".
void DnArchiveGetPath(wchar_t* path, unsigned chars) {
    wchar_t dir[PATH_CHARS];
    PathGetProgramDir(dir, PATH_CHARS);
    PathAppend(path, dir, ProductGetPrefix(), chars);
    PathReplaceExtension(path, path, L".dat", chars);
}

bool DnArchiveOpenFile() {
    wchar_t path[PATH_CHARS];
    DnArchiveGetPath(path, PATH_CHARS);
    HArchive archive = nullptr;
    for (unsigned tries = 1; tries <= DN_ARCHIVE_TRIES; ++tries) {
        unsigned error = 0;
        archive = ArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        if (archive)
            break;
        // Only an administrator may be kept waiting for another program
        // to let go of the file; start-up quits silently for other users.
        if (tries == 1 && !OsIsAdmin())
            return false;
        if (tries < DN_ARCHIVE_TRIES)
            ExeSleep(DN_ARCHIVE_RETRY_MS);
    }
    if (!archive) {
        LogMsgW(LOG_SEVERITY_WARNING,
                L"Unable To Open Archive File\n\n%s is unable to access its archive file %s. Please verify "
                L"that this file is accessible and writeable, and that no other program is currently using it.",
                ProductGetName(), path);
        return false;
    }
    OsGrantFileAccess(path);
    FileSetDefaultArchive(archive);
    s_archive = archive;
    s_archiveInterface = static_cast<CArchive*>(FileGetArchive(archive));
    return true;
}

}  // namespace

bool DnArchiveOpen(bool open) {
    ++s_archiveRefCount;
    if (s_archive || !open)
        return true;
    return DnArchiveOpenFile();
}

void DnArchiveRelease() {
    ASSERT(s_archiveRefCount);
    if (!s_archiveRefCount)
        return;
    if (--s_archiveRefCount || !s_archive)
        return;
    FileArchiveSetAutoFlush(s_archive, true);
    HandleClose(s_archive);
    s_archive = nullptr;
    s_archiveInterface = nullptr;
}

void DnArchiveSetAutoFlush(bool on) {
    ASSERT(s_archive);
    ASSERT(s_archiveRefCount);
    if (!s_archive)
        return;
    FileArchiveSetAutoFlush(nullptr, on);
}

CArchive* DnArchiveGetInterface() {
    ASSERT(s_archiveInterface);
    ASSERT(s_archiveRefCount);
    return s_archiveInterface;
}
