// The account content page ("Content", form "ActEdContent") of the account
// edit wizard: the campaigns the account owns in a major list; extras,
// upgrades and counted account features in a minor list; a link to the
// store (or, for the two billing account types, to the billing site).
//
// The page matches the account's data of the login client against a
// content catalogue kept here; ActContentCollect builds both lists from an
// account record, so the lists can be checked without a screen.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

enum : unsigned {
    ACT_CONTENT_CHILD_TEXT_MAJOR = 0,
    ACT_CONTENT_CHILD_LIST_MAJOR = 1,
    ACT_CONTENT_CHILD_TEXT_MINOR = 2,
    ACT_CONTENT_CHILD_LIST_MINOR = 3,
    ACT_CONTENT_CHILD_STORE = 5,            // "TextStore"
    ACT_CONTENT_CHILD_CHINA_BILLING = 6,    // "ChinaBilling"

    ACT_CONTENT_TABLE_EXTRAS = 0,
    ACT_CONTENT_TABLE_CAMPAIGNS = 1,
    ACT_CONTENT_TABLE_UPGRADES = 3,
    ACT_CONTENT_TEXT_NONE = 100298,
    ACT_CONTENT_FEATURES = 134,             // feature ids 1-134

    ACT_CONTENT_NOTIFY_STORE = 6,
};

struct ActContentRow {
    uint32_t territoryMask;     // 0 every territory, else bit t
    uint32_t typeMask;          // 0 every account type, else bit k
    uint64_t flagsMask;         // 0 no condition, else shares a bit with the flags
    uint64_t flagsExMask;       // the same against the extended flags
    uint64_t ownedMask;         // tested against the extended flags
    unsigned chapter;
    unsigned textId;
    unsigned ownedTextId;       // ACT_CONTENT_TEXT_NONE: none
};

// Calls callback for every row of table (0-3) that matches; true when any
// callback returned true.  Tables other than 0-3 give false.
typedef bool (*ActContentCallback)(const ActContentRow* row, void* user);
bool ActContentForEach(unsigned table, unsigned territory, uint64_t flags, uint64_t flagsEx, unsigned accountType,
                       ActContentCallback callback, void* user);

struct ActContentFeatureRow {
    unsigned id;
    unsigned textId;            // 0: not listed
    bool counted;
};
// The row of a feature id 1-134; null for 0 or above 134.
const ActContentFeatureRow* ActContentFeature(unsigned id);

// One item of a list: textId with, when set, the chapter name (chapterText,
// a coded parameter), the count (a number parameter) and a coded inner text.
struct ActContentItem {
    unsigned textId;
    unsigned chapterText;       // 0 none
    unsigned count;             // with countedText only
    unsigned countedText;       // 0 none
};
struct ActContentAccount {
    unsigned territory;
    unsigned accountType;
    uint64_t flags;
    uint64_t flagsEx;
    unsigned (*feature)(unsigned id);       // the account's count of a feature
};
struct ActContentLists {
    TArray<ActContentItem> major;
    TArray<ActContentItem> minor;
    bool billingLink;           // "ChinaBilling" instead of "TextStore"
};
void ActContentCollect(const ActContentAccount& account, ActContentLists* lists);
// The coded text of an item.
const wchar_t* ActContentItemText(const ActContentItem& item);

int ActEdContentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
