// Paths of the platform layer, the application folder and the
// single-instance check.  Paths are UTF-16 and handled in buffers of MAX_PATH
// (260) characters; callers pass the size of every output buffer.
#pragma once
#include <stdint.h>

template <class T> class TArray;
struct _RTL_CRITICAL_SECTION;

enum : unsigned {
    PATH_CHARS = 260,           // MAX_PATH
    PATH_PART_CHARS = 256,      // file name and extension parts of PathSplit
};

// The full path of src (src and dst may be the same buffer); false and an
// empty dst on failure.
bool PathFromString(wchar_t* dst, const wchar_t* src, unsigned dstChars);
// PathFromString of path taken relative to baseFolder (changes the
// process-wide current directory for the duration).
bool PathGetFullPathFrom(wchar_t* dst, const wchar_t* path, unsigned dstChars, const wchar_t* baseFolder);
// Full path of a module's file (null: the program); empty on failure.
void PathGetModuleFile(void* module, wchar_t* dst, unsigned chars);
void PathGetProgramFile(wchar_t* dst, unsigned chars);
// The user's documents folder; its length, or 0 on failure.
unsigned PathGetPersonalDir(wchar_t* dst, unsigned chars);
// The temporary folder ("C:\temp\" when it cannot be read).
void PathGetTempDir(wchar_t* dst, unsigned chars);

bool PathIsRelative(const wchar_t* src);
// After the last '\', '/' or ':'.
const wchar_t* PathFindFilename(const wchar_t* path);
inline wchar_t* PathFindFilename(wchar_t* path) {
    return const_cast<wchar_t*>(PathFindFilename(static_cast<const wchar_t*>(path)));
}
// The last '.' of the file-name part, or the end of the path.
const wchar_t* PathFindExtension(const wchar_t* path);
inline wchar_t* PathFindExtension(wchar_t* path) {
    return const_cast<wchar_t*>(PathFindExtension(static_cast<const wchar_t*>(path)));
}

// Splits a path into drive (a letter and ':' or a UNC prefix \\server\share),
// directory (to the last separator inclusive), file name and extension (from
// the last '.').  Any output may be null; drive and dir must hold PATH_CHARS
// characters, fname and ext PATH_PART_CHARS.
void PathSplit(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);
// Joins the parts (any may be null) with '\' separators.
void PathJoinParts(wchar_t* path, unsigned pathChars, const wchar_t* drive, const wchar_t* dir,
                   const wchar_t* fname, const wchar_t* ext);

enum : unsigned {
    PATH_REL_DIRECTORY = 0x2,   // PathMakeRelative: `from` names a directory
};
// The path of `to` relative to `from`; false when they share no prefix.
bool PathMakeRelative(wchar_t* dst, unsigned fromFlags, const wchar_t* from, unsigned toFlags,
                      const wchar_t* to, unsigned dstChars);

// PathCreateDirectory flags and results.
enum : unsigned {
    PATH_CREATE_PARENTS = 0x1,       // create every missing level
    PATH_CREATE_FAIL_EXISTING = 0x2, // an existing directory is a failure
    PATH_CREATE_SYSTEM_ERROR = 0x4,  // return the system error
    PATH_CREATE_STRIP_FILE = 0x8,    // the path ends in a file name: cut it off

    PATH_CREATE_OK = 0,
    PATH_CREATE_ERROR = 1,
    PATH_CREATE_ACCESS_DENIED = 2,
    PATH_CREATE_NOT_DIRECTORY = 3,
    PATH_CREATE_EXISTS = 4,
};
unsigned PathCreateDirectory(const wchar_t* path, unsigned flags);

enum : unsigned {
    PATH_REMOVE_PARENTS = 0x1,       // go on with emptied parents
    PATH_REMOVE_STRIP_FILE = 0x8,
};
void PathRemoveDirectoryTree(const wchar_t* path, unsigned flags);

// True for an existing file that is not a directory.
bool PathFileExists(const wchar_t* path);
bool PathDeleteFile(const wchar_t* path);

// File search.
enum : unsigned {
    PATH_FIND_FILES = 0x1,
    PATH_FIND_DIRS = 0x2,
    PATH_FIND_HIDDEN = 0x4,
    PATH_FIND_SYSTEM = 0x8,
    PATH_FIND_RECURSE = 0x10,
};
struct PathFindEntry {
    unsigned flags;             // PATH_FIND_FILES or PATH_FIND_DIRS, | HIDDEN, | SYSTEM
    unsigned reserved;
    uint64_t size;
    uint64_t lastWrite;         // file time
    wchar_t path[PATH_CHARS];   // the pattern's directory joined with the name
};
void PathFindFiles(TArray<PathFindEntry>* array, const wchar_t* pattern, unsigned flags);

// The program's folder becomes the current directory.
void OsSetCurrentDirToProgram();

// The first call sets the application folder and creates it; later calls do
// nothing.
void OsSetAppFolder(const wchar_t* path);
// Copies the application folder (at most `chars` characters, terminated);
// when none was set it becomes the program's folder.
void OsGetAppFolder(unsigned chars, wchar_t* dst);

// The program's UTF-16 command line.
const wchar_t* OsGetCommandLine();

// Critical sections: one system call each.
void CritSectInit(_RTL_CRITICAL_SECTION* section);
void CritSectDestroy(_RTL_CRITICAL_SECTION* section);
void CritSectEnter(_RTL_CRITICAL_SECTION* section);
void CritSectLeave(_RTL_CRITICAL_SECTION* section);

// True when another instance of the program runs and this one must end (its
// window was brought to the front, or it was not found in time: then
// *timedOut is set); false when this instance goes on.
bool OsSingleInstanceCheck(const char* name, bool* timedOut);
