// Agent commander window: rows 0-6 of the in-game window table
// ("AgentCommander0" .. "AgentCommander6"), one per commander slot of the
// hero commander records (gmherocommander.h).  It shows one hero as a doll
// with its health and energy bars, effects and skill bar, and offers three
// AI-mode buttons and a target button.  The file also holds the helpers
// that the pet commander window shares.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"

enum : unsigned {
    // Children.
    GM_AGENT_COMMANDER_CHILD_BUTTON0 = 0,   // 0-2: AI-mode buttons 0-2
    GM_AGENT_COMMANDER_CHILD_DOLL = 3,
    GM_AGENT_COMMANDER_CHILD_EFFECTS = 4,
    GM_AGENT_COMMANDER_CHILD_SKILL_BAR = 5,
    GM_AGENT_COMMANDER_CHILD_ENERGY = 6,
    GM_AGENT_COMMANDER_CHILD_HEALTH = 7,
    GM_AGENT_COMMANDER_CHILD_TARGET = 8,
    GM_AGENT_COMMANDER_CHILD_UPKEEP = 9,

    // Window message: the agent to command (the game view sends it after
    // opening the window).
    GM_AGENT_COMMANDER_MSG_AGENT = 70,
    // Button messages: 70 the agent; 71 the AI mode of an AI-mode button.
    GM_AGENT_COMMANDER_BUTTON_MSG_AGENT = 70,
    GM_AGENT_COMMANDER_BUTTON_MSG_MODE = 71,

    // Global UI messages.
    GM_AGENT_COMMANDER_UI_CLOSED = 0x10000181,   // agent id
    GM_AGENT_COMMANDER_UI_IS_OPEN = 0x10000182,  // agent id, uint32_t* flag
    GM_AGENT_COMMANDER_UI_OPENED = 0x10000183,   // agent id: the window commands it now

    GM_AGENT_COMMANDER_ART_AI = 265563,          // 6 images of 32 x 32 (art 128 x 64)
    GM_AGENT_COMMANDER_ART_TARGET = 265564,      // 4 images of 32 x 32 (art 128 x 32)
    GM_AGENT_COMMANDER_ART_HIGHLIGHT = 152636,   // 32 x 32
    GM_AGENT_COMMANDER_TEXT_TITLE_HERO = 50497,
    GM_AGENT_COMMANDER_TEXT_TITLE = 44155,
    GM_AGENT_COMMANDER_TIP_TOWN = 56288,
};

int GmAgentCommanderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAgentCommanderAiButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAgentCommanderTargetButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- shared with the pet commander ----

// The art of an AI-mode button: the mode images (two a mode, the second the
// selected look) and the mouse-over highlight, loaded when a button class
// registers and closed when it is released.
struct GmAgentCommanderAiArt {
    HFrameImageList modes;
    HFrameImageList highlight;
};
void GmAgentCommanderAiArtOpen(GmAgentCommanderAiArt* art, unsigned modesFile, unsigned highlightFile);
void GmAgentCommanderAiArtClose(GmAgentCommanderAiArt* art);
// Draws image `image` of the mode images on layer 0 (none when negative) and
// the highlight on the highlight layer while the mouse is over the button.
void GmAgentCommanderAiArtDraw(const GmAgentCommanderAiArt& art, unsigned frameId, const FrameContentRecord* r,
                               const FrameRectF& rect, int image);
// The player's current target counts as attackable: an active agent with a
// character view of allegiance 2 or 3.
bool GmAgentCommanderIsAttackable(uint32_t agent);
// The doll child (message 88 {0, 0, 14}) and a status bar child of a
// commander window.
void GmAgentCommanderCreateDoll(unsigned window, unsigned child, unsigned style);
void GmAgentCommanderCreateStatusBar(unsigned window, unsigned child, unsigned style);
// Places child `child` of a commander window with its bottom left corner
// at (x, y); a negative size counts as 0.  Nothing without the child.
void GmAgentCommanderPlace(unsigned window, unsigned child, float x, float y, float w, float h);
// The doll shows the agent (84, then the pose 90 {3, 1}).
void GmAgentCommanderDollShow(unsigned window, unsigned child, uint32_t agent);
// Effects monitors below the window's bottom edge, outside it: the first
// (size limit firstLimit) with its top 9 units below, the second
// (secondLimit) 3 units below the first.
void GmAgentCommanderPlaceEffects(unsigned window, unsigned first, float firstLimit, unsigned second,
                                  float secondLimit);
