// Party tags: the tag over another player's character that shows the size
// of that player's party with a party icon, or, for a player alone, the
// player's name label.  The game view creates them (GmViewPartyTagCreate);
// they take part in overlap avoidance and a click selects the player's
// agent.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create record.
struct AtPartyRecord {
    uint32_t playerId;
    uint32_t count;             // party members
    uint32_t color;             // ARGB of the text
};

// Colours the game view gives: a lone player, a party.
enum : uint32_t {
    AT_PARTY_COLOR_ALONE = 0xFFFFFFFFu,
    AT_PARTY_COLOR_PARTY = 0xFF00FFFFu,
};

// Children of the tag.
enum : unsigned {
    AT_PARTY_CHILD_COUNT = 4,   // text id 4 with the member count
    AT_PARTY_CHILD_LABEL = 5,   // a lone player's name label
    AT_PARTY_CHILD_ICON = 6,    // the party icon
};

enum : unsigned {
    AT_PARTY_TEXT_COUNT = 4,    // string id: the member count (one number)
    AT_PARTY_ART_ICON = 9125,   // 16 x 16 party icon
    AT_PARTY_ICON_SIZE = 16,
};

int AtPartyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The icon list, part of AgentTextStartup and AgentTextShutdown.
void AtPartyStartup();
void AtPartyShutdown();
