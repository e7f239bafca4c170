// Storage layer: the open-target table, stand-alone disk files, locked
// buffers and text decoding.  Disk files are read and written with
// synchronous system calls under the storage lock.
#include "base/rtl/exe/exefile.h"

#include "base/os/win32/exe/exeio.h"

#include <windows.h>
#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"

// Disk errors come from the worker file operations' mapping.
static_assert((unsigned)STORAGE_ERROR_NOT_FOUND == (unsigned)EXE_FILE_ERROR_NOT_FOUND &&
                  (unsigned)STORAGE_ERROR_GENERAL == (unsigned)EXE_FILE_ERROR_GENERAL &&
                  (unsigned)STORAGE_ERROR_ACCESS == (unsigned)EXE_FILE_ERROR_ACCESS &&
                  (unsigned)STORAGE_ERROR_SHARING == (unsigned)EXE_FILE_ERROR_SHARING,
              "storage and file error codes agree");
#include "base/rtl/str.h"

namespace {

// ---- Locked buffers ---------------------------------------------------------
// A buffer is one heap block: this header, then the data.  Each holder (the
// file that owns it, every lock handed out) counts one reference.

const uint32_t BUFFER_MAGIC = 0x46554258;    // "XBUF"

struct BufferHeader {
    uint32_t magic;
    volatile long refs;
    uint32_t bytes;
    uint32_t reserved;      // keeps the data 16-byte aligned on 64-bit
};
static_assert(sizeof(BufferHeader) == 16, "buffer header size");

BufferHeader* BufferAlloc(unsigned bytes) {
    BufferHeader* header = (BufferHeader*)ALLOC(sizeof(BufferHeader) + (size_t)bytes, 0);
    if (!header)
        return nullptr;
    header->magic = BUFFER_MAGIC;
    header->refs = 1;
    header->bytes = bytes;
    header->reserved = 0;
    return header;
}

void* BufferData(BufferHeader* header) {
    return header + 1;
}

BufferHeader* BufferFromData(const void* data) {
    BufferHeader* header = (BufferHeader*)data - 1;
    return header;
}

void BufferAddRef(BufferHeader* header) {
    InterlockedIncrement(&header->refs);
}

void BufferRelease(BufferHeader* header) {
    if (!InterlockedDecrement(&header->refs)) {
        header->magic = 0;
        FREE(header);
    }
}

// ---- Open targets -----------------------------------------------------------

enum TargetKind : unsigned {
    TARGET_STANDALONE = 0,
    TARGET_ARCHIVE = 1,
};

class CIoTarget : public THashTableNode<CIoTarget, CHashKeyStrI> {
public:
    CIoTarget(TargetKind kind) : m_kind(kind), m_refs(1), m_handle(INVALID_HANDLE_VALUE),
                                 m_writable(false), m_openError(0) {}
    virtual ~CIoTarget() {}

    static void* operator new(size_t bytes) { return ALLOC(bytes, 0); }
    static void operator delete(void* block) { FREE(block); }

    TargetKind m_kind;
    unsigned m_refs;            // under the storage lock
    HANDLE m_handle;
    bool m_writable;            // opened read-write
    unsigned m_openError;       // why it is not writable
};

// The storage lock and the table of open targets by full path.
struct StorageState {
    CRITICAL_SECTION lock;
    THashTable<CIoTarget, CHashKeyStrI> targets;
    StorageState() { InitializeCriticalSection(&lock); }
    ~StorageState() { DeleteCriticalSection(&lock); }
};

// Never destroyed: handles may still close files while the process exits.
alignas(StorageState) unsigned char s_stateStorage[sizeof(StorageState)];

StorageState& State() {
    static StorageState* s_state = new (s_stateStorage) StorageState;
    return *s_state;
}

class CStorageLock {
public:
    CStorageLock() { EnterCriticalSection(&State().lock); }
    ~CStorageLock() { LeaveCriticalSection(&State().lock); }
};


uint64_t FileTimeNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime;
}

bool WriteAt(HANDLE handle, uint64_t offset, const void* data, unsigned bytes) {
    LARGE_INTEGER position;
    position.QuadPart = (LONGLONG)offset;
    if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN))
        return false;
    const char* cursor = (const char*)data;
    while (bytes) {
        DWORD written = 0;
        if (!WriteFile(handle, cursor, bytes, &written, nullptr) || !written)
            return false;
        cursor += written;
        bytes -= written;
    }
    return true;
}

bool TruncateAt(HANDLE handle, uint64_t size) {
    LARGE_INTEGER position;
    position.QuadPart = (LONGLONG)size;
    return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

}  // namespace

// ---- Stand-alone files ------------------------------------------------------

