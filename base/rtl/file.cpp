// File front: pseudo-paths of archive file ids, file and archive handles
// over the storage layer, and CRC-32.
#include "base/rtl/file.h"

#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"

namespace {

// Routes file calls to one of two storage objects, an archive or a stand-alone disk file, each
// held by a reference-counted object behind a handle. Opening turns a path or file id into such an
// object and wraps it in a handle; calls on an open file resolve the handle, check its source and
// mode, and pass the work on. A null archive handle and a pseudo-path both lead to the shared
// default archive, which must be set first. Read locks must be given back before the file's last
// handle closes. The CRC-32 at the end shares none of this state.
const unsigned FILE_ACCESS_KEY = HandleKey("file");
// The base keeps each character nonzero, so no terminator can appear inside a pseudo-path. With
// 0xFF00 values per character the largest is 0xFEFF + 0x100 = 0xFFFF, which still fits in 16 bits.
const unsigned PSEUDO_BASE = 0x100;
const unsigned PSEUDO_RANGE = 0xFF00;

// The object behind HArchive and HFile.
class CFile : public CRefObject {
public:
    CFile() : m_archive(nullptr), m_standalone(nullptr), m_fileId(0), m_stream(0), m_flags(0),
              m_opened(0), m_lockCount(0) {}
    ~CFile() override;

    // Comparing the two null tests with != acts as an exclusive or: an object with no source
    // fails, and so does one with both.
    bool CheckSource() const {
        bool ok = (m_archive != nullptr) != (m_standalone != nullptr);
        ASSERT_MSG(ok, "(m_archive != NULL) != (m_standalone != NULL)");
        return ok;
    }

    CArchive* m_archive;
    CStandaloneFile* m_standalone;
    // 0 marks the object of an archive itself. The destructor chooses between closing a file and
    // releasing the archive by it, and AccessFile refuses such an object.
    unsigned m_fileId;
    uint8_t m_stream;
    // The modes granted at opening. On an archive's object they also limit the modes of the files
    // opened from it.
    unsigned m_flags;
    unsigned m_opened;          // the storage layer's open-file word
    // Read locks handed out and not yet given back. It is changed with interlocked calls so that
    // threads sharing the file lose no count.
    volatile long m_lockCount;
};

// A plain pointer that holds no reference, so being the default does not keep an archive open; the
// destructor clears it.
CFile* s_defaultArchive;

CFile::~CFile() {
    ASSERT(!m_lockCount);
    // Without this reset, later pseudo-path calls would reach a destroyed object.
    if (s_defaultArchive == this) {
        ASSERT(PropIsDefault());
        s_defaultArchive = nullptr;
    }
    if (m_archive) {
        // A file gives back its open-file word together with its id and stream; an archive's
        // object has no such word in use and only releases the archive.
        if (m_fileId)
            ArchiveCloseFile(m_archive, m_fileId, m_stream, &m_opened);
        else
            ArchiveRelease(m_archive);
    } else {
        ASSERT(m_standalone);
        if (m_standalone)
            ArchiveFileRelease(m_standalone);
    }
}

CFile* FileFromHandle(const void* handle) {
    // The access key justifies the downcast: the handles created here with this key all hold a
    // CFile. A null handle gives null without an assert, so callers make their own check.
    CFile* file = static_cast<CFile*>(HandleGetObject(handle, FILE_ACCESS_KEY));
    return file;
}

// The archive object of a handle, or the default archive for null.
CFile* ArchiveSource(HArchive archive) {
    // A missing default archive is asserted here, because the caller named an archive in code
    // rather than through a path.
    CFile* source = archive ? FileFromHandle(archive) : s_defaultArchive;
    ASSERT_MSG(source, "archivePtr");
    return source;
}

// The default archive for a pseudo-path.  Pseudo-paths come from files, the
// command line and the server, so the lack of an archive (a tool run, a
// start that failed) is an ordinary failure here: logged, never asserted.
CFile* PseudoPathSource(unsigned fileId) {
    if (!s_defaultArchive)
        LogMsg(LOG_SEVERITY_WARNING, "File id 0x%x: no data archive is open", fileId);
    return s_defaultArchive;
}

void SetError(unsigned* error, unsigned code) {
    if (error)
        *error = code;
}

// Full path of a disk path into dest (PATH_CHARS).
bool MakeFullPath(const wchar_t* path, wchar_t* dest) {
    return PathFromString(dest, path, PATH_CHARS);
}

HFile OpenInArchive(CFile* source, unsigned fileId, unsigned stream, unsigned flags, unsigned* error) {
    ASSERT_MSG(source->m_archive, "source.m_archive");
    ASSERT(fileId);
    // True when no requested read or write bit is missing from the source. For example, flags 3 on
    // an archive with flags 1 leave 3 & ~1 = 2, so the open is refused. Other bits, such as
    // FILE_OPEN_ORDERED, are not compared.
    bool modesOk = !(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE) & ~source->m_flags);
    ASSERT_MSG(modesOk, "!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE) & ~source.m_flags)");
    if (!source->m_archive || !fileId || !modesOk) {
        SetError(error, FILE_ERROR_BAD_ARGUMENT);
        return nullptr;
    }
    // The word is kept in a local first, so a refused open leaves no half-built CFile to destroy.
    unsigned opened = 0;
    if (!ArchiveOpenFile(source->m_archive, fileId, stream & 0xFF, flags, &opened)) {
        SetError(error, FILE_ERROR_ID_REFUSED);
        return nullptr;
    }
    CFile* file = new CFile;
    file->m_archive = source->m_archive;
    file->m_fileId = fileId;
    // The cast keeps the low 8 bits, the same value as the masked stream passed to
    // ArchiveOpenFile, so later calls address the stream that was opened.
    file->m_stream = (uint8_t)stream;
    file->m_flags = flags;
    file->m_opened = opened;
    SetError(error, FILE_SUCCESS);
    // The handle takes the object's first reference; closing the last handle then runs ~CFile,
    // which closes the file.
    return static_cast<HFile>(HandleCreate(file, "HFile", FILE_ACCESS_KEY));
}

