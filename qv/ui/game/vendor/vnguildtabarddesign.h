// The tabard designer: three controls that edit one guild tabard record
// (GuildTabard, seven words) for the tabard service page of the merchant
// window.
//
// The colour designer edits the three colours (background, emblem,
// pattern) as guild colour id and brightness, the emblem picker chooses one
// of the valid emblems from a scrolling strip of tiles, and the pattern
// picker steps through the nine pattern groups of 32 patterns.  Each
// answers the same class messages (70 randomise, 71 write its part into a
// record, 72 take its part from a record) and raises notification 6 when
// the player changed its part.  The colour designer writes the pattern
// colour into word 1 and the emblem colour into word 2.
//
// A record handed in (create parameter or message 72) comes from the
// server: a colour word of 256 or more, a pattern group or pattern out of
// range or an emblem at or past the valid count is refused with a log line,
// and the designer takes the default design instead.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/guild/cli/guildcli.h"

enum : unsigned {
    // Class messages of the three designers.
    VN_TABARD_MSG_RANDOMIZE = 70,
    VN_TABARD_MSG_WRITE = 71,           // param2 GuildTabard* to fill
    VN_TABARD_MSG_READ = 72,            // param1 const GuildTabard*
    VN_TABARD_MSG_STATE = 0x7F01,       // param2 VnTabardDesignState* (read by tests)
    VN_TABARD_NOTIFY_CHANGED = 6,

    // Tabard words.
    VN_TABARD_WORD_BACKGROUND = 0,
    VN_TABARD_WORD_PATTERN_COLOR = 1,
    VN_TABARD_WORD_EMBLEM_COLOR = 2,
    VN_TABARD_WORD_GROUP = 3,
    VN_TABARD_WORD_PATTERN = 4,
    VN_TABARD_WORD_EMBLEM = 5,
    VN_TABARD_WORD_STYLE = 6,

    // Colour designer: colours and children.
    VN_TABARD_COLOR_BACKGROUND = 0,
    VN_TABARD_COLOR_EMBLEM = 1,
    VN_TABARD_COLOR_PATTERN = 2,
    VN_TABARD_COLORS = 3,
    VN_TABARD_COLOR_CHILD_BACKGROUND = 0,
    VN_TABARD_COLOR_CHILD_EMBLEM = 1,
    VN_TABARD_COLOR_CHILD_PATTERN = 2,
    VN_TABARD_COLOR_CHILD_BRIGHTNESS = 3,
    VN_TABARD_COLOR_CHILD_PICK = 4,

    // Emblem picker.
    VN_TABARD_EMBLEM_CHILD_VIEW = 0,
    VN_TABARD_EMBLEM_TILE_MSG_SELECT = 70,  // param1 selected flag
    VN_TABARD_EMBLEM_TILE_SIZE = 64,
    VN_TABARD_EMBLEM_TILE_ART = 61201,      // 3 images of 64 x 64: frame, selection, background

    // Pattern picker.
    VN_TABARD_PATTERN_GROUPS = 9,
    VN_TABARD_PATTERNS = 32,
    VN_TABARD_PATTERN_CHILD_TEXT = 1,
    VN_TABARD_PATTERN_CHILD_LEFT_LARGE = 2,
    VN_TABARD_PATTERN_CHILD_LEFT = 3,
    VN_TABARD_PATTERN_CHILD_RIGHT = 4,
    VN_TABARD_PATTERN_CHILD_RIGHT_LARGE = 5,

    // Arrow buttons: the selector is the pushed class's flags.
    VN_ARROW_ART = 111776,              // 128 x 64, ten 21 x 21 images
    VN_ARROW_UP = 1,
    VN_ARROW_LEFT = 0,
    VN_ARROW_RIGHT = 2,
    VN_ARROW_RIGHT_LARGE = 4,
    VN_ARROW_ZOOM = 8,
};

// What a designer holds, for tests: colours (id, brightness) and the
// current colour, the emblem, the pattern group and pattern.
struct VnTabardDesignState {
    unsigned colors[VN_TABARD_COLORS][2];
    unsigned currColor;
    unsigned emblem;
    unsigned group, pattern;
};

// Whether a record can be shown: colour words below 256, pattern group
// below 9, pattern below 32, emblem below the valid count.
bool VnGuildTabardIsValid(const GuildTabard* tabard);

int VnGuildTabardColorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnGuildTabardEmblemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnGuildTabardEmblemTileProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnGuildTabardPatternProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Pushed onto a UiCtlBtnProc button with the selector as the class flags.
int VnArrowButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The arrow image of a selector and pushed state (the art's index).
unsigned VnArrowButtonImage(unsigned selector, bool pushed);
