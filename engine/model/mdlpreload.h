// Model preloading: model files read in the background ahead of need, and
// a model of each kept so that its data stays cached.
#pragma once

// One step per frame (from ModelSystemUpdate): makes the models of the
// files whose data arrived and evicts the oldest finished entries.
void ModelPreloadUpdate();
// Ends every entry (from ModelSystemShutdown).
void ModelPreloadShutdown();