class CStandaloneFile : public CIoTarget {
public:
    CStandaloneFile() : CIoTarget(TARGET_STANDALONE), m_buffer(nullptr), m_highestEnd(0),
                        m_logicalSize(0), m_changeStamp(0) {}
    ~CStandaloneFile() override {
        if (m_buffer)
            BufferRelease(m_buffer);
        if (m_handle != INVALID_HANDLE_VALUE) {
            // A plain rewrite shorter than the file leaves the old tail until
            // the file is closed.
            if (m_writable && m_logicalSize < m_highestEnd && !TruncateAt(m_handle, m_logicalSize))
                LogMsgW(LOG_SEVERITY_WARNING, L"Storage: cannot set the size of '%s' (error %u)",
                        GetString(), (unsigned)GetLastError());
            CloseHandle(m_handle);
        }
    }

    bool ReadAll(unsigned* error);
    void Write(const void* data, unsigned bytes, bool ordered);

    BufferHeader* m_buffer;     // the whole content, or null before a read
    uint64_t m_highestEnd;      // highest end written (the size when opened)
    uint64_t m_logicalSize;     // size of the content (the size when opened)
    uint64_t m_changeStamp;
};

bool CStandaloneFile::ReadAll(unsigned* error) {
    if (m_logicalSize > 0xFFFFFFFFull) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Storage: '%s' is too large to load", GetString());
        *error = STORAGE_ERROR_GENERAL;
        return false;
    }
    unsigned bytes = (unsigned)m_logicalSize;
    BufferHeader* buffer = BufferAlloc(bytes);
    if (!buffer) {
        *error = STORAGE_ERROR_GENERAL;
        return false;
    }
    LARGE_INTEGER start;
    start.QuadPart = 0;
    unsigned done = 0;
    if (SetFilePointerEx(m_handle, start, nullptr, FILE_BEGIN)) {
        char* cursor = (char*)BufferData(buffer);
        while (done < bytes) {
            DWORD read = 0;
            if (!ReadFile(m_handle, cursor + done, bytes - done, &read, nullptr) || !read)
                break;
            done += read;
        }
    }
    if (done < bytes) {
        // The file shrank under us or the read failed: keep what is there.
        DWORD systemError = GetLastError();
        LogMsgW(LOG_SEVERITY_WARNING, L"Storage: read of '%s' failed (error %u)", GetString(),
                (unsigned)systemError);
        memset((char*)BufferData(buffer) + done, 0, bytes - done);
    }
    m_buffer = buffer;
    return true;
}

void CStandaloneFile::Write(const void* data, unsigned bytes, bool ordered) {
    BufferHeader* buffer = BufferAlloc(bytes);
    if (!buffer)
        return;
    if (bytes)
        memcpy(BufferData(buffer), data, bytes);
    if (m_buffer)
        BufferRelease(m_buffer);
    m_buffer = buffer;

    uint64_t oldSize = m_logicalSize;
    bool ok = true;
    if (ordered && bytes != oldSize) {
        if (oldSize >= bytes) {
            // Shrinking: the new content, then the cut.
            ok = (!bytes || WriteAt(m_handle, 0, data, bytes)) && TruncateAt(m_handle, bytes);
            if (ok)
                m_highestEnd = bytes;
        } else {
            // Growing: the new tail reaches the disk before the head is
            // overwritten.
            ok = WriteAt(m_handle, oldSize, (const char*)data + oldSize, bytes - (unsigned)oldSize);
            if (ok && oldSize)
                ok = FlushFileBuffers(m_handle) && WriteAt(m_handle, 0, data, (unsigned)oldSize);
            if (m_highestEnd < bytes)
                m_highestEnd = bytes;
        }
    } else if (bytes) {
        ok = WriteAt(m_handle, 0, data, bytes);
        if (m_highestEnd < bytes)
            m_highestEnd = bytes;
    }
    if (!ok)
        LogMsgW(LOG_SEVERITY_WARNING, L"Storage: write of '%s' failed (error %u)", GetString(),
                (unsigned)GetLastError());
    m_logicalSize = bytes;
    uint64_t now = FileTimeNow();
    m_changeStamp = now > m_changeStamp ? now : m_changeStamp + 1;
}

