// Texts and short notices from the game server to the windows: the records
// the character client broadcasts for them.  Every record, and every text
// it points at, is valid only during its broadcast.
#pragma once
#include <stdint.h>

#include "qv/char/cli/charcliagentmsg.h"  // CharUiAgentValue

enum : unsigned {
    CHAR_UI_VIEW_TEXT = 0x10000028,             // the text itself as first parameter
    CHAR_UI_VIEW_MESSAGE = 0x10000029,          // CharUiViewMessage
    CHAR_UI_NAMED_TEXT = 0x1000000C,            // CharUiNamedText
    CHAR_UI_AGENT_TEXT = 0x10000017,            // CharUiAgentText
    CHAR_UI_SCALED_VALUE = 0x10000034,          // CharUiScaledValue
    CHAR_UI_AGENT_NOTICE_FLAGS = 0x10000040,    // CharUiAgentFlags {agent, value & 1, value & 2}
    CHAR_UI_AGENT_NOTICE = 0x10000041,          // pointer to the agent id
    CHAR_UI_AGENT_NOTICE_VALUE = 0x10000042,    // CharUiAgentValue {agent, value}
    CHAR_UI_AGENT_NOTICE_3 = 0x10000043,        // no parameters
    CHAR_UI_AGENT_NOTICE_4 = 0x10000044,        // no parameters
    CHAR_UI_AGENT_NOTICE_5 = 0x10000045,        // no parameters
    CHAR_UI_NAMED_VALUE = 0x1000006D,           // CharUiNamedValue
    CHAR_UI_SCRIPT_FLOAT_PAIR = 0x10000070,     // CharUiFloatPair
    CHAR_UI_VIEW_FLOAT_TRIPLE = 0x10000072,     // CharUiFloatTriple
    CHAR_UI_FLOAT_POINT = 0x10000073,           // CharUiFloatPoint
    CHAR_UI_CODED_FROM_AGENT = 0x1000007F,      // CharUiCodedFromAgent
    CHAR_UI_CODED_FROM_NAME = 0x10000080,       // CharUiCodedFromName
    CHAR_UI_CODED_FROM_PLAYER_B = 0x10000081,   // CharUiCodedFromPlayer
    CHAR_UI_DIALOG_TEXT = 0x100000A1,           // CharDialogTextRecord (charclimsg.h)
    CHAR_UI_BIT_QUERY = 0x100000A3,             // CharUiBitQuery
    CHAR_UI_DIALOG_END = 0x100000A4,            // CharUiDialogEnd
    CHAR_UI_HINT = 0x100000DF,                  // CharUiHint
    CHAR_UI_VIEW_VALUE = 0x100000E0,            // pointer to the value
    CHAR_UI_VIEW_TEXTS = 0x10000158,            // CharUiViewTexts

    // Hint ids of the client's own hints; the server never sends them.
    CHAR_HINT_ID_BIT_CLIENT = 0x10000000,
    // Chat text ids appended to a player's line by the grammar of its sender.
    CHAR_TEXT_ID_SENDER_ALT = 10,
    CHAR_TEXT_ID_SENDER = 11,
};

struct CharUiViewMessage {
    const wchar_t* shortText;   // null when empty
    const wchar_t* text;        // null when empty
    uint32_t kind;
    float duration;             // always -1
    uint32_t value;
};
struct CharUiNamedText {
    uint32_t agent;
    const wchar_t* name;
    const wchar_t* text;
    uint32_t zero;
    uint32_t kind;
};
struct CharUiAgentText {
    uint32_t agent;
    const wchar_t* text;
    uint32_t zero;
    uint32_t zero2;
};
struct CharUiScaledValue {
    uint32_t value;
    float scale;                // the byte / 5
};
struct CharUiAgentFlags {
    uint32_t agent;
    uint32_t bit1;              // value & 1
    uint32_t bit2;              // value & 2
};
struct CharUiNamedValue {
    uint32_t kind;
    const wchar_t* name;
};
struct CharUiFloatPair {
    float first;
    float second;
};
struct CharUiFloatTriple {
    float first;
    float second;
    uint32_t agent;
};
struct CharUiFloatPoint {
    float first;
    float second;
    float x;
    float y;
    uint32_t plane;
    uint32_t zero;
};
struct CharUiCodedFromAgent {
    uint32_t kind;
    const wchar_t* text;        // the filtered coded string
    const wchar_t* shortText;
    uint32_t agent;
    uint32_t zero;
};
struct CharUiCodedFromName {
    uint32_t kind;
    const wchar_t* text;        // the filtered coded string
    const wchar_t* name;
    const wchar_t* tag;
};
struct CharUiCodedFromPlayer {
    uint32_t kind;
    const wchar_t* text;        // the filtered coded string
    uint32_t playerId;
};
struct CharUiBitQuery {
    uint32_t bit;
    uint32_t agent;
    uint32_t owned;             // 1 when the skill's bit is owned
};
struct CharUiDialogEnd {
    uint32_t one;
    uint32_t agent;
    const wchar_t* text;        // null when nothing was assembled
};
struct CharUiHint {
    uint32_t hintId;
    const wchar_t* text;
    uint32_t value;
    uint32_t durationMs;        // seconds * 1000 + 500
    uint32_t value2;
};
struct CharUiViewTexts {
    uint32_t a;
    const wchar_t* text;
    uint32_t b;
    const wchar_t* text2;
    uint32_t c;
};
