// The character doll: a frame that renders one character figure in three
// dimensions inside the interface.  A composite character model built from
// an appearance word and nine equipment slots (or a composite a window
// gives it), lit by two fixed lights, optionally in front of an animated
// background sphere, seen by a camera that the user turns with the mouse
// and that can zoom onto named points of the model (face, hands ...).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HComposite__;
typedef HComposite__* HComposite;
struct HModel__;
typedef HModel__* HModel;

// Styles of the doll's frame.
enum : unsigned {
    DOLL_STYLE_BACKGROUND = 0x1000,
    DOLL_STYLE_COMPOSITE_SWITCH = 0x2000,   // passed to CompositePlayerCreate
    DOLL_STYLE_NORMALIZED = 0x4000,         // figure height normalised
    DOLL_STYLE_MULTIPASS = 0x8000,          // clear first, multi-pass background
    DOLL_STYLE_KIND_7 = 0x10000,            // composite kind 7 instead of 6
    DOLL_STYLE_EQUIP_FROZEN = 0x20000,      // slot changes ignored
};

// Doll flags (class message 81).
enum : uint32_t {
    DOLL_FLAG_PLAIN = 0x1,                  // no emblem or team colour
    DOLL_FLAG_BLANK_SLOT_4 = 0x2,
    DOLL_FLAG_BLANK_SLOT_7 = 0x4,
    DOLL_FLAG_BLANK_SLOT_8 = 0x8,
};

enum : unsigned {
    DOLL_EQUIP_SLOTS = 9,
    DOLL_FOCUS_MODES = 14,
    DOLL_FOCUS_NONE = 14,
    DOLL_EMBLEM_WORDS = 7,                  // the tabard design record
    DOLL_ITEM_COMPOSITE_LIMIT = 3803,       // message 83 dresses composite items below this id
};

// Class messages.
enum : unsigned {
    GM_DOLL_MSG_FREEZE = 70,                // param1 const float* seconds
    GM_DOLL_MSG_SET_APPEARANCE = 71,        // param1 appearance word
    GM_DOLL_MSG_SET_BACKGROUND_COLOR = 72,  // param1 const GmDollColor*
    GM_DOLL_MSG_SET_PART_MASK = 73,         // param1 mask
    GM_DOLL_MSG_SET_COMPOSITE = 74,         // param1 HComposite or null (the doll keeps a reference)
    GM_DOLL_MSG_SET_COMPOSITE_ALT = 75,     // the same, and the alternate size for good
    GM_DOLL_MSG_SET_SLOT = 76,              // param1 const GmDollSlot*
    GM_DOLL_MSG_SET_MODE = 77,              // param1 const GmDollMode*
    GM_DOLL_MSG_SET_OPACITY = 78,           // param1 const float*
    GM_DOLL_MSG_SET_EMBLEM = 79,            // param1 const uint32_t[DOLL_EMBLEM_WORDS] or null
    GM_DOLL_MSG_SET_TEAM_COLOR = 80,        // param1 colour
    GM_DOLL_MSG_SET_FLAGS = 81,             // param1 clear bits, param2 set bits
    GM_DOLL_MSG_SET_FOCUS = 82,             // param1 focus mode, param2 snap
    GM_DOLL_MSG_SET_ITEM = 83,              // param1 const GmDollItem*
    GM_DOLL_NOTIFY_MOUSE_BUTTON = 6,
    GM_DOLL_NOTIFY_MOUSE_OVER = 7,
};

struct GmDollColor {
    uint8_t red, green, blue, alpha;
    uint32_t snap;
};
struct GmDollSlot {
    uint32_t item;
    uint32_t slot;
    uint32_t color;
};
struct GmDollMode {
    uint32_t rotation;
    uint32_t customCursor;
    uint32_t focusMode;
};
struct GmDollItem {
    uint32_t item;
    uint32_t slotFlags;
    uint32_t color;
};

int GmDollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The doll's camera, read by tests.
struct GmDollCamera {
    float target[3], targetGoal[3];
    float fov, fovGoal;
    float yaw, yawGoal;
    float zoom, zoomGoal;
    float eye[3];
    unsigned focusMode;
    uint32_t equipItems[DOLL_EQUIP_SLOTS];
    bool hasModel;
    HModel model;           // the figure's model (no reference)
    HComposite composite;   // the composite shown (no reference)
    unsigned drawnModels;   // renderer models the last render submitted for the figure
};
bool GmDollGetCamera(unsigned frameId, GmDollCamera* out);
