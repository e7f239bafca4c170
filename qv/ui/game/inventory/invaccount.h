// Account storage: the in-game window "InvAccount".  Up to fourteen
// storage panes, each a bag of the account inventory (bag slots 7-20)
// shown by the bag page of the inventory window behind a row of tabs, an
// optional material pane (bag slot 5, tab 14), the gold held in storage
// and two buttons that move gold between the character and the storage.
// The window changes nothing itself: items move through the bag pages'
// broadcasts, gold through request 131.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_ACCOUNT_PANES = 14,
    INV_ACCOUNT_TAB_MATERIAL = 14,
    INV_ACCOUNT_TABS = 15,
    INV_ACCOUNT_MAX_CHAPTER_PANES = 4,
    INV_ACCOUNT_MAX_PURCHASED = 9,
    INV_ACCOUNT_UNLOCK_PANES = 100,     // the account unlock entry of purchased panes
    INV_ACCOUNT_PREF_PANE = 20,         // value preference: the pane shown last

    // Children.
    INV_ACCOUNT_CHILD_TABS = 0,
    INV_ACCOUNT_CHILD_GOLD = 1,
    INV_ACCOUNT_CHILD_DEPOSIT = 2,
    INV_ACCOUNT_CHILD_WITHDRAW = 3,
    INV_ACCOUNT_CHILD_DEPOSIT_DIALOG = 4,
    INV_ACCOUNT_CHILD_WITHDRAW_DIALOG = 5,

    // Tab row: a tab's info query (param1 GmInvAccountTabInfo* out).
    INV_ACCOUNT_TABS_MSG_INFO = 90,
    INV_ACCOUNT_TAB_NOTIFY_STORE = 9,   // param1 item, param2 split flag
    INV_ACCOUNT_TAB_ICONS = 18,
    INV_ACCOUNT_TAB_ICON_MATERIAL = 17,
    INV_ACCOUNT_TAB_SIZE_W = 43,
    INV_ACCOUNT_TAB_SIZE_H = 32,
    INV_ACCOUNT_TAB_TIMER = 0,
    INV_ACCOUNT_ART_TAB_ICONS = 277149,

    INV_ACCOUNT_REQ_GOLD = 131,
    INV_ACCOUNT_TEXT_TITLE = 795,
    INV_ACCOUNT_TEXT_DEPOSIT = 796,
    INV_ACCOUNT_TEXT_DEPOSIT_OK = 797,
    INV_ACCOUNT_TEXT_DEPOSIT_PROMPT = 798,
    INV_ACCOUNT_TEXT_WITHDRAW = 799,
    INV_ACCOUNT_TEXT_WITHDRAW_OK = 800,
    INV_ACCOUNT_TEXT_WITHDRAW_PROMPT = 801,
    INV_ACCOUNT_TEXT_NO_BAG = 18434,
};

// The window's create record (the game view hands on the character
// client's record): a first word, the material-pane flag and the
// extra-pane flag.
struct GmInvAccountCreate {
    uint32_t agent;
    uint32_t materialPane;
    uint32_t extraPane;
};

// How many panes the account may use: min(1 + the chapter bits other than
// bit 0, 4) + min(purchased panes, 9), plus 1 with the extra pane.
unsigned GmInvAccountUsablePanes(uint32_t chapterMask, unsigned purchased, bool extraPane);
// A tab's tip text (string id) and icon for the usable pane count.
void GmInvAccountTabArt(unsigned tab, unsigned usable, bool extraPane, unsigned* text, unsigned* icon);
// The drop answers of the window (carried gold while a deposit is
// possible) and of a tab (an item; on the material tab one with a
// material).
unsigned GmInvAccountGoldDropResult(unsigned kind);
unsigned GmInvAccountTabDropResult(unsigned tab, unsigned kind, uint32_t item);
// The gold a confirmed dialog moves: the amount asked for, clamped to what
// may move now (0: nothing).
uint32_t GmInvAccountClampDeposit(uint32_t amount);
uint32_t GmInvAccountClampWithdraw(uint32_t amount);

struct GmInvAccountTabInfo {
    unsigned usable;
    unsigned extraPane;
};

int GmInvAccountProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmInvAccountTabsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmInvAccountTabProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
