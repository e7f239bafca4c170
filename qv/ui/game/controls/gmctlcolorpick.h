// The colour-pick control: a grid of colour swatches (dye colours of items
// or guild colours) from which the player picks one.  Each swatch is a
// button whose art is a shared swatch image tinted with its colour; the
// swatch under the mouse or selected grows to full size with a short
// spring.  The control notifies its parent with notification 6 and the
// chosen index.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Control messages of the colour pick.
enum : unsigned {
    GM_CTL_COLOR_PICK_MSG_GET_SELECTED = 70,  // param2 int* out (-1 = none)
    GM_CTL_COLOR_PICK_MSG_SELECT = 71,        // param1 index (< colour count)
    GM_CTL_COLOR_PICK_MSG_SET_COLORS = 72,    // param1 const GmCtlColorPickColors*
    GM_CTL_COLOR_PICK_NOTIFY_CHOSEN = 6,      // param1 the chosen index
};

// Swatch messages.
enum : unsigned {
    GM_CTL_COLOR_SWATCH_MSG_CLICK = 70,       // the button's click
    GM_CTL_COLOR_SWATCH_MSG_CHECK = 71,       // the button's checked state
    GM_CTL_COLOR_SWATCH_MSG_SET_ART = 81,     // param1 const GmCtlColorSwatchArt*
};

// Create parameter.
struct GmCtlColorPickCreate {
    const uint32_t* colors;     // packed colour values (copied)
    bool guildColors;
    bool firstIsEmpty;
    unsigned colorCount;
    unsigned rowCount;
    int selected;               // -1 = none
};

// Message 72.
struct GmCtlColorPickColors {
    const uint32_t* colors;     // colorCount values as created
    int selected;
};

int GmCtlColorPickProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmCtlColorSwatchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The grid: columns = ceil(count / rows), cell side = min(h, w / columns);
// swatch j at column j mod columns, row j / columns (row 0 on top).
struct GmCtlColorPickCell {
    float x, y, side;
};
GmCtlColorPickCell GmCtlColorPickCellOf(unsigned index, unsigned count, unsigned rows, float width, float height);

// The swatch's spring state, read by tests.
struct GmCtlColorSwatchState {
    float scale, target, velocity;
    unsigned artImage;          // 0 resting, 2 hot or checked
    bool childShown;            // the selection frame
    bool empty;
};
bool GmCtlColorSwatchGetState(unsigned swatchFrame, GmCtlColorSwatchState* out);