CStandaloneFile* StandaloneFileOpen(const wchar_t* fullPath, unsigned flags, unsigned* error) {
    ASSERT(fullPath);
    unsigned localError = 0;
    if (!error)
        error = &localError;
    if (!fullPath) {
        *error = STORAGE_ERROR_GENERAL;
        return nullptr;
    }

    CStorageLock lock;
    StorageState& state = State();
    CStandaloneFile* file = nullptr;
    if (CIoTarget* target = state.targets.Find(fullPath)) {
        if (target->m_kind != TARGET_STANDALONE) {
            *error = STORAGE_ERROR_SHARING;
            return nullptr;
        }
        if ((flags & FILE_OPEN_WRITE) && !target->m_writable) {
            *error = target->m_openError;
            return nullptr;
        }
        file = static_cast<CStandaloneFile*>(target);
        ++file->m_refs;
    } else {
        HANDLE handle = INVALID_HANDLE_VALUE;
        unsigned openError = 0;
        bool writable = false;
        DWORD attributes = OsGetFileAttributes(fullPath);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            *error = STORAGE_ERROR_NOT_FOUND;      // not a disk file
            return nullptr;
        }
        if (flags & FILE_OPEN_READ_SHARED) {
            openError = STORAGE_ERROR_SHARING;
        } else {
            handle = OsCreateFile(fullPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  (flags & FILE_OPEN_WRITE) ? OPEN_ALWAYS : OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE)
                writable = true;
            else
                openError = ExeFileMapError(GetLastError());
        }
        if (handle == INVALID_HANDLE_VALUE) {
            if ((flags & FILE_OPEN_WRITE) || openError == STORAGE_ERROR_NOT_FOUND) {
                *error = openError;
                return nullptr;
            }
            handle = OsCreateFile(fullPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                *error = ExeFileMapError(GetLastError());
                return nullptr;
            }
        }
        LARGE_INTEGER size;
        FILETIME writeTime;
        if (!GetFileSizeEx(handle, &size))
            size.QuadPart = 0;
        if (!GetFileTime(handle, nullptr, nullptr, &writeTime))
            writeTime.dwLowDateTime = writeTime.dwHighDateTime = 0;

        file = new CStandaloneFile;
        file->m_handle = handle;
        file->m_writable = writable;
        file->m_openError = openError;
        file->m_logicalSize = file->m_highestEnd = (uint64_t)size.QuadPart;
        file->m_changeStamp = ((uint64_t)writeTime.dwHighDateTime << 32) | writeTime.dwLowDateTime;
        file->SetString(fullPath);
        state.targets.Add(file);
        *error = openError;
    }

    if ((flags & FILE_OPEN_READ) && !file->m_buffer && !file->ReadAll(error)) {
        if (!--file->m_refs)
            delete file;
        return nullptr;
    }
    return file;
}

bool StandaloneFileIsLoaded(CStandaloneFile* file) {
    ASSERT(file);
    return file != nullptr;     // reads are done before the open returns
}

const void* ArchiveFileGetBuffer(CStandaloneFile* file, unsigned* bytes) {
    ASSERT(file);
    ASSERT(bytes);
    if (bytes)
        *bytes = 0;
    if (!file)
        return nullptr;
    CStorageLock lock;
    if (!file->m_buffer) {
        // Opened without FILE_OPEN_READ and never written: load it now.
        unsigned error = 0;
        if (!file->ReadAll(&error))
            return nullptr;
    }
    BufferAddRef(file->m_buffer);
    if (bytes)
        *bytes = file->m_buffer->bytes;
    return BufferData(file->m_buffer);
}

void ArchiveFileWriteData(CStandaloneFile* file, const void* buffer, unsigned bytes, bool ordered) {
    ASSERT(file);
    ASSERT(buffer || !bytes);
    if (!file || (!buffer && bytes))
        return;
    CStorageLock lock;
    ASSERT(file->m_writable);
    if (!file->m_writable)
        return;
    file->Write(buffer, bytes, ordered);
}

void ArchiveFileRelease(CStandaloneFile* file) {
    ASSERT(file);
    if (!file)
        return;
    CStorageLock lock;
    ASSERT(file->m_refs);
    if (file->m_refs && !--file->m_refs)
        delete file;            // unlinks itself from the table
}

bool StandaloneFileDelete(const wchar_t* fullPath, unsigned* error) {
    ASSERT(fullPath);
    unsigned localError = 0;
    if (!error)
        error = &localError;
    if (!fullPath) {
        *error = STORAGE_ERROR_GENERAL;
        return false;
    }
    CStorageLock lock;
    if (State().targets.Find(fullPath)) {
        *error = STORAGE_ERROR_SHARING;
        return false;
    }
    if (!OsDeleteFile(fullPath)) {
        *error = STORAGE_ERROR_ACCESS;
        return false;
    }
    return true;
}

uint64_t StandaloneFileGetChangeStamp(CStandaloneFile* file) {
    ASSERT(file);
    if (!file)
        return 0;
    CStorageLock lock;
    return file->m_changeStamp;
}

// ---- Buffers and text -------------------------------------------------------

void FileUnlockBuffer(const void* data) {
    ASSERT(data);
    if (!data)
        return;
    BufferHeader* header = BufferFromData(data);
    ASSERT_MSG(header->magic == BUFFER_MAGIC, "header->magic == BUFFER_MAGIC");
    if (header->magic != BUFFER_MAGIC)
        return;
    BufferRelease(header);
}

