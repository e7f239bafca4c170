// The friends window "Friends": the friend table in five collapsible
// groups, the player's own status, add fields and per-entry actions; while
// the player is not logged in to the login server it shows the
// re-authentication frame instead.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_FRIENDS_CHILD_LIST = 0,
    GM_FRIENDS_CHILD_REAUTH = 1,
    GM_FRIENDS_LIST_CHILD_STATUS = 1,       // the status header's frame
    GM_FRIENDS_STATUS_CHILD_LIST = 2,       // the status drop list
    GM_FRIENDS_GROUPS = 5,
    GM_FRIENDS_GROUP_CODE_FIRST = 2,        // group g is the list container's child g + 2
    GM_FRIENDS_GROUP_CHILD_ADD_FRIEND = 1,
    GM_FRIENDS_GROUP_CHILD_ADD_IGNORE = 2,
    GM_FRIENDS_GROUP_CHILD_ENTRIES = 3,
    GM_FRIENDS_GROUP_CHILD_HEADER = 4,
    GM_FRIENDS_GROUP_CHILD_RENAME = 5,      // the rename dialog, over its group
    GM_FRIEND_RENAME_CHILD_RENAME = 0,      // enabled for a name that passes its checks
    GM_FRIEND_RENAME_CHILD_CANCEL = 1,
    GM_FRIEND_RENAME_CHILD_OLD_LABEL = 2,
    GM_FRIEND_RENAME_CHILD_OLD_NAME = 3,    // read-only
    GM_FRIEND_RENAME_CHILD_NEW_LABEL = 4,
    GM_FRIEND_RENAME_CHILD_NEW_NAME = 5,
    GM_FRIEND_RENAME_CHILD_WARNING = 6,
    GM_FRIENDS_ENTRY_CHILD_ACTIONS = 0,
    GM_FRIENDS_ENTRY_CHILD_NAME = 1,
    GM_FRIENDS_ENTRY_CHILD_STATUS = 2,
    GM_FRIENDS_ENTRY_NOTIFY_ACTION = 6,     // value 1: the action
    GM_FRIENDS_FRIEND_LIMIT = 100,
    GM_FRIENDS_IGNORE_LIMIT = 20,
    GM_FRIENDS_CONN_STATE_CODE = 43,
};

int GmFriendsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmFriendsListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmFriendsStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmFriendsGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmFriendEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The rename dialog of an entry (create parameter: the entry).
int GmFriendRenameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The group of an entry by category and status; -1 for category 0 or an
// unknown category.
int GmFriendsGroupOf(unsigned category, unsigned status);
// The status drop list's row of a status and the status of a row.
unsigned GmFriendsStatusRow(unsigned status);
unsigned GmFriendsRowStatus(unsigned row);
