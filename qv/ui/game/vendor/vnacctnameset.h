// The account name page of the merchant window (service 0, the account's
// name).  So far the name comparison its list shares with the login's
// game-account choice, and the page procedure's interim.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Asked of a name row: param2 a TArray<wchar_t>* that receives the name.
    VN_ACCT_NAME_MSG_GET_NAME = 72,
};

// Sort handler of a frame list of name rows (CtlFrameListSortFunc): asks
// both rows for their names and returns non-zero when rowA's name sorts
// after rowB's.  Whole names are compared, case-sensitively, so a name
// never ties with a longer name it begins.
int VnAcctNameSortFunc(unsigned rowA, unsigned rowB);

// Page frame procedure (create parameter: the service record).  Interim
// until the page is built: logs "not built" and makes no page.
int VnAcctNameSetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
