// Account-feature helpers: the names and remaining counts of the account's
// unlock types, and the small state table of the windows.
#pragma once
#include "base/rtl/array.h"

enum : unsigned { UI_UNLOCK_TYPES = 5 };

// Unlock type 0-4 -> the feature's name text.
unsigned UiAccountFeatureGetName(unsigned unlockType);
// Unlock type 0-4 -> unlocks still to use.
unsigned UiAccountFeatureCount(unsigned unlockType);
// Account feature -> unlock type (UI_UNLOCK_TYPES for none).
unsigned UiAccountFeatureGetUnlockType(unsigned feature);

struct UiStatePair {
    int a, b;
};
struct UiStateTable {
    int current;
    TArray<UiStatePair> pairs;
};
// Current index -1 and count pairs {-1, -1}.
void UiStateTableInit(UiStateTable* table, unsigned count);