const void* StrDecodeTextFile(const void* data, unsigned bytes, unsigned* bytesOut) {
    ASSERT(data);
    ASSERT(bytesOut);
    unsigned localBytes;
    if (!bytesOut)
        bytesOut = &localBytes;
    *bytesOut = 0;
    if (!data)
        return nullptr;
    const unsigned char* source = (const unsigned char*)data;
    if (bytes >= 2 && source[0] == 0xFF && source[1] == 0xFE) {
        *bytesOut = bytes;
        return data;
    }

    BufferHeader* buffer;
    if (bytes >= 2 && source[0] == 0xFE && source[1] == 0xFF) {
        buffer = BufferAlloc(bytes);
        if (!buffer)
            return nullptr;
        unsigned char* dest = (unsigned char*)BufferData(buffer);
        unsigned i = 0;
        for (; i + 1 < bytes; i += 2) {
            dest[i] = source[i + 1];
            dest[i + 1] = source[i];
        }
        if (i < bytes)
            dest[i] = source[i];    // odd last byte: no unit to swap
    } else {
        if (bytes > (0xFFFFFFFFu - 2) / 2) {
            LogMsg(LOG_SEVERITY_WARNING, "Storage: text of %u bytes is too large to convert", bytes);
            return nullptr;
        }
        buffer = BufferAlloc(2 * bytes + 2);
        if (!buffer)
            return nullptr;
        wchar_t* dest = (wchar_t*)BufferData(buffer);
        dest[0] = 0xFEFF;
        int chars = 0;
        if (bytes) {
            chars = MultiByteToWideChar(CP_ACP, 0, (const char*)data, (int)bytes, dest + 1, (int)bytes);
            if (chars < 0)
                chars = 0;
        }
        // A multi-byte code page yields fewer characters than bytes.
        buffer->bytes = 2 + 2 * (unsigned)chars;
    }
    FileUnlockBuffer(data);
    *bytesOut = buffer->bytes;
    return BufferData(buffer);
}

// ---- Archives ---------------------------------------------------------------
// The data archive is not part of this build: no archive object can exist,
// so the calls below only check their arguments.

class CArchive : public CIoTarget {
public:
    CArchive() : CIoTarget(TARGET_ARCHIVE) {}
};

CArchive* ArchiveOpenOrCreate(const wchar_t* fullPath, unsigned flags, unsigned* error,
                              ArchiveProgressProc progress) {
    (void)flags;
    (void)progress;
    ASSERT(fullPath);
    LogMsgW(LOG_SEVERITY_WARNING, L"Archive: data archive not available (%s)",
            fullPath ? fullPath : L"");
    if (error)
        *error = STORAGE_ERROR_NO_ARCHIVE;
    return nullptr;
}

void ArchiveRelease(CArchive* archive) {
    ASSERT(archive);
}

bool ArchiveOpenFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned flags,
                     unsigned* opened) {
    (void)fileId;
    (void)stream;
    (void)flags;
    ASSERT(archive);
    ASSERT(opened);
    if (opened)
        ASSERT(!*opened);
    return false;
}

void ArchiveCloseFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned* opened) {
    (void)fileId;
    (void)stream;
    ASSERT(archive);
    ASSERT(opened);
    if (opened)
        *opened = 0;
}

bool ArchiveHasFile(CArchive* archive, unsigned fileId, unsigned stream) {
    (void)fileId;
    (void)stream;
    ASSERT(archive);
    return false;
}

bool ArchiveDeleteFile(CArchive* archive, unsigned fileId) {
    (void)fileId;
    ASSERT(archive);
    return false;
}

bool ArchiveGetLinkedIdRange(CArchive* archive, unsigned fileId, unsigned* lowest, unsigned* highest) {
    (void)fileId;
    ASSERT(archive);
    ASSERT(lowest);
    ASSERT(highest);
    return false;
}

void ArchiveSetAutoFlush(CArchive* archive, bool on) {
    (void)on;
    ASSERT(archive);
}

bool ArchiveFileIsLoaded(CArchive* archive, unsigned fileId, unsigned stream) {
    (void)fileId;
    (void)stream;
    ASSERT(archive);
    return false;
}

const void* ArchiveReadLock(CArchive* archive, unsigned fileId, unsigned stream, unsigned* bytes) {
    (void)fileId;
    (void)stream;
    ASSERT(archive);
    ASSERT(bytes);
    if (bytes)
        *bytes = 0;
    return nullptr;
}

void ArchiveFileWriteAsync(CArchive* archive, unsigned fileId, unsigned stream, const void* buffer,
                           unsigned bytes, ArchiveWriteProc completion, unsigned* opened) {
    (void)fileId;
    (void)stream;
    (void)bytes;
    (void)completion;
    ASSERT(archive);
    ASSERT(buffer);
    ASSERT(opened);
}

uint64_t ArchiveGetChangeStamp(CArchive* archive) {
    ASSERT(archive);
    return 0;
}