// The file behind a handle, checked for reading or writing.
CFile* AccessFile(HFile handle, unsigned mode) {
    // The common gate for file calls that need a mode. It returns null for a bad handle, a bad
    // source or a missing mode, so callers need only one test before choosing between the archive
    // and the disk file.
    CFile* file = FileFromHandle(handle);
    ASSERT_MSG(file, "filePtr");
    if (!file || !file->CheckSource())
        return nullptr;
    bool modeOk = (file->m_flags & mode) != 0;
    if (mode == FILE_OPEN_READ)
        ASSERT_MSG(modeOk, "m_flags & FILE_OPEN_READ");
    else
        ASSERT_MSG(modeOk, "m_flags & FILE_OPEN_WRITE");
    if (!modeOk)
        return nullptr;
    if (file->m_archive) {
        // An HArchive resolves with the same access key as an HFile, so the key cannot tell them
        // apart. The zero id does, and keeps an archive from being read or written as a file.
        ASSERT_MSG(file->m_fileId, "m_fileId");
        if (!file->m_fileId)
            return nullptr;
    }
    return file;
}

}  // namespace

// ---- Pseudo-paths -----------------------------------------------------------

void ArchiveFileIdToPath(unsigned fileId, wchar_t* dest) {
    ArchiveFileIdStreamToPath(fileId, 0, dest);
}

void ArchiveFileIdStreamToPath(unsigned fileId, unsigned stream, wchar_t* dest) {
    ASSERT(dest);
    ASSERT(fileId);
    ASSERT(stream <= 0xFF);
    if (!dest)
        return;
    // Emptied before the checks, so a refused id leaves a terminated empty text and not the
    // buffer's old content.
    dest[0] = 0;
    if (!fileId)
        return;
    if (fileId > ARCHIVE_FILE_ID_MAX) {
        // No pseudo-path names it; an empty path opens nothing.
        LogMsg(LOG_SEVERITY_WARNING, "File id 0x%x has no path", fileId);
        return;
    }
    // Subtracting 1 makes the ids start at zero for the division. Id 0xFF01 gives 0xFF00 % 0xFF00
    // = 0 and 0xFF00 / 0xFF00 = 1, hence the characters 0x100 and 0x101.
    dest[0] = (wchar_t)((fileId - 1) % PSEUDO_RANGE + PSEUDO_BASE);
    dest[1] = (wchar_t)((fileId - 1) / PSEUDO_RANGE + PSEUDO_BASE);
    stream &= 0xFF;
    if (stream) {
        // Setting bit 8 lifts the stream to 0x101-0x1FF, so stream 5 becomes 0x105. Stream 0 is
        // written as no third character at all.
        dest[2] = (wchar_t)(stream | PSEUDO_BASE);
        dest[3] = 0;
    } else {
        dest[2] = 0;
    }
}

