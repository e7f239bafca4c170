// Visibility control of the equipment panel: a drop menu that chooses
// whether one part of the character's looks (the cape, the helm or one of
// the two costume pieces) is shown.  The character's visibility word holds
// two bits per part; the control shows the state those bits stand for,
// sends a choice to the game server and changes its face only when the
// character client reports the new word (0x1000006B).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_VIS_PARTS = 4,                  // cape, helm, costume 1, costume 2
    INV_VIS_OPTIONS = 4,
    INV_VIS_STATE_NONE = 7,             // no option matches the word
    INV_VIS_CHILD_MENU = 0,
    INV_VIS_MENU_STYLES = 0x280,
    INV_VIS_SIZE = 24,
    INV_VIS_ART_ICONS = 157730,         // 128 x 64: 8 icons of 24 x 24
    INV_VIS_ART_BACKGROUND = 157732,    // 64 x 32: 2 of 24 x 24
    INV_VIS_ART_HIGHLIGHT = 152636,     // 32 x 32
    INV_VIS_TEXT_NONE = 100298,
    CHAR_REQ_VISIBILITY = 94,
};

struct GmInvVisOption {
    unsigned state;
    uint32_t bits;                      // before masking with the part's mask
};

// The part's mask in the visibility word and its four options.
uint32_t GmInvVisPartMask(unsigned part);
const GmInvVisOption* GmInvVisOptions(unsigned part);
// The shown state of a part for a visibility word (7 when no option
// matches), the state's name (string id) and the icon the face draws
// (-1 none) closed or open.
unsigned GmInvVisState(unsigned part, uint32_t word);
unsigned GmInvVisStateText(unsigned state);
unsigned GmInvVisPartTitle(unsigned part);
int GmInvVisIcon(unsigned state, bool open);

// Create parameter: the part (0-3).
int GmInvVisibilityStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The state the control shows (tests); INV_VIS_STATE_NONE for no control.
unsigned GmInvVisibilityGetState(unsigned frameId);
