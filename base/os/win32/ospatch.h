// Self-patching: the program replaces its own executable.
//
// A running executable cannot overwrite itself, so a new image is written
// beside the program under a temporary extension (".tmp", else ".000" to
// ".999") and started with " -image"; that copy, finding that it does not run
// under the ".exe" name, writes itself over the program file and starts it
// again, and the program cleans the temporary names up.  The named mutex
// "OV-Mutex-OsPatch" makes one process at a time write or clean the files.
//
// An image is only ever started after its written file passed the trust
// check (valid Authenticode signature, or the SHA-256 set with
// OsPatchSetImageHash), read through a handle that denies writes until the
// process has started; a refused image is logged and deleted and nothing
// starts.  Written images get the program-file access list.
#pragma once

enum : unsigned {
    OS_PATCH_COMMAND_CHARS = 520,       // longest command line OsPatchLaunch builds
};

// SHA-256 (64 hex digits) that an unsigned image must have to be started;
// empty or null: only signed images are started.
void OsPatchSetImageHash(const wchar_t* sha256Hex);
// The same from the environment variable QV_IMAGE_SHA256, when it holds
// exactly 64 hex digits (anything else is logged and changes nothing); for
// the program's own unsigned builds, which a development file server serves.
#define OS_PATCH_HASH_SETTING L"QV_IMAGE_SHA256"
void OsPatchApplyImageHashSetting();

// Takes the patch mutex (waiting for another process that holds it); kept
// until OsPatchApply releases it.
void OsPatchLock();
// Writes image (size bytes) beside target (or the program's own file when
// target is null, empty or missing) and starts it, with " -image" when
// withImage is set; size 0 starts the target itself.  False when the written
// image was refused by the trust check (it is then deleted).  Failing to
// write or to start raises "Unable to write patch file '%S'" or "Unable to
// execute patch file '%S'".
bool OsPatchWriteAndRun(const void* image, unsigned size, const wchar_t* target, bool withImage);
// Called when the data archive opens.  Running as a patch image (not under
// the ".exe" name): copies itself over the ".exe" and starts it, returning 0
// (the caller ends the program).  Running as ".exe": empties ".tmp" and
// deletes ".000", ".001", ... up to the first that cannot be deleted.
// Releases the patch mutex and returns 1 to go on.
int OsPatchApply();
// Starts application with this process's arguments, and " -image" when
// withImage is set.  False when it could not be started or the command line
// would pass OS_PATCH_COMMAND_CHARS characters.
bool OsPatchLaunch(const wchar_t* application, bool withImage);
// Makes path hold exactly data (clearing its read-only attribute first);
// the file gets the program-file access list.  waitMs: how long a sharing
// violation is retried.
bool OsPatchWriteFile(const wchar_t* path, const void* data, unsigned size, unsigned waitMs);
// Opens path for writing (GENERIC_WRITE, no sharing, OPEN_ALWAYS) or reading
// (GENERIC_READ, read sharing, OPEN_EXISTING).  After a first failure the
// existing file is moved aside to the first of ".000" to ".099" that it can
// take; later failures are retried only for sharing violations while waitMs
// lasts.  INVALID_HANDLE_VALUE on failure.
void* OsPatchOpenFile(const wchar_t* path, bool write, unsigned waitMs);
