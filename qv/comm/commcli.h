// The communication client: the one road by which client modules and
// windows put a line into the chat output.
#pragma once

enum : unsigned {
    COMM_TYPES = 15,                        // chat channels 0..14
    COMM_TYPE_SYSTEM = 10,                  // system notices
    COMM_MSG_CHAT_OUTPUT = 0x1000007E,      // global UI message: param1 -> CommChatOutput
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

// Forgets the whisper and chat history on leaving a game server.  Not
// built yet: logs "not built" and changes nothing.
void CommCliResetHistory();
