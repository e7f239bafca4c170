// Store state backdrops: one row per store state, in state order.  The table
// is constant-initialised, so it is complete before any frame reads it.
#include "qv/ui/game/gmstorebackdrop.h"

const StoreStateBackdrop s_storeStateBackdrops[STORE_BACKDROP_STATES] = {
    {0, 4.0f, 16.0f, 97.0f},    // 0
    {4, 95.0f, 66.0f, 22.0f},   // 1
    {0, 42.0f, 41.0f, 71.0f},   // 2
    {0, 4.0f, 16.0f, 97.0f},    // 3
    {0, 0.0f, 51.0f, 153.0f},   // 4
    {0, 37.0f, 75.0f, 43.0f},   // 5
    {0, 0.0f, 51.0f, 153.0f},   // 6
    {2, 60.0f, 25.0f, 39.0f},   // 7
    {0, 77.0f, 37.0f, 26.0f},   // 8
    {1, 95.0f, 66.0f, 22.0f},   // 9
    {4, 37.0f, 75.0f, 43.0f},   // 10
};
