// Download manager: the client's front to the file client.
//
// Modules ask for data files by base id with DOWNLOAD_FLAG bits; the manager
// maps them to the file client's priorities and flags, keeps cancelable
// requests in two lists (so they can be cancelled, suspended and submitted
// again), batches requests while the client is in a game state, runs
// waiters when everything asked for has arrived or is done, drives the file
// client once per frame and tracks progress for the loading screen and the
// update window (dntrack).  It also opens the client data archive at start,
// starts the file client in the client context and shuts everything down
// at exit.
#pragma once
#include <stdint.h>

struct FileCliProgress;

// DOWNLOAD_FLAG bits of a request.
enum : uint32_t {
    DOWNLOAD_FLAG_CANCELABLE = 0x1,          // kept in the cancelable list
    DOWNLOAD_FLAG_TRACK_READY = 0x2,         // the tracked set is requested: stop waiting
    DOWNLOAD_FLAG_NO_DEPENDENCIES = 0x4,     // the files alone
    DOWNLOAD_FLAG_LOW_PRIORITY = 0x8,        // only with a cancelable flag
    DOWNLOAD_FLAG_HIGH_PRIORITY = 0x10,      // wins over low priority
    DOWNLOAD_FLAG_ALL_FILES = 0x20,          // every file of the dependency table
    DOWNLOAD_FLAG_CANCELABLE_EXTRA = 0x10000, // kept in the extra list
};

// Progress phases of the tracker's report.
enum : uint32_t {
    DOWNLOAD_PHASE_CONNECTING = 0,
    DOWNLOAD_PHASE_DOWNLOADING = 2,
    DOWNLOAD_PHASE_EXPANDING = 3,
    DOWNLOAD_PHASE_DONE = 4,
    DOWNLOAD_PHASE_FAILED = 5,
};

// The fraction of the tracker's report runs from 0 to DOWNLOAD_FRACTION_ONE.
enum : uint32_t { DOWNLOAD_FRACTION_ONE = 4096 };

typedef void (*DownloadCallback)();

// ---- start and stop (main thread, default property context) -------------------
void DownloadEnable(bool enable);
bool DownloadIsEnabled();
// Self-patch step, single-instance check, then the client data archive.
// Every false result still holds one archive reference for DownloadShutdown.
bool DownloadOpenArchive();
// In the client context: starts the file client and runs the start-up update
// flow; false: the program must end.
bool DownloadStart(bool installing, bool image, bool updateOrRepair, uint32_t patchArgument, unsigned fqdn);
void DownloadShutdown();

// ---- requests and waiters (client context) -------------------------------------
uint32_t DownloadRequestFiles(unsigned count, const uint32_t baseIds[], uint32_t flags);
uint32_t DownloadRequestNow(unsigned count, const uint32_t baseIds[], uint32_t flags);
void DownloadFlushBatch();
// Runs callback now when nothing is busy; else once, when every counted file
// is on hand (whenDone false) or the file client reports done (true).
void DownloadCallWhenDone(DownloadCallback callback, bool whenDone);
void DownloadCancelCallback(DownloadCallback callback);
void DownloadCancelAll();
void DownloadSetBatchMode(bool suspend);
void DownloadBoostAll();
void DownloadBoostPriority();
bool DownloadIsBusy();

// ---- per frame and modes --------------------------------------------------------
bool DownloadPump();
bool DownloadPoll();
// Game states 0-4 of the interface; requests are batched in states 1-4.
void DownloadSetGameState(unsigned state);
// The screen the download manager was last told of (0 before any).
unsigned DownloadGetGameState();

// ---- progress (dntrack) ----------------------------------------------------------
void DownloadTrackUpdate(bool waitForRequests, bool loadingScreen);
void DownloadTrackReset();
bool DownloadIsLoadingScreenActive();
// The tracker's report for a progress record already read.  percent and
// fraction may be null.
void DownloadTrackReport(unsigned state, const FileCliProgress& progress, uint32_t* signature, uint32_t* percent,
                         uint32_t* fraction, uint32_t* phase, uint32_t* bytes, uint32_t* rate, int32_t* remaining);
// Bytes received since tracking began (file-client states 2 and 3, else 0);
// then runs the waiters.  Returns bytes.
uint32_t* DownloadGetProgress(uint32_t* bytes);
void DownloadGetProgressEx(uint32_t* signature, uint32_t* percent, uint32_t* phase, uint32_t* bytes, uint32_t* rate,
                           int32_t* remaining);
