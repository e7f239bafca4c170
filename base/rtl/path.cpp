// Path helpers composed from the platform's path splitter and joiner.
#include "base/rtl/path.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/str.h"

namespace {

// The parts of one path.
struct PathParts {
    // The parts live in arrays of their own, so src is fully split before anything is written to
    // dst, and both may be the same buffer.
    wchar_t drive[PATH_CHARS];
    wchar_t dir[PATH_CHARS];
    wchar_t fname[PATH_PART_CHARS];
    wchar_t ext[PATH_PART_CHARS];
    explicit PathParts(const wchar_t* path) { PathSplit(path, drive, dir, fname, ext); }
};

// Shared entry check of the functions that take dst and src; on false the caller returns at once.
// A null src still leaves an empty string in a usable dst, while a null dst or zero size writes
// nothing.
bool CheckArgs(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    if (dst && dstChars && !src)
        dst[0] = 0;
    return dst && src && dstChars;
}

}  // namespace

void PathAppend(wchar_t* dst, const wchar_t* dir, const wchar_t* file, unsigned dstChars) {
    ASSERT(dst);
    ASSERT_MSG(dir, "src");
    ASSERT_MSG(file, "src");
    ASSERT(dstChars);
    if (!dst || !dstChars)
        return;
    // One missing part empties the result; the other part is not returned alone.
    if (!dir || !file) {
        dst[0] = 0;
        return;
    }
    // dst may be either source.
    wchar_t dirCopy[PATH_CHARS], fileCopy[PATH_CHARS];
    StrCopy(dirCopy, dir, PATH_CHARS);
    StrCopy(fileCopy, file, PATH_CHARS);
    // The file text goes in whole as the name part, so an extension inside it needs no argument of
    // its own.
    PathJoinParts(dst, dstChars, nullptr, dirCopy, fileCopy, nullptr);
}

void PathGetProgramDir(wchar_t* dst, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    if (!dst || !dstChars)
        return;
    wchar_t program[PATH_CHARS];
    PathGetProgramFile(program, PATH_CHARS);
    PathParts parts(program);
    PathJoinParts(dst, dstChars, parts.drive, parts.dir, nullptr, nullptr);
}

void PathGetFileName(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
    if (!CheckArgs(dst, src, dstChars))
        return;
    PathParts parts(src);
    PathJoinParts(dst, dstChars, nullptr, nullptr, parts.fname, parts.ext);
}

void PathRemoveExtension(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
    if (!CheckArgs(dst, src, dstChars))
        return;
    PathParts parts(src);
    PathJoinParts(dst, dstChars, parts.drive, parts.dir, parts.fname, nullptr);
}

void PathRemoveFilename(wchar_t* dst, const wchar_t* src, unsigned dstChars) {
    if (!CheckArgs(dst, src, dstChars))
        return;
    PathParts parts(src);
    PathJoinParts(dst, dstChars, parts.drive, parts.dir, nullptr, nullptr);
}

void PathReplaceExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars) {
    ASSERT(dst != ext);
    if (!CheckArgs(dst, src, dstChars))
        return;
    // Unlike src, ext is not copied first but handed straight to the joiner, so it must not share
    // dst's buffer. That case ends with an empty result.
    if (dst == ext) {
        dst[0] = 0;
        return;
    }
    PathParts parts(src);
    // A null ext makes this the same join as in PathRemoveExtension.
    PathJoinParts(dst, dstChars, parts.drive, parts.dir, parts.fname, ext);
}

void PathDefaultExtension(wchar_t* dst, const wchar_t* src, const wchar_t* ext, unsigned dstChars) {
    ASSERT(dst != ext);
    if (!CheckArgs(dst, src, dstChars))
        return;
    // Refused even when src has its own extension and ext would not be needed.
    if (dst == ext) {
        dst[0] = 0;
        return;
    }
    PathParts parts(src);
    // An empty split extension selects the default.
    PathJoinParts(dst, dstChars, parts.drive, parts.dir, parts.fname, parts.ext[0] ? parts.ext : ext);
}
