// Game view UI messages: what the game view does with the global UI
// messages of the client modules and the game's windows (the table in
// gmviewmsg.cpp), apart from the few the view's own files take (the camera
// and walking feeds, the agent texts, selection, key commands, the layout
// and the colour flash).
#pragma once
#include <stdint.h>

// Messages this file handles that other modules broadcast by number.
enum : unsigned {
    GM_VIEW_UI_NPC_SPEECH = 0x1000000C,
    GM_VIEW_UI_SKILL_ECHO_FIRST = 0x10000024,   // registered by the game-master command 76
    GM_VIEW_UI_SKILL_ECHO_LAST = 0x10000027,
    GM_VIEW_UI_SCREEN_EFFECT = 0x10000034,      // {kind, strength}
    GM_VIEW_UI_HERO_AI_MODE = 0x1000003A,
    GM_VIEW_UI_CHAT_OUTPUT = 0x1000007E,        // {chat type, coded text}
    GM_VIEW_UI_CHAT_LINE = 0x1000007F,
    GM_VIEW_UI_CREDITS = 0x10000097,            // {chapter}
    GM_VIEW_UI_NOTIFY = 0x100000A0,
    GM_VIEW_UI_PARTY_CHANGED = 0x10000112,      // not observing
    GM_VIEW_UI_PARTY_OBSERVED = 0x10000129,     // observing
    GM_VIEW_UI_PREF_CHANGED = 0x1000013F,       // {preference flag, value}
    GM_VIEW_UI_HINT_BOX_FIRST = 0x10000144,     // kinds 0-2
    GM_VIEW_UI_TRADE_REQUEST = 0x10000160,      // {0 own request / else, player}
    GM_VIEW_UI_TARGET_HOVER = 0x10000185,
    GM_VIEW_UI_COMMANDER_CLOSED = 0x10000197,   // hero id
    GM_VIEW_UI_COMMANDER_OPENED = 0x10000198,
    GM_VIEW_UI_COMMANDER_TOGGLED = 0x10000199,
    GM_VIEW_UI_ACTIONS_SUPPRESSED = 0x1000019B, // param2: uint32_t* answer
    GM_VIEW_UI_ITEM_USE_ON_AGENT = 0x1000019D,  // {item, agent}
    GM_VIEW_UI_TEMPLATE_OPEN_QUERY = 0x100001B5,// param1 index, param2: uint32_t* answer
};

// Screen effects (0x10000034): kinds below this have a row.
enum : unsigned { GM_VIEW_SCREEN_EFFECTS = 9 };
struct GmViewScreenEffectRow {
    float pair0, pair1;         // pair target (f0 x s, (f1 - 1) x s + 1)
    float wave0, wave1, wave2;  // wave target (f2 x s, f3, f4)
    float tint;                 // tint strength f5 x s
    uint32_t colour;            // tint colour (ARGB, alpha 0xFF)
};
const GmViewScreenEffectRow* GmViewScreenEffectGet(unsigned kind);

// Registers the table's messages on the game view (at creation).
void GmViewMsgRegister(unsigned view);
// True when the message is one of the table's (handled).
bool GmViewMsgOnUiMessage(unsigned view, unsigned msg, uintptr_t param1, uintptr_t param2);
struct FrameNotifyRecord;
// Notifications of the game view's children (frame message 46); true when
// handled.
bool GmViewMsgOnNotify(unsigned view, const FrameNotifyRecord* n);
// The NPC agent of the open NPC windows (0: none).
unsigned GmViewMsgGetNpcAgent();
