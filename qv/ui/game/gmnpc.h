// The NPC interaction window ("NPCInteract", row 25 of the window table):
// the speaker's name, the dialogue text in a scrolling view and a column of
// answer options whose choice goes to the game server.  The game view opens
// it on 0x100000A4 with the interaction record; the options arrive one by
// one as 0x100000A1 while it is open.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Children of the window.
enum : unsigned {
    GM_NPC_CHILD_NAME = 0,          // the speaker's name (only with a valid view)
    GM_NPC_CHILD_BUTTON = 1,        // window buttons (options of type 12)
    GM_NPC_CHILD_VIEW = 2,          // the scrolling view of the dialogue content
};

// Children of the dialogue content.
enum : unsigned {
    GM_NPC_CONTENT_CHILD_TEXT = 0,
    GM_NPC_CONTENT_CHILD_OPTION = 1,
    GM_NPC_CONTENT_CHILD_CHOICE = 2,
};

enum : unsigned {
    GM_NPC_MSG_ANSWER = 70,             // content: param1 the answer value
    GM_NPC_NOTIFY_CLOSE = 6,            // content to window: close
    GM_NPC_NOTIFY_BUTTON = 7,           // content to window: param1 const CharDialogTextRecord* of type 12
    GM_NPC_OPTION_NOTIFY_CHOSEN = 6,    // option line: param1 const GmNpcOption*

    GM_NPC_KIND_GADGET = 0,             // answered with game message 90
    GM_NPC_KIND_CHARACTER = 1,          // answered with game message 66

    GM_NPC_TYPE_BUTTON = 12,
    GM_NPC_TYPE_SKILL = 27,
    GM_NPC_TYPE_LINK = 28,
    GM_NPC_TYPES = 29,
    GM_NPC_VALUE_CLOSE = 128,           // closes the window without an answer

    GM_NPC_ART_ICONS_LARGE = 144536,    // 26 images of 32 x 32 (256 x 128)
    GM_NPC_ART_ICONS_SMALL = 144537,    // 22 images of 16 x 16 (128 x 64)
    GM_NPC_ART_OPTION = 134696,
    GM_NPC_ART_OPTION_HOVER = 134698,
};

// What an option line carries.
struct GmNpcOption {
    uint32_t type;
    uint32_t value;
    uint32_t extra;     // the skill of type 27, the link of type 28
};

// The icon of an option type: list 0 large, 1 small; false for none (and
// for a skill option, which shows the skill's own image).
bool GmNpcOptionIcon(uint32_t type, unsigned* list, unsigned* image);

int GmNpcInteractProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmNpcDialogueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmNpcOptionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