unsigned ExtractArchiveFileId(const wchar_t* path, unsigned* stream) {
    ASSERT_MSG(path, "data");
    // Cleared before any return, so callers may pass an uninitialized variable and still read 0
    // for a disk path.
    if (stream)
        *stream = 0;
    if (!path)
        return 0;
    // The order of the tests keeps the reads inside short strings: an empty text stops at path[0],
    // a single character at the terminator in path[1]. An ordinary path such as C:\data fails at
    // its first character.
    if (path[0] < PSEUDO_BASE || path[1] < PSEUDO_BASE)
        return 0;
    unsigned streamValue = 0;
    if (path[2]) {
        // path[3] is read only when path[2] is not the terminator. Longer text is a disk path even
        // if its first three characters are all high.
        if (path[2] < PSEUDO_BASE || path[3])
            return 0;
        streamValue = path[2] & 0xFF;
    }
    if (stream)
        *stream = streamValue;
    // Both offsets and the 1 are folded into one constant: 0x100 + 0x100 * 0xFF00 - 1 = 0xFF00FF.
    // The characters 0x100 and 0x101 give 0x100 + 0xFFFF00 - 0xFF00FF = 0xFF01 again.
    return (unsigned)path[0] + (unsigned)path[1] * PSEUDO_RANGE - 0xFF00FFu;
}

// ---- Archives ---------------------------------------------------------------

HArchive ArchiveOpen(const wchar_t* path, unsigned flags, unsigned* error, ArchiveProgressProc progress) {
    ASSERT(path);
    if (!path) {
        SetError(error, FILE_ERROR_BAD_ARGUMENT);
        return nullptr;
    }
    // An archive cannot itself be opened from inside the default archive, so a pseudo-path is
    // refused before it could be taken for a disk name.
    bool diskPath = !ExtractArchiveFileId(path, nullptr);
    ASSERT_MSG(diskPath, "!ExtractArchiveFileId(path, 0)");
    if (!diskPath) {
        SetError(error, FILE_ERROR_BAD_ARGUMENT);
        return nullptr;
    }
    wchar_t fullPath[PATH_CHARS];
    if (!MakeFullPath(path, fullPath)) {
        SetError(error, FILE_ERROR_BAD_PATH);
        return nullptr;
    }
    // Set before the call, so that a code written by the storage layer is not overwritten
    // afterwards.
    SetError(error, FILE_SUCCESS);
    CArchive* archive = ArchiveOpenOrCreate(fullPath, flags, error, progress);
    if (!archive)
        return nullptr;
    CFile* file = new CFile;
    file->m_archive = archive;
    // Reading is granted whatever the caller asked for: flags 2 are stored as 3. Otherwise
    // OpenInArchive would refuse read access to files of an archive opened with the write bit
    // alone. The storage layer still receives the caller's own flags.
    file->m_flags = FILE_OPEN_READ | (flags & ~FILE_OPEN_READ);
    return static_cast<HArchive>(HandleCreate(file, "HArchive", FILE_ACCESS_KEY));
}

void FileSetDefaultArchive(HArchive archive) {
    ASSERT(PropIsDefault());
    CFile* file = FileFromHandle(archive);
    ASSERT(file);
    if (!file)
        return;
    // An HFile also resolves here, so the zero id is part of the condition. The default must be an
    // archive's own object, since it is cleared only when that object is destroyed.
    ASSERT_MSG(file->m_archive && !file->m_fileId, "source.m_archive");
    s_defaultArchive = file;
}

