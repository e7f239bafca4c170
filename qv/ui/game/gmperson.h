// Person notifications: notices about friends and guild members that wait
// a moment before they are shown.  The store lives as long as the game-UI
// context; the game view counts the notices down every frame.
#pragma once

void PersonContextCreate();
void PersonContextDestroy();
void PersonClear();
void PersonUpdate(float seconds);

struct GuildMember;
// Notices about a friend (its two names: friend name, character name) and
// a guild member (its record and name).  Interims until the friends list is
// built: they log "not built".
void PersonNoteFriend(const wchar_t* friendName, const wchar_t* characterName);
void PersonNoteFriendType1(const wchar_t* friendName, const wchar_t* characterName);
void PersonNoteGuildMember(const GuildMember* member, const wchar_t* name);
void PersonNoteGuildMemberType1(const GuildMember* member, const wchar_t* name);
