// Person notifications: notices about friends and guild members that wait
// two seconds before they are dispatched, so that reports about one
// character arriving close together (under a friend name and as a guild
// member) fall into one notice.  The store lives as long as the game-UI
// context; the game view counts the notices down every frame.
#pragma once

enum : unsigned { PERSON_NOTIFICATION_TYPES = 2 };
const float PERSON_DISPATCH_SECONDS = 2.0f;

void PersonContextCreate();
void PersonContextDestroy();
void PersonClear();
void PersonUpdate(float seconds);

// Notes about a character (its name, compared ignoring ASCII case): the
// notice of type 0 (or 1) gets the friend name or the guild-member name;
// a later note of the same kind replaces the earlier name.
void PersonNoteFriend(const wchar_t* friendName, const wchar_t* characterName);
void PersonNoteFriendType1(const wchar_t* friendName, const wchar_t* characterName);
void PersonNoteGuildMember(const wchar_t* guildMemberName, const wchar_t* characterName);
void PersonNoteGuildMemberType1(const wchar_t* guildMemberName, const wchar_t* characterName);

// The pending notices, in order of creation, for the tests: false past
// the last.  The names point into the store until the next update.
struct PersonNotice {
    unsigned type;
    float secondsUntilDispatch;
    const wchar_t* characterName;
    const wchar_t* friendName;
    const wchar_t* guildMemberName;
};
bool PersonGetNotice(unsigned index, PersonNotice* notice);
// How many notices have been dispatched since the store was made.
unsigned PersonGetDispatchCount();
