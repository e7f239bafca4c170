// The friend list: the player's friends and other listed players as the
// login server reports them, entries that exist only in this client, and
// the player's own status as friends see it.  Server entries change through
// client-API transactions whose answers, with the presence updates, arrive
// as event 35 codes 38, 39, 40 and 44; the friends window follows the table
// through global UI messages 0x10000085-0x10000089.  Process-wide state on
// the client context's thread.
#pragma once
#include <stdint.h>

enum : unsigned {
    FRIEND_STATUS_OFFLINE = 0,
    FRIEND_STATUS_ONLINE = 1,
    FRIEND_STATUSES = 4,
    FRIEND_STATUS_UNKNOWN = 4,          // a server entry before its first status

    FRIEND_CATEGORY_NONE = 0,           // on the server: removal
    FRIEND_CATEGORY_LOCAL_FIRST = 3,    // 3 and 4 live in this client only
    FRIEND_CATEGORIES = 5,

    FRIEND_NAME_CHARS = 20,

    FRIEND_UI_ADDED = 0x10000085,       // {entry}
    FRIEND_UI_ADD_FAILED = 0x10000086,
    FRIEND_UI_REMOVED = 0x10000087,     // {friend id}
    FRIEND_UI_RENAMED = 0x10000088,     // {address of the new name, error}
    FRIEND_UI_CHANGED = 0x10000089,     // {entry, category and status before}
};

struct FriendEntry {
    uint32_t category;
    uint32_t status;
    uint8_t guid[16];                   // all zero for local entries
    wchar_t friendName[FRIEND_NAME_CHARS];
    wchar_t characterName[FRIEND_NAME_CHARS];
    uint32_t friendId;                  // its index in the table
    uint32_t mapId;                     // 0: none
};

// The record of FRIEND_UI_CHANGED.
struct FriendChange {
    const FriendEntry* entry;
    uint32_t oldCategory;
    uint32_t oldStatus;
};

// Clears the table (own status 4) and starts following the login
// connection's friend events; FriendStop sends status 0, stops and clears.
void FriendStart();
void FriendStop();
// Empties the table before a login.
void FriendTableReset();

// Server categories (0-2) go to the login server; local ones (3, 4) are
// added at once (an existing entry of that friend name is returned as it
// is).  Another category asks the server for category 3.
const FriendEntry* FriendAddByName(const wchar_t* characterName, const wchar_t* friendName, unsigned category);
void FriendRemove(unsigned friendId);
void FriendRename(unsigned friendId, const wchar_t* newName);
void FriendSetCategory(unsigned friendId, unsigned category);

// Sets the player's own status (below FRIEND_STATUSES) and tells the login
// server.  Another status asserts and changes nothing.
void FriendSetPlayerStatus(unsigned status);
unsigned FriendGetStatusValue();

const FriendEntry* FriendGetEntry(unsigned friendId);
const FriendEntry* FriendFindByName(const wchar_t* friendName);
const FriendEntry* FriendFindByCharacterName(const wchar_t* characterName);
const FriendEntry* FriendFindByRecord(const uint8_t guid[16]);
const FriendEntry* FriendEnum(unsigned* cursor);
unsigned FriendGetCategoryCount(unsigned category);
bool FriendHasNameInCategory2(const wchar_t* characterName);