void* FileGetArchive(const void* fileOrArchive) {
    CFile* file = FileFromHandle(fileOrArchive);
    ASSERT_MSG(file, "filePtr");
    if (!file)
        return nullptr;
    // No reference is added here, so the caller should use the pointer only while it keeps the
    // handle open.
    return file->m_archive ? (void*)file->m_archive : (void*)file->m_standalone;
}

// ---- Opening ----------------------------------------------------------------

HFile FileOpen(const wchar_t* path, unsigned flags, unsigned* error) {
    ASSERT(path);
    if (!path) {
        SetError(error, FILE_ERROR_BAD_ARGUMENT);
        return nullptr;
    }
    unsigned stream;
    // A nonzero id settles that the path is a pseudo-path. A failure from here on is returned and
    // never retried as a disk path.
    if (unsigned fileId = ExtractArchiveFileId(path, &stream)) {
        CFile* source = PseudoPathSource(fileId);
        if (!source) {
            SetError(error, FILE_ERROR_BAD_ARGUMENT);
            return nullptr;
        }
        return OpenInArchive(source, fileId, stream, flags, error);
    }

    wchar_t fullPath[PATH_CHARS];
    if (!MakeFullPath(path, fullPath)) {
        SetError(error, FILE_ERROR_BAD_PATH);
        return nullptr;
    }
    SetError(error, FILE_SUCCESS);
    CStandaloneFile* standalone = StandaloneFileOpen(fullPath, flags, error);
    if (!standalone)
        return nullptr;
    CFile* file = new CFile;
    file->m_standalone = standalone;
    file->m_flags = flags;
    return static_cast<HFile>(HandleCreate(file, "HFile", FILE_ACCESS_KEY));
}

HFile FileOpenDefaultArchive(unsigned fileId, unsigned flags, unsigned* error) {
    // The null archive selects the default one. Unlike a pseudo-path given to FileOpen, this
    // asserts when no default archive is set.
    return FileOpenInArchive(nullptr, fileId, 0, flags, error);
}

HFile FileOpenInArchive(HArchive archive, unsigned fileId, unsigned stream, unsigned flags,
                        unsigned* error) {
    CFile* source = ArchiveSource(archive);
    if (!source) {
        SetError(error, FILE_ERROR_BAD_ARGUMENT);
        return nullptr;
    }
    return OpenInArchive(source, fileId, stream, flags, error);
}

// ---- Reading and writing ----------------------------------------------------

bool FileIsLoaded(HFile handle) {
    CFile* file = AccessFile(handle, FILE_OPEN_READ);
    if (!file)
        return false;
    if (file->m_archive)
        return ArchiveFileIsLoaded(file->m_archive, file->m_fileId, file->m_stream);
    return StandaloneFileIsLoaded(file->m_standalone);
}

const void* FileReadLock(HFile handle, unsigned* bytes) {
    ASSERT(bytes);
    // Cleared first, so the size reads 0 on each failure path.
    if (bytes)
        *bytes = 0;
    CFile* file = AccessFile(handle, FILE_OPEN_READ);
    if (!file || !bytes)
        return nullptr;
    const void* data;
    if (file->m_archive)
        data = ArchiveReadLock(file->m_archive, file->m_fileId, file->m_stream, bytes);
    else
        data = ArchiveFileGetBuffer(file->m_standalone, bytes);
    // Only a non-null result counts as a lock, so a failed read needs no FileReadRelease. The
    // destructor asserts that the count is back to 0.
    if (data)
        InterlockedIncrement(&file->m_lockCount);
    return data;
}

const wchar_t* FileReadText(HFile handle, unsigned* bytes) {
    ASSERT(bytes);
    if (bytes)
        *bytes = 0;
    unsigned rawBytes;
    const void* data = FileReadLock(handle, &rawBytes);
    if (!data)
        return nullptr;
    // On success the raw data is not released here. The returned text stands for the one lock
    // counted by FileReadLock, and the caller gives back that pointer.
    const void* text = StrDecodeTextFile(data, rawBytes, bytes);
    if (!text) {
        // Decoding failed: the raw data is still locked.
        FileReadRelease(handle, data);
        return nullptr;
    }
    return (const wchar_t*)text;
}

