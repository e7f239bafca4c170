// Model preloading: model files read in the background ahead of need, and
// a model of each kept so that its data stays cached.
#pragma once
#include "base/rtl/file.h"

enum : unsigned {
    // Finished entries beyond this many are evicted, oldest request first.
    MODEL_PRELOAD_KEEP = 32,
};

// Starts reading a model file of the archive in the background.  True when a
// ModelCreate of that name will not have to wait for the archive: a disk
// path, a file whose data is already cached or whose expanded form does not
// exist yet, or a file whose model the preload already made.  Never blocks.
bool ModelPreload(const wchar_t* fileName);
// One step per frame (from ModelSystemUpdate): makes the models of the
// files whose data arrived and evicts the oldest finished entries.
void ModelPreloadUpdate();
// Ends every entry (from ModelSystemShutdown).
void ModelPreloadShutdown();
// Entries alive (pending or loaded) and how many of them are still pending.
unsigned ModelPreloadGetCount(unsigned* pending);

// Tests: the readiness poll of an entry's open file (FileIsLoaded when null).
typedef bool (*ModelPreloadLoadedProc)(HFile file);
void ModelPreloadSetLoadedProc(ModelPreloadLoadedProc proc);
