// Agent dialogue balloons: a small portrait with the speaker's name and a
// spoken line, shown as an item of the game view's heads-up queues 92
// ("NpcDialogue1") and 93 ("NpcDialogue2").  A balloon stays for a time
// that follows the length of its text (or the time the server gave),
// copies its line into the chat log when it shows and fades out.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_AGENT_DIALOGUE_CHILD_NAME = 0,
    GM_AGENT_DIALOGUE_CHILD_TEXT = 1,
    GM_AGENT_DIALOGUE_CHILD_PORTRAIT = 2,
    GM_AGENT_DIALOGUE_STYLE_RIGHT = 0x1000,     // the portrait at the right edge (queue 93)
    GM_AGENT_DIALOGUE_PORTRAIT = 70,            // the portrait's side
    GM_AGENT_DIALOGUE_SOUND = 175322,
    GM_AGENT_DIALOGUE_CHAT_CHANNEL = 11,
    GM_AGENT_DIALOGUE_TIMER = 0,
    GM_AGENT_DIALOGUE_MSG_SHOW = 70,            // the queue shows the balloon
    GM_AGENT_DIALOGUE_MSG_FADE = 71,            // fade out now
    GM_AGENT_DIALOGUE_MSG_SHORTEN = 72,         // another balloon waits
};

// Create record (the game view's 0x1000000C record): speaker, coded name,
// coded text, display time in milliseconds (0: from the text), queue
// selector.
struct GmAgentDialogueRecord {
    uint32_t agent;
    const wchar_t* name;
    const wchar_t* text;
    uint32_t displayMs;
    uint32_t selector;
};

// Balloon state as tests read it.
struct GmAgentDialogueInfo {
    float displaySeconds;   // the time the balloon stays (0 while unknown)
    bool shown;             // shown by its queue
    bool fading;            // fading out
    bool hasPortrait;
};
bool GmAgentDialogueGetInfo(unsigned frameId, GmAgentDialogueInfo* out);

// Adds a balloon to the queue of the record's selector (93 for 0, else 92)
// of the game view; returns the balloon or 0.
unsigned GmAgentDialogueAdd(unsigned gameView, const GmAgentDialogueRecord* record);

int GmAgentDialogueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
