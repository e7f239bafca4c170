// Download manager, progress tracker: the manager's side (dnapi) of the
// tracking period.
#pragma once
#include <stdint.h>

struct FileCliProgress;

// Bit 1 of the tracker's flags: the loading screen is tracked.
bool ITrackIsLoadingScreenActive();
// DOWNLOAD_FLAG_TRACK_READY: the caller's requests are in; progress moves.
void ITrackClearWaiting();
// Bytes received since the baseline.
uint32_t ITrackGetBytes(const FileCliProgress& progress);
// Expected bytes of each file still to come: 15360 before any file came,
// then the average of the files transferred, blended with 15360 until 32
// came.  inTransferBytes: received of the file in transfer.
uint32_t ITrackExpectedFileBytes(uint32_t files, uint32_t bytes, uint32_t inTransferBytes);
// The report's signature, which changes whenever something shown changes.
uint32_t ITrackSignature(uint32_t fraction, uint32_t phase, uint32_t bytes, uint32_t rate, int32_t remaining);
