// Store state backdrops: the constant table from which the in-game store frame
// (form "Store-Base") takes, for each of its eleven states, which of its five
// backdrop models is shown and the colour its clear colour eases towards.
//
// The store frame reads the row of its current state when it enters a state
// and when it is given a store type without a fixed look of its own.  It eases
// the layer's model weight to 1 (the others to 0) and its clear colour towards
// the row's colour; the components are on a 0..255 scale and are truncated to
// bytes only when the frame clears, packed as 0xAARRGGBB with alpha 255.
#pragma once
#include <cstdint>

struct StoreStateBackdrop {
    uint32_t layer;     // backdrop model 0..4
    float blue;         // 0..255
    float green;
    float red;
};

enum : unsigned {
    STORE_BACKDROP_STATES = 11,
    STORE_BACKDROP_LAYERS = 5,
};

// Indexed by store state 0..10.
extern const StoreStateBackdrop s_storeStateBackdrops[STORE_BACKDROP_STATES];