void FileReadRelease(HFile handle, const void* data) {
    CFile* file = FileFromHandle(handle);
    ASSERT_MSG(file, "filePtr");
    ASSERT(data);
    if (!file || !data)
        return;
    ASSERT_MSG(file->m_flags & FILE_OPEN_READ, "m_flags & FILE_OPEN_READ");
    ASSERT(file->m_lockCount > 0);
    // A surplus release stops before the unlock, so the count never goes negative through it. The
    // data pointer is not compared with the handle, so the caller must pass a pair that belongs
    // together.
    if (file->m_lockCount <= 0)
        return;
    InterlockedDecrement(&file->m_lockCount);
    FileUnlockBuffer(data);
}

void FileWrite(HFile handle, const void* buffer, unsigned bytes) {
    ASSERT(buffer);
    // A null buffer is refused even for 0 bytes; writing an empty file takes a non-null pointer.
    if (!buffer)
        return;
    CFile* file = AccessFile(handle, FILE_OPEN_WRITE);
    if (!file)
        return;
    // An archive write is only started here and returns no result; FileArchiveWaitWritten reports
    // how it ended. FILE_OPEN_ORDERED is passed on for disk files only.
    if (file->m_archive)
        ArchiveFileWriteAsync(file->m_archive, file->m_fileId, file->m_stream, buffer, bytes, 0,
                              &file->m_opened);
    else
        ArchiveFileWriteData(file->m_standalone, buffer, bytes, (file->m_flags & FILE_OPEN_ORDERED) != 0);
}

bool FileArchiveWaitWritten(HFile handle) {
    CFile* file = AccessFile(handle, FILE_OPEN_WRITE);
    if (!file)
        return false;
    ASSERT_MSG(file->m_archive, "file->m_archive");
    if (!file->m_archive)
        return false;
    return ArchiveFileWaitWritten(file->m_archive, file->m_fileId, file->m_stream);
}

uint64_t FileGetWriteTime(const void* fileOrArchive) {
    CFile* file = FileFromHandle(fileOrArchive);
    ASSERT_MSG(file, "filePtr");
    if (!file || !file->CheckSource())
        return 0;
    // A file inside an archive reports the stamp of the whole archive, so a changed stamp does not
    // show which file changed.
    if (file->m_archive)
        return ArchiveGetChangeStamp(file->m_archive);
    return StandaloneFileGetChangeStamp(file->m_standalone);
}

// ---- Deleting and archive queries -------------------------------------------

bool FileDelete(const wchar_t* path, unsigned* error) {
    ASSERT(path);
    if (!path) {
        SetError(error, FILE_ERROR_BAD_ARGUMENT);
        return false;
    }
    // A stream in the pseudo-path is dropped, because the delete call takes only the id.
    if (unsigned fileId = ExtractArchiveFileId(path, nullptr)) {
        CFile* source = PseudoPathSource(fileId);
        if (!source || !source->m_archive) {
            SetError(error, FILE_ERROR_BAD_ARGUMENT);
            return false;
        }
        if (!ArchiveDeleteFile(source->m_archive, fileId)) {
            SetError(error, FILE_ERROR_ID_REFUSED);
            return false;
        }
        SetError(error, FILE_SUCCESS);
        return true;
    }
    wchar_t fullPath[PATH_CHARS];
    if (!MakeFullPath(path, fullPath)) {
        SetError(error, FILE_ERROR_BAD_PATH);
        return false;
    }
    SetError(error, FILE_SUCCESS);
    return StandaloneFileDelete(fullPath, error);
}

bool FileArchiveDelete(HArchive archive, unsigned fileId) {
    CFile* source = ArchiveSource(archive);
    if (!source)
        return false;
    ASSERT_MSG(source->m_archive, "source.m_archive");
    if (!source->m_archive)
        return false;
    return ArchiveDeleteFile(source->m_archive, fileId);
}

