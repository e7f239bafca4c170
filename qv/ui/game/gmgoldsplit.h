// Gold split dialog: asks how much gold to move.  The creator makes it as
// its own child (form "GmGoldSplit"), pushes the game dialog class on it and
// hears notification 6 with the amount; the dialog then destroys itself.
// The dialog's style picks what the gold editor's maximum follows: 0x1000
// deposit, 0x2000 withdraw, else the carried gold.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter (a pointer to it): coded texts.
struct GmGoldSplitCreate {
    const wchar_t* promptText;
    const wchar_t* buttonText;
};

enum : unsigned {
    GM_GOLD_SPLIT_STYLE_DEPOSIT = 0x1000,
    GM_GOLD_SPLIT_STYLE_WITHDRAW = 0x2000,

    // Children.
    GM_GOLD_SPLIT_CHILD_PROMPT = 0,     // "TxtPrompt"
    GM_GOLD_SPLIT_CHILD_EDIT = 1,       // "GoldEdit"
    GM_GOLD_SPLIT_CHILD_MAX = 2,        // "BtnMax"
    GM_GOLD_SPLIT_CHILD_OK = 3,         // "BtnOk"
    GM_GOLD_SPLIT_CHILD_CANCEL = 4,     // "BtnCancel"

    // Answer: param1 the amount.
    GM_GOLD_SPLIT_NOTIFY_ANSWER = 6,

    GM_GOLD_SPLIT_TEXT_MAX = 963,       // "%str1%" the maximum as gold text
};

int GmGoldSplitProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
