// The friend list's own entry: the status the player shows to friends.
#pragma once

enum : unsigned {
    FRIEND_STATUS_OFFLINE = 0,
    FRIEND_STATUS_ONLINE = 1,
    FRIEND_STATUSES = 4,
};

// Sets the player's own status (below FRIEND_STATUSES) and tells the login
// server.  Another status asserts and changes nothing.
void FriendSetPlayerStatus(unsigned status);
unsigned FriendGetStatusValue();

// Empties the friends table before a login.  Interim: the friends table
// comes with the friend list; logs "not built".
void FriendTableReset();
