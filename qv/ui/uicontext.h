// UI context: a small record that lives while the user interface runs and
// notices when the account changes, so that account-dependent UI state
// (district counts, the game view's caches) is dropped.
#pragma once
#include <stdint.h>

enum : unsigned { UI_ACCOUNT_KEY_WORDS = 4 };

struct UiContext {
    uint32_t accountKey[UI_ACCOUNT_KEY_WORDS];   // all zero at creation
    uint32_t startMinute;                        // TimeGetMinutes at creation or account change
    uint32_t lastNoticeMinute;                   // the same; the play-time notice moves it
};

// Creates the context (one at a time), then the district-counts and the
// game view contexts.
void UiContextCreate();
// Destroys the district-counts and game view contexts, then the record;
// nothing when there is none.
void UiContextDestroy();
// Account data arrived: a key other than the stored one resets the
// district counts and the game view context and restarts both minutes.
void UiContextUpdate(const uint32_t accountKey[UI_ACCOUNT_KEY_WORDS]);
// The record (asserts that it exists; null when it does not).
UiContext* UiContextGet();