bool ArchiveFileExists(HArchive archive, unsigned fileId, unsigned stream) {
    CFile* source = ArchiveSource(archive);
    if (!source)
        return false;
    ASSERT_MSG(source->m_archive, "source.m_archive");
    if (!source->m_archive)
        return false;
    return ArchiveHasFile(source->m_archive, fileId, stream & 0xFF);
}

bool ArchiveFileExistsPath(HArchive archive, const wchar_t* path) {
    unsigned stream;
    unsigned fileId = ExtractArchiveFileId(path, &stream);
    // The default archive is tested here first, so that its absence is logged for a path and does
    // not reach the assert in ArchiveSource. With an explicit archive the default is not
    // consulted.
    if (!fileId || (!archive && !PseudoPathSource(fileId)))
        return false;
    return ArchiveFileExists(archive, fileId, stream);
}

bool FileGetLinkedIdRange(HArchive archive, unsigned fileId, unsigned* lowest, unsigned* highest) {
    ASSERT(lowest);
    ASSERT(highest);
    if (!lowest || !highest)
        return false;
    *lowest = 0;
    *highest = 0;
    CFile* source = ArchiveSource(archive);
    if (!source)
        return false;
    ASSERT_MSG(source->m_archive, "source.m_archive");
    if (!source->m_archive)
        return false;
    return ArchiveGetLinkedIdRange(source->m_archive, fileId, lowest, highest);
}

void FileArchiveSetAutoFlush(HArchive archive, bool on) {
    CFile* source = ArchiveSource(archive);
    if (!source)
        return;
    ASSERT_MSG(source->m_archive, "source.m_archive");
    if (source->m_archive)
        ArchiveSetAutoFlush(source->m_archive, on);
}

// ---- CRC-32 -----------------------------------------------------------------

namespace {

// Built at compile time, so callers in other modules' static initializers
// find them ready.  Table k gives the CRC of a byte followed by k zero
// bytes, so eight bytes are folded in with eight look-ups at once (the
// byte-at-a-time loop was a tenth of the time a downloaded file takes to
// check and store).
struct Crc32Tables {
    uint32_t entries[8][256] = {};
    constexpr Crc32Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            // Eight shift steps, one per bit, low bit first. Byte 0x80 shifts down to 1 in seven
            // steps and the eighth gives 0xEDB88320, so entries[0][0x80] is the polynomial itself.
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[0][i] = value;
        }
        // Table 0 must be complete before this loop, since any of its entries may be looked up.
        // Within a row, k rises because each entry is the one before it advanced by a zero byte.
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                entries[k][i] = (entries[k - 1][i] >> 8) ^ entries[0][entries[k - 1][i] & 0xFF];
    }
};

constexpr Crc32Tables s_crcTables;

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, unsigned bytes) {
    ASSERT(data || !bytes);
    // Null data returns the running value unchanged, so an empty piece does not disturb a chain.
    if (!data)
        return crc;
    const auto& t = s_crcTables.entries;
    const unsigned char* cursor = (const unsigned char*)data;
    // Inverted on entry and again on return. The next call's inversion undoes the last one's, so a
    // buffer cut into pieces gives the same result as one call.
    crc = ~crc;
    // Nine bytes take one pass here and one in the tail loop; the text "123456789", started with
    // 0, gives 0xCBF43926. Building the words from single bytes means data needs no alignment.
    for (; bytes >= 8; bytes -= 8, cursor += 8) {
        // Little-endian words: the first byte is the lowest.
        uint32_t low = (uint32_t)cursor[0] | (uint32_t)cursor[1] << 8 | (uint32_t)cursor[2] << 16 |
                       (uint32_t)cursor[3] << 24;
        uint32_t high = (uint32_t)cursor[4] | (uint32_t)cursor[5] << 8 | (uint32_t)cursor[6] << 16 |
                        (uint32_t)cursor[7] << 24;
        // The 32-bit running value overlaps only the first four bytes, so the high word is used as
        // it is.
        low ^= crc;
        // A byte's table number is the count of bytes after it in the block: the first has seven
        // behind it and uses t[7], the last uses t[0].
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; bytes; --bytes, ++cursor)
        crc = t[0][(crc ^ *cursor) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
