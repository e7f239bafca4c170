// Stack split dialog: asks how many items of a stack to take before a move,
// a drop or an addition to a trade.  The window that wants the count
// creates the dialog as its own child (form "GmItemSplit"), pushes the game
// dialog class on it and hears the answer as notification 6 {item id,
// count}; the dialog then destroys itself.  It closes without an answer
// when the stack leaves its bag.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter (a pointer to it): the stack and the coded texts of the
// OK button and of the prompt.
struct GmItemSplitCreate {
    uint32_t itemId;
    const wchar_t* buttonText;
    const wchar_t* promptText;
};

// An inventory place the creator may keep in the dialog.
struct GmItemSplitPlace {
    uint32_t bag;
    uint32_t slot;
};

enum : unsigned {
    // Children.
    GM_ITEM_SPLIT_CHILD_PROMPT = 0,     // "TxtPrompt"
    GM_ITEM_SPLIT_CHILD_EDIT = 1,       // "EditValue"
    GM_ITEM_SPLIT_CHILD_SPINNER = 2,    // "Spinner"
    GM_ITEM_SPLIT_CHILD_OK = 3,         // "BtnOk"
    GM_ITEM_SPLIT_CHILD_MAX = 4,        // "BtnMax"
    GM_ITEM_SPLIT_CHILD_CANCEL = 5,     // "BtnCancel"

    // Class messages.
    GM_ITEM_SPLIT_MSG_GET_PLACE = 70,   // param1 GmItemSplitPlace* out
    GM_ITEM_SPLIT_MSG_SET_PLACE = 71,   // param1 const GmItemSplitPlace*

    // Answer: param1 item id, param2 count.
    GM_ITEM_SPLIT_NOTIFY_ANSWER = 6,

    GM_ITEM_SPLIT_EDIT_CHARS = 7,       // six digits and the terminator
    GM_ITEM_SPLIT_TEXT_MAX = 962,       // "%num1%" the maximum
    GM_ITEM_SPLIT_TEXT_CANCEL = 24,
};

int GmItemSplitProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The count a typed text reads as: the C rules of base 0 ("0x" hexadecimal,
// a leading 0 octal); the text stops at the first other character.
uint32_t GmItemSplitParse(const wchar_t* text);
