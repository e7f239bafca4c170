// File client, request layer: tasks of base ids in three priorities, the
// files they need, requests to the current file server and progress.
//
// Callers ask for files by base id in tasks of three priorities; each task
// is expanded through the dependency table into the files it needs, what
// the archive lacks is requested from the current file server (at most 32
// files outstanding, in packets of up to 16), received files go to the
// archive layer, and a finished task signals the event context that asked.
#pragma once
#include <stdint.h>
#include "base/rtl/file.h"

struct PropContext;

enum : unsigned {
    FILECLI_NUM_PRIORITY = 3,
    FILECLI_BASE_DEPS_OLD = 4096,     // dependency tables
    FILECLI_BASE_DEPS = 4097,
    FILECLI_BASE_PROGRAM = 4102,      // the program file
};

// EFileCliState
enum : unsigned {
    FILECLI_STATE_LOOKING_UP = 0,
    FILECLI_STATE_SERVERS_KNOWN = 1,
    FILECLI_STATE_CONNECTED = 2,
    FILECLI_STATE_DONE = 3,
    FILECLI_STATE_CONNECT_FAILURE = 4,
};

// FileCliRequest flags (bits 0-1: the priority).
enum : unsigned {
    FILECLI_REQUEST_PRIORITY_MASK = 0x3,
    FILECLI_REQUEST_POST_EVENT = 0x10,        // post event 35 when done
    FILECLI_REQUEST_NO_DEPENDENCIES = 0x20,
    FILECLI_REQUEST_ALL_FILES = 0x40,         // every file of the dependency table
    FILECLI_PROP_SLOT_TASK_ID = 8,            // last task id of a property context
};

struct FileCliProgress {
    unsigned fileBytes;          // received of the file in transfer
    unsigned fileTotal;          // its compressed size
    unsigned downloadIndex;      // files on hand
    unsigned skipped;            // counted on hand without a transfer
    unsigned bloatIndex;         // file records finished
    unsigned totalFileCount;     // file records created
    unsigned runBytes;           // received in the run
    unsigned waiting;            // 1: no server info yet, or a task waits for the table
};

// ---- operations ----------------------------------------------------------------
void FileCliStart(HArchive archive, unsigned namingFlags);
void FileCliStop();
uint32_t FileCliRequest(const uint32_t* baseIds, unsigned count, unsigned flags);
void FileCliRelease(uint32_t taskId);
// Frees every task of the calling property context.
void FileCliReleaseContext();
unsigned FileCliGetStatus(uint32_t taskId);
unsigned FileCliGetProgress(FileCliProgress* progress);
// The per-frame step, in the client context.
bool FileCliPoll();
void FileCliSetMode(unsigned mode);
unsigned FileCliGetPort();
unsigned FileCliGetProgramFileId(uint32_t* fileId);
uint32_t FileCliRequestProgramFile();

// ---- called by the server layer, without its lock --------------------------------
void FileCliSetServerInfo(unsigned programFileId, unsigned depFileId, unsigned valueA);
bool FileCliReceiveFile(unsigned fileId, unsigned crc, unsigned outputBytes, unsigned compressedBytes,
                        void* data);
void FileCliCancelReply(unsigned fileId);

// ---- called by the archive layer, never with its lock held ----------------------
void FileCliReportCorrupt(unsigned fileId, unsigned baseId);
// The dependency table (base id 4097) was written; returns FcDepLoad's code.
unsigned FileCliDependencyFileDone(unsigned baseId, const void* data, unsigned bytes);
void FileCliCheckCorrupt(unsigned fileId, unsigned baseId, unsigned code);
void FileCliUpdate(bool scan);
// The file client's property context (the layers' timers run in it).
PropContext* FileCliGetPropContext();
