// Account-feature helpers.
//
// Five unlock types stand for the account features a player can unlock
// more of (character slots, storage panes and the like); types 3 and 4
// each count two features, an older and a newer one.  The windows name a
// type by its feature's text and show its remaining unlocks.
#include "qv/ui/uiaccountfeaturehelpers.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/account/cli/acctcli.h"
#include "qv/const/constaccount.h"

namespace {

// The feature that names each unlock type, and the second feature counted
// with it (0: none).
const unsigned TYPE_FEATURE[UI_UNLOCK_TYPES] = {5, 36, 4, 2, 3};
const unsigned TYPE_EXTRA_FEATURE[UI_UNLOCK_TYPES] = {0, 0, 0, 44, 45};

bool CheckType(unsigned unlockType) {
    if (unlockType < UI_UNLOCK_TYPES)
        return true;
    AssertFail("unlockType < UI_UNLOCK_TYPES", __FILE__, __LINE__);
    return false;
}

}  // namespace

unsigned UiAccountFeatureGetName(unsigned unlockType) {
    if (!CheckType(unlockType))
        return 0;
    return ConstAccountGetFeature(TYPE_FEATURE[unlockType]);
}

unsigned UiAccountFeatureCount(unsigned unlockType) {
    if (!CheckType(unlockType))
        return 0;
    unsigned count = 0;
    if (TYPE_EXTRA_FEATURE[unlockType])
        count += AcctCliGetUnlockRemaining(TYPE_EXTRA_FEATURE[unlockType]);
    return count + AcctCliGetUnlockRemaining(TYPE_FEATURE[unlockType]);
}

unsigned UiAccountFeatureGetUnlockType(unsigned feature) {
    switch (feature) {
    case 2:
    case 44:
        return 3;
    case 3:
    case 45:
        return 4;
    case 4:
        return 2;
    case 5:
        return 0;
    case 36:
        return 1;
    default:
        return UI_UNLOCK_TYPES;
    }
}

void UiStateTableInit(UiStateTable* table, unsigned count) {
    table->current = -1;
    table->pairs.SetCount(count);
    for (UiStatePair& pair : table->pairs)
        pair = UiStatePair{-1, -1};
}
