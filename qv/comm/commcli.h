// The communication client: the one road by which client modules and
// windows put a line into the chat output, and the one sender of the
// player's chat lines to the game server.  It keeps the last 16 lines the
// player sent, so that the game server can ask for one of them to be
// forwarded to the login server.  Its state is process-wide (no property
// context slot) and lives on the game thread.
#pragma once

enum : unsigned {
    COMM_TYPES = 15,                        // chat channels 0..14
    COMM_TYPE_FRIEND = 7,                   // friend-list results (never logged)
    COMM_TYPE_SYSTEM = 10,                  // system notices
    COMM_TYPE_LOGIN = 13,                   // login-server notices
    COMM_TYPE_WHISPER = 14,                 // whispers through the login server
    COMM_MSG_CHAT_OUTPUT = 0x1000007E,      // global UI message: param1 -> CommChatOutput

    COMM_HISTORY_TEXTS = 16,                // sent lines kept for the server's resend request
    COMM_CHAT_CHARS = 138,                  // chat line buffer of message 107 (137 and the terminator)
    COMM_MSG_CHAT = 107,                    // client to server: {u32 target agent, string}
    COMM_MSG_RESEND = 265,                  // server to client: {u32 history index}
};

// The record that COMM_MSG_CHAT_OUTPUT points at while it is broadcast.
struct CommChatOutput {
    unsigned commType;
    const wchar_t* codedText;
};

// Filters a well-formed coded string (player ids resolved to names) and
// broadcasts it as chat output of the channel.  A malformed string or a
// channel of COMM_TYPES or more asserts and posts nothing.
void CommCliPostCodedText(unsigned commType, const wchar_t* codedText);

// Keeps a copy of the text in the sent-text history (replacing the one at
// the write position, which then advances and wraps at 16) and sends it as
// message 107 with the target agent (0: none), cut to 137 characters.
// Without a game connection the text is kept and nothing is sent.
void CommSendChat(const wchar_t* text, unsigned targetAgentId);

// Frees the 16 history texts; the write position is kept.
void CommCliClearHistory();
// Frees the 16 history texts and sets the write position to 0 (map change).
void CommCliResetHistory();
// Forwards history text n to the login server; n of 16 or more, or an
// empty slot, sends nothing.
void CommCliResendHistoryText(unsigned n);
// The history text at slot n (null: empty or n out of range).
const wchar_t* CommCliGetHistoryText(unsigned n);

// The text id that describes a login-server result code (0: none).
unsigned CommGetResultTextId(unsigned code);

// Receive handler of message 265: resends the text and keeps the connection.
int CommCliRecvResend(const void* msg, void* user);
