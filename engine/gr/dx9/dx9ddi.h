// Direct3D 9 back end: the one entry through which the renderer core hands
// over buffers of command records (engine/gr/grddi.h).
//
// The back end is driven from one thread: the first call claims it, a call
// from another thread is an assertion, and the claim is released when no
// device context remains.  In practice that thread steps the OS/input event
// context, which also owns the device window and its input queue.
#pragma once
#include "engine/gr/grddi.h"

// Runs byteCount bytes of records for the device id (0 for adapter and
// display-mode queries, which need no device) and returns the result of the
// last record.  A lost device and a driver error are never reported: the
// back end recovers from them by itself.
int Dx9DdiExecute(unsigned deviceId, unsigned byteCount, const void* buffer);

// Entry of the absent second interface: answers DDI_ERR_UNAVAILABLE.
int DdiUnavailable(unsigned deviceId, unsigned byteCount, const void* buffer);
