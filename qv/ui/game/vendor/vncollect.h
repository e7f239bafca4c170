// The collector page of the merchant window (service
// CHAR_TRANSACTION_COLLECT): one reward of a list for a number of trophies
// of one kind, or for nothing.
//
// The service record (0xC6) names the rewards, the collector's text and a
// trophy sample whose quantity is the number needed.  The page keeps the
// player's matching trophy stacks, shows how many are still missing and,
// when enough are held and a reward is chosen, hands the trophies over:
// game message 81 or 84 {2, 0, the stacks with the amounts taken, 0,
// {reward}}.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_COLLECT_CHILD_NEEDED = 0,        // "TxtNeeded": the number needed (with a sample)
    VN_COLLECT_CHILD_MISSING = 1,       // "TxtMissing": text 969 while trophies are missing
    VN_COLLECT_CHILD_TEXT = 2,          // "TxtCollector": the collector's text
    VN_COLLECT_CHILD_SAMPLE = 3,        // "ImgTrophy": the sample's picture
    VN_COLLECT_CHILD_LIST = 4,          // "ListItems": the rewards
    VN_COLLECT_CHILD_DETAIL = 5,        // "Detail": the chosen reward
    VN_COLLECT_CHILD_COLLECT = 6,       // "BtnCollect", text 970 (971 without a sample)
    VN_COLLECT_CHILD_EXIT = 7,          // "BtnExit", text 967
    VN_COLLECT_CHILD_ERROR = 8,

    VN_COLLECT_SOUND_DONE = 144760,
    VN_COLLECT_SCAN_ITEMS = 54,
};

// A trophy stack handed over and the amount taken from it.
struct VnCollectTake {
    uint32_t item;
    uint32_t amount;
};
// The trophies given for `needed`: the stacks (item id, quantity) taken
// smallest first, each up to what is still needed; empty when the stacks
// do not hold enough.
std::vector<VnCollectTake> VnCollectChooseTrophies(std::vector<VnCollectTake> stacks, uint32_t needed);

int VnCollectPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
