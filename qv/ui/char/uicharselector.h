// Character selector cards: child "Selector" of the character select
// screen, one card per slot on the card carousel.  A character's card shows
// its figure drawn every frame into one of eight 128 x 128 render targets
// (in turn), over a background picture of the region where the character
// stands; an empty slot, or a device without render targets, shows the
// plain card picture.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct GcCharSummary;
class UiCharModel;

enum : unsigned {
    UI_CHAR_SELECTOR_CHILD_CAROUSEL = 0,
    UI_CHAR_SELECTOR_TARGETS = 8,
    UI_CHAR_SELECTOR_TARGET_SIZE = 128,
    UI_CHAR_SELECTOR_EMPTY_TEXTURE = 164398,
    UI_CHAR_SELECTOR_BAR_TEXTURE = 200570,
    UI_CHAR_SELECTOR_REGIONS = 27,
    UI_CHAR_SELECTOR_REGION_NONE = 7,       // undecodable, map 877 and above
    UI_CHAR_SELECTOR_BAR_HEIGHT = 256,
    UI_CHAR_SELECTOR_BAR_CAP = 502,

    // Messages from the character select screen.
    UI_CHAR_SELECTOR_MSG_ADD = 70,          // param1: const UiCharSelectorSlot*
    UI_CHAR_SELECTOR_MSG_CLEAR = 71,
    UI_CHAR_SELECTOR_MSG_SELECT = 72,       // param1: name or 0
    UI_CHAR_SELECTOR_MSG_GET_INDEX = 73,    // param2: uint32_t* (-1 none)
    UI_CHAR_SELECTOR_MSG_REMOVE = 74,       // param1: name
    UI_CHAR_SELECTOR_MSG_RENAME = 75,       // param1: const UiCharRenameRecord*
    UI_CHAR_SELECTOR_NOTIFY_CHOSEN = 7,     // param1: const UiCharSelectorChoice*
};

// Message 70 and the screen's notification 7: a slot's record and model,
// both null for an empty slot.
struct UiCharSelectorSlot {
    const GcCharSummary* info;
    UiCharModel* model;
};

// Notification 7: the card's character name (null for an empty slot),
// whether it was double-clicked, its index.
struct UiCharSelectorChoice {
    const wchar_t* name;
    uint32_t doubleClick;
    uint32_t index;
};

// The background texture (archive file id) of a region below 27.
unsigned UiCharSelectorRegionTexture(unsigned region);
// The region of a summary: 7 when it cannot be decoded or names map 877
// or above, else word 2 of the map's record (7 from 27 up).
unsigned UiCharSelectorRegionOf(unsigned summaryBytes, const void* summary);
// Whether the selector's eight targets could be made (tests).
bool UiCharSelectorCanRender(unsigned frameId);
// The target material a card index last rendered into, or null (tests).
struct HGrMaterial__* UiCharSelectorCardMaterial(unsigned frameId, unsigned index);
// The eight target textures (tests: null when the selector cannot render).
struct HGrTexture__* UiCharSelectorTarget(unsigned frameId, unsigned target);
// Live cards of every selector (tests).
unsigned UiCharSelectorLiveCards();

int UiCharSelectorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
