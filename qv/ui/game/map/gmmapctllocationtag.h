// Location tags and location markers of the world map.
//
// A location tag is the icon of one mission or outpost: a stack of images
// chosen from the mission's constant record, its display state, the
// character's progress bits and the party's mode, each image shown by a
// child image control centred on the tag (hover images while the mouse is
// over it, a pulsing highlight for places still to be done, a faction fill
// with the holding alliance's emblem for faction-held places).  The images
// come from 58 image lists shared by every tag, built when the tag class is
// first used and released with its last frame.
//
// A location marker is the frame the world map creates per mission: the
// tag (child 0) above a text label with the mission's name (child 1).  Both
// raise notification 6 for a click and 7 for a double click.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

enum : unsigned {
    LOCATION_IMAGE_LISTS = 58,
    LOCATION_IMAGE_LAYOUTS = 23,
    LOCATION_IMAGE_LIST_NONE = 58,          // the list index of the faction-fill tokens
};

// Image token types.
enum : uint32_t {
    IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND = 0,
    IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_EMBLEM = 1,
    IMAGE_TOKEN_TYPE_PLACEHOLDER = 2,       // a plain coloured square
    IMAGE_TOKEN_TYPE_LIST_IMAGE = 3,
};

// One image of a tag's image set.
struct GmMapImageToken {
    uint32_t imageTokenType;
    uint32_t imageListIndex;                // < LOCATION_IMAGE_LISTS, or LOCATION_IMAGE_LIST_NONE
    uint32_t imageIndex;                    // mostly 0 normal, 1 hovered
    uint32_t pulse;                         // 1: the image pulses
};
static_assert(sizeof(GmMapImageToken) == 16, "image token");

// The layouts of the image lists' art.
struct GmMapTagLayout {
    uint32_t artWidth, artHeight;
    uint32_t imageWidth, imageHeight;
    uint32_t imageCount;
    uint32_t marginLeft, marginTop, marginRight, marginBottom;
    uint32_t anchorX, anchorY;
};

// One image list: its art, whether the art is a sheet of the layout's
// images or one image, the format and texture operation it is made with
// and its layout.
struct GmMapTagListDesc {
    uint32_t artFileId;
    uint32_t sheet;                         // 1 sheet, 0 single image
    uint32_t format, texOp;
    uint32_t layout;
};

const GmMapTagLayout* GmMapTagGetLayout(unsigned layout);       // null past the table
const GmMapTagListDesc* GmMapTagGetListDesc(unsigned list);     // null past the table

// The image set of a mission's tag as the character, party and alliance
// clients stand now (overview: the world map shows its overview; hovered:
// the mouse is over the tag).
void GmMapTagBuildImageSet(unsigned mission, bool overview, bool hovered, TArray<GmMapImageToken>* imageSet);

// Tag frame: create with styles 0x300 and the mission id as create
// parameter.
enum : unsigned {
    GM_MAP_TAG_STYLES = 0x300,
    GM_MAP_TAG_MSG_GET_MISSION = 70,        // param2 uint32_t* (also the marker's)
    GM_MAP_TAG_MSG_SET_OVERVIEW = 71,       // param1 0 / 1 (also the marker's)
    GM_MAP_TAG_NOTIFY_CLICK = 6,
    GM_MAP_TAG_NOTIFY_DOUBLE_CLICK = 7,
    GM_MAP_TAG_CHILD_IMAGE_FIRST = 0x1000000,
    GM_MAP_TAG_CHILD_IMAGE_TERM = 0x1000100,
    GM_MAP_TAG_TIMER_PULSE_UP = 0,
    GM_MAP_TAG_TIMER_PULSE_DOWN = 1,
    GM_MAP_TAG_CURSOR_ART = 36880,          // the cursor over a place the character may travel to
};

// Marker frame children.
enum : unsigned {
    GM_MAP_MARKER_CHILD_ICON = 0,
    GM_MAP_MARKER_CHILD_LABEL = 1,
    GM_MAP_MARKER_LABEL_QUEST_COLOR = 0xFF00FF00,
};

// Global UI messages the tags and markers follow.
enum : unsigned {
    GM_MAP_MSG_HELD_MAPS_CHANGED = 0x100000CB,      // the alliance client's held maps / territories
    GM_MAP_MSG_PARTY_CHANGED = 0x10000118,
    GM_MAP_MSG_QUEST_UPDATED = 0x1000014B,
    GM_MAP_MSG_QUEST_REMOVED = 0x1000014D,          // param1 the quest id
    GM_MAP_MSG_ACTIVE_QUEST = 0x1000014E,
    GM_MAP_MSG_MISSION_PROGRESS_A = 0x10000152,
    GM_MAP_MSG_MISSION_PROGRESS_B = 0x10000153,
};

int GmMapCtlLocationTagProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create with the mission id as create parameter.
int GmMapLocationMarkerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
