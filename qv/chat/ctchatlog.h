// The chat log: the last 512 chat lines (coded text, channel, time) from
// which the chat window refills its pages and chat dumps are written, and
// the chat lines made from the login connection's chat events (event 35
// codes 45-50): whispers through the login server, request results and
// notices.  Whispers that arrive while the log is not ready wait in a queue.
// Process-wide state on the client context's thread.
#pragma once
#include <stdint.h>

enum : unsigned {
    CHAT_LOG_LINES = 512,
    CHAT_PREF_WHISPERS_FRIENDS_ONLY = 85,   // preference flag: whispers from friends only
    CHAT_WHISPER_ALERT_FILE = 152357,       // archive file of the whisper alert
    CHAT_WHISPER_ALERT_FLAGS = 0x40,
    CHAT_WHISPER_QUIET_MS = 180000,         // silence after which a sender alerts again
    CHAT_MSG_LOGIN_NOTICE = 0x10000146,     // {0, 0, 1}
};

void ChatLogCreate();
void ChatLogDestroy();
// ChatLogCreate, then the edit line's state reset and its handler set anew.
void ChatInitialize();
// ChatLogDestroy, the edit line's state reset and its handler removed.
void ChatLogShutdown();
// The log becomes ready and delivers the queued whispers.
void ChatLogSetEnabled();
void ChatLogStop();
// Adds a line (channel 7 is never logged); nothing without a log.
void ChatLogAddText(const wchar_t* codedText, unsigned channel);
// From *position, the next line from the oldest to the newest, with its
// channel and UTC file time; null (channel 15, time 0) when none is left.
const wchar_t* ChatLogGetEntry(unsigned* position, unsigned* channel, uint64_t* fileTime);

bool ChatIsCommTypeFiltered(unsigned channel);
// The channel's filter preference flag, PREF_FLAGS when it has none.
unsigned ChatGetCommTypeFilterFlag(unsigned channel);
bool ChatIsNotCommType7(unsigned value);
// Copies source up to the first word that begins with '(' or '['.
void ChatCopyUntilBracket(wchar_t* dest, const wchar_t* source, unsigned destCharCount);

// Test seam: sees each whisper alert instead of the sound system (null:
// the sound system).
typedef void (*ChatAlertHook)(const wchar_t* file, unsigned flags);
void ChatLogSetAlertHook(ChatAlertHook hook);
