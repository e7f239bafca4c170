// The account name page of the merchant window (service 0, the account's
// name): the names of the account's characters (the summaries the
// character selection shows, and the character being played, cut before a
// "(" or "[" tag), the account's current name marked; Accept opens a
// dialog in which the chosen name must be typed again exactly, then the
// request goes out (game message 85 {0, name}); success posts text 58769
// and closes the window.  Also the name comparison its list shares with
// the login's game-account choice.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Asked of a name row: param2 a TArray<wchar_t>* that receives the name.
    VN_ACCT_NAME_MSG_GET_NAME = 72,

    VN_ACCT_CHILD_TEXT = 0,
    VN_ACCT_CHILD_LIST = 1,         // view over a selectable frame list
    VN_ACCT_CHILD_CLOSE = 2,
    VN_ACCT_CHILD_ACCEPT = 3,
    VN_ACCT_CHILD_CONFIRM = 4,
    VN_ACCT_CHILD_ERROR = 5,

    VN_ACCT_ENTRY_CHILD_HIGHLIGHT = 0,
    VN_ACCT_ENTRY_CHILD_NAME = 1,
    VN_ACCT_ENTRY_CHILD_CURRENT = 2,    // text 63278, on the current name only

    VN_ACCT_CONFIRM_CHILD_PROMPT = 0,
    VN_ACCT_CONFIRM_CHILD_EDIT = 1,
    VN_ACCT_CONFIRM_CHILD_OK = 2,
    VN_ACCT_CONFIRM_CHILD_CANCEL = 3,

    VN_ACCT_NAME_CHARS = 20,
    VN_ACCT_TEXT_CURRENT = 63278,
    VN_ACCT_TEXT_DONE = 58769,
};

// Sort handler of a frame list of name rows (CtlFrameListSortFunc): asks
// both rows for their names and returns non-zero when rowA's name sorts
// after rowB's.  Whole names are compared, case-sensitively, so a name
// never ties with a longer name it begins.
int VnAcctNameSortFunc(unsigned rowA, unsigned rowB);

// Page frame procedure (its create parameter is not read).
int VnAcctNameSetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Name entry: create record VnAcctNameEntryCreate.
struct VnAcctNameEntryCreate {
    uint32_t isCurrent;
    const wchar_t* name;
};
int VnAcctNameEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Confirmation dialog: create parameter the chosen name.
int VnAcctNameConfirmProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The list of a page.
unsigned VnAcctNameList(unsigned page);
