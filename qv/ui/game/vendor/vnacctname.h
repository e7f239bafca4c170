// The merchant's account-name page.  So far only the name comparison of its
// list, which the game-account choice of the login sequence sorts its rows
// with too; the page itself comes with the merchant window.
#pragma once

enum : unsigned {
    VN_ACCT_NAME_ROW_MSG_GET_NAME = 72,     // param1: TArray<wchar_t>* receiving the row's name
};

// Sort handler of a frame list of name rows: asks both rows for their
// names (message 72) and compares the whole names case-sensitively; > 0
// when the first sorts after the second.  A name that is a prefix of the
// other sorts first.
int VnAcctNameCompareRows(unsigned rowA, unsigned rowB);
