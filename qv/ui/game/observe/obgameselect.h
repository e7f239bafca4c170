// Observer game selection: the game picker behind auto-observe.
//
// The picker lives from program start to exit and keeps its history
// across windows.  Candidates are the keys of the expanded categories;
// excluded keys those of the collapsed ones.  Next takes a fresh key
// (never picked) first; when none is left it walks back through the
// history, reshuffling it once, and never returns the current key or an
// excluded one (0 when nothing fits).  Shuffles draw from the context's
// generator (RandUnsigned), so a scripted generator gives a known order.
#pragma once
#include <stdint.h>

#include <vector>

// Replaces the candidate keys (fresh keys and history lose the keys that
// are no longer candidates; new candidates become fresh; the fresh keys
// are shuffled).
void ObGamePickerSetCandidates(const uint32_t* keys, unsigned count);
// Replaces the excluded keys (kept sorted).
void ObGamePickerSetExcluded(const uint32_t* keys, unsigned count);
// The next key to observe, or 0.
uint32_t ObGamePickerNext();
// For i from 0 to n - 1: swap keys[n - 1 - i] with keys[RandUnsigned() % n].
void ObGamePickerShuffle(uint32_t* keys, unsigned count);

// The picker's state, for tests; Reset empties it.
struct ObGamePickerState {
    std::vector<uint32_t> fresh, excluded, history;
    uint32_t current;
    unsigned cursor;
};
ObGamePickerState ObGamePickerGetState();
void ObGamePickerReset();
