// The chat word filter: cleans a chat text in place before it is shown.
#pragma once
#include "base/rtl/array.h"

// Word list: entries {kind, word characters, 0}, ended by a 0 in the kind
// position.  Kind 'w' matches a whole word only, 'a' anywhere.
enum : wchar_t { CHAT_FILTER_WHOLE_WORD = L'w', CHAT_FILTER_ANYWHERE = L'a' };
typedef TArray<wchar_t> ChatFilterList;

// Filters the text at chat filter level 0-3: the constant filter of the
// level, the player's "ChatFilter.ini" (re-read at most once a second when
// its change stamp grew) and, from level 1, the word lists of archive file
// 10 once the login server allows them.  A suppressed text becomes empty.
void ChatFilterText(wchar_t* text, unsigned level);
// Appends the "ChatFilter" section's entries of a profile file to the lists
// (no final 0).
void ChatFilterLoadList(const wchar_t* path, ChatFilterList* censorList, ChatFilterList* suppressList);
// Applies one terminated list; 1 when it blanked the text.
int ChatFilterMatch(wchar_t* text, const ChatFilterList& list, bool censor);
// Forgets every loaded list (tests and restarts).
void ChatFilterReset();
