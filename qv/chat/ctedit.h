// The chat edit line's model: what outlives the chat window itself.  The
// two fragments of the line (the message and the whisper name) with their
// focus flags, the history of sent lines the player steps through, the
// eight most recent whisper partners, and the name suggestions for
// completing a whisper name (the own party, friends, guild members and
// recent partners), rebuilt when the party, the friend list or the guild
// changes.  Process-wide state on the client context's thread.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    CHAT_EDIT_HISTORY_TEXTS = 50,
    CHAT_EDIT_WHISPER_NAMES = 8,
    CHAT_EDIT_NAME_CHARS = 20,              // names compare over at most this many
    CHAT_EDIT_SUGGESTION_TEXT = 8,          // coded string of one suggested name
    CHAT_EDIT_MSG_SUGGESTIONS = 0x1000007D, // global UI message: param1 -> the suggestion set
};

// Name tracking and suggestions work only while enabled (the game view).
void ChatEditEnable();
void ChatEditDisable();

// The fragments: a copy of the text and whether it had the focus.
void ChatEditSetMessage(const wchar_t* text, unsigned hadFocus);
void ChatEditSetWhisperName(const wchar_t* text, unsigned hadFocus);
// Whether the fragments hold a text (from the chat start at login to the
// shutdown); reading them before asserts.
bool ChatEditHasFragments();
// Copies a fragment (terminator included) into the caller's array and
// returns its focus flag.
unsigned ChatEditGetMessage(TArray<wchar_t>* text, unsigned* hadFocus);
unsigned ChatEditGetWhisperName(TArray<wchar_t>* text, unsigned* hadFocus);
// Copies the suggestion set: zero-terminated coded strings one after another.
void ChatEditGetEncodedTexts(TArray<wchar_t>* set);

// The most recent whisper partner, null when none.
const wchar_t* ChatEditGetLastWhisperName();
// A whisper partner: moved first when listed, else listed first (the ninth
// reuses the oldest's place); only while enabled.
void ChatEditAddWhisperName(const wchar_t* name);

// History of sent lines (at most 50, oldest first).  A text the history
// shows is not added again.
void ChatEditAddHistory(const wchar_t* text);
// Steps to the older / newer text: its text, null when there is none.
const wchar_t* ChatEditHistoryOlder();
const wchar_t* ChatEditHistoryNewer();
// The line was cleared or sent: browsing starts again from the last text.
void ChatEditHistoryReset();

// Rebuilds the suggestions (party and guild changes).
void ChatEditRefresh();

// Used by the chat log: empties the recent names and the history and
// rebuilds the suggestions; the fragments become the empty text with their
// flags cleared, or, at shutdown, hold nothing and keep their flags.
void ChatEditResetState(bool shutdown);
// Sets (true) or removes (false) the handler of the friend-list events
// (event 35 codes 38 and 44 rebuild the suggestions).
void ChatEditSetEventHandler(bool set);
