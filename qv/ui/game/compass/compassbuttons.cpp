// The compass's flag buttons: four buttons and the clear button on the
// ring at the compass's rim (button 0 the party flag, 1-3 the first three
// heroes' flags).  They are images of the compass's button art drawn into
// the compass's own content layers; hits are found by the direction from
// the ring's centre, computed in single precision with strict bounds so
// that a point on a boundary belongs to no button.  The part asks the
// compass for the current flag (message 76) and for placed flags (77).
#include <math.h>

#include <new>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/compass/compassint.h"
#include "qv/ui/uitip.h"

namespace {

// Tip kinds run from 0 to 6, so 7 is free to mean no tip. The clear row indexes the last line of
// the bounds table, not an image or a layer.
enum : unsigned {
    COMPASS_BUTTONS_RING_LAYER = 4,
    COMPASS_BUTTONS_LAYER = 5,
    COMPASS_BUTTONS_CLEAR_LAYER = 2,
    COMPASS_BUTTONS_CLEAR_ROW = 4,
    COMPASS_BUTTONS_NO_TIP = 7,
};

// Lower and upper bound of the cosine of each button's direction; the last
// row is the clear button.
const float COMPASS_BUTTON_BOUNDS[5][2] = {
    {-0.520667f, -0.251113f}, {-0.251113f, 0.0528229f}, {0.0528229f, 0.337979f},
    {0.337979f, 0.619561f},   {0.619561f, 0.887481f},
};

// Rounds to single precision even where the compiler computes wider.
float CompassButtonsRound(float v) {
    // The volatile store forces the value through a real float in memory, dropping any extra bits
    // held in a register. Without it, a point close to a bound could fall on a different side from
    // build to build.
    volatile float r = v;
    return r;
}

// The result starts as no flag, so it stays 8 if the message handler writes nothing.
int CompassButtonsCurrent(unsigned frameId) {
    int current = COMPASS_FLAG_NONE;
    FrameSendMessage(frameId, COMPASS_MSG_CURRENT_FLAG, (uintptr_t)&current, 0);
    return current;
}

bool CompassButtonsPlaced(unsigned frameId, unsigned flag) {
    bool placed = false;
    FrameSendMessage(frameId, COMPASS_MSG_FLAG_PLACED, flag, (uintptr_t)&placed);
    return placed;
}

// Stores a world transform scaled by the shorter side in the ring model. The model keeps what was
// stored, so this has to run again whenever the size changes. The push and pop leave the transform
// stack as it was.
void CompassButtonsPlaceRing(CompassButtons* b) {
    if (!b->ringModel)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, fminf(b->size[0], b->size[1]));
    GrModelStoreWorldTransform(b->ringModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Picks a tip kind from the hover state and touches the frame's tip only when that kind changes.
// Kind 0 is the clear button, 1 a placed flag, 2 and 3 the unplaced party flag, and 4 to 6 the
// unplaced hero flags.
void CompassButtonsTip(CompassButtons* b, unsigned frameId) {
    bool anyPlaced = false;
    for (unsigned f = 0; f < COMPASS_FLAGS && !anyPlaced; ++f)
        anyPlaced = CompassButtonsPlaced(frameId, f);
    unsigned kind = COMPASS_BUTTONS_NO_TIP;
    const wchar_t* text = nullptr;
    if (b->overClear) {
        kind = 0;
        text = TextEncodeId(24);
    } else if (b->hoverButton < COMPASS_BUTTONS) {
        const unsigned button = b->hoverButton;
        if (CompassButtonsPlaced(frameId, button)) {
            kind = 1;
            text = TextEncodeId(51741);
        } else if (button == 0) {
            kind = PartyCliGetFlagBit7() ? 3 : 2;
            text = TextEncodeId(kind == 3 ? 51766 : 50495);
        } else {
            // Each hero button has its own kind, so moving from one to the next replaces the name
            // in the tip. Button 2 gives kind 5 and hero index 1.
            kind = 3 + button;
            const ActiveHero* hero = CharCliEnumHeroes(button - 1);
            const wchar_t* name = hero ? CharCliGetAgentName(hero->agent) : nullptr;
            text = name ? TextEncodeIdArgs(50496, TEXT_PARAM_CODED1, name, 0) : TextEncodeId(50496);
        }
    }
    if (kind == COMPASS_BUTTONS_NO_TIP) {
        if (b->tipKind != COMPASS_BUTTONS_NO_TIP)
            FrameClearTip(frameId);
        b->tipKind = kind;
        return;
    }
    // The remembered kind alone is not enough: the frame may have lost its tip meanwhile, and then
    // it must be set again.
    if (kind == b->tipKind && FrameHasTip(frameId))
        return;
    b->tipKind = kind;
    // The size is in bytes and includes the terminating null.
    FrameSetTip(frameId, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
    FramePointF origin = {0, 0}, mapped = {0, 0};
    FrameMapPoint(&mapped, frameId, &origin, 0);
    const FrameSizeF root = FrameGetRootSize();
    // The compass's mapped origin decides the side: past a quarter of the root width the tip takes
    // one placement, otherwise the other with the horizontal offset negated. A side of 256 gives
    // offsets of 64 or -64, and 25.6 vertically.
    if (mapped.x > root.w / 4)
        FrameSetTipPlacement(frameId, 3, 12, b->size[0] / 4, b->size[1] * 0.1f);
    else
        FrameSetTipPlacement(frameId, 5, 10, -b->size[0] / 4, b->size[1] * 0.1f);
}

}  // namespace

// Returns null when allocation fails. The art handle is duplicated, so the caller still owns the
// one passed in; a null art is allowed and leaves the button images undrawn.
CompassButtons* CompassButtonsCreate(float side, HFrameImageList art) {
    CompassButtons* b = new (std::nothrow) CompassButtons();
    if (!b)
        return nullptr;
    b->art = art ? (HFrameImageList)HandleDuplicate(art) : nullptr;
    b->size[0] = b->size[1] = side;
    // Texture slot 0: upright, 0..1 over the square.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    const float r0[4] = {1, 0, 0, 0.5f}, r1[4] = {0, -1, 0, 0.5f}, r2[4] = {0, 0, 1, 0};
    GrTransformMultiplyBasis(GR_TRANSFORM_TEXTURE, r0, r1, r2);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 0.5f);
    HGrMaterial material = CompassMaterial(COMPASS_RING_TEXTURE, 16, 7, 2432, 992, 15, 0);
    b->ringModel = CompassRectModel(0, 0, 1, 1, false, material);
    if (b->ringModel)
        GrModelStoreTextureTransform(b->ringModel, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    HandleCloseSafe(material);
    CompassButtonsPlaceRing(b);
    return b;
}

// Only the world transform depends on the size. Hit tests and drawing read the stored side each
// time they run.
void CompassButtonsResize(CompassButtons* b, float side) {
    b->size[0] = b->size[1] = side;
    CompassButtonsPlaceRing(b);
}

// Accepts null. The ring model and the duplicated art handle must go before the struct that holds
// them.
void CompassButtonsDestroy(CompassButtons* b) {
    if (!b)
        return;
    CompassReleaseModel(&b->ringModel);
    HandleCloseSafe(b->art);
    delete b;
}

// Works on squared distance from the centre, as fractions of the side: the ring lies between radii
// 23/64 and 31/64, or 92 and 124 at side 256. A cosine cannot tell a direction from its mirror
// image across the horizontal, hence the v < 0 test. At side 256 the point (128, 20) gives u 0, v
// -0.421875, d about 0.178 and cosine 0, which is button 1.
unsigned CompassButtonsRingTest(const float size[2], float x, float y, bool anyPlaced, bool* overClear,
                                bool* onRing) {
    *overClear = false;
    if (onRing)
        *onRing = false;
    const float u = CompassButtonsRound(CompassButtonsRound(x / size[0]) - 0.5f);
    const float v = CompassButtonsRound(CompassButtonsRound(y / size[1]) - 0.5f);
    const float d = CompassButtonsRound(CompassButtonsRound(u * u) + CompassButtonsRound(v * v));
    // Written as a negated conjunction so that NaN fails too; a zero side therefore hits nothing.
    if (!(d > 0.129150390625f && d < 0.234619140625f && v < 0))
        return COMPASS_FLAG_NONE;
    if (onRing)
        *onRing = true;
    // The lower bound on d has already ruled out a division by zero.
    const float c = CompassButtonsRound(u / CompassButtonsRound(sqrtf(d)));
    for (unsigned i = 0; i < COMPASS_BUTTONS; ++i)
        if (COMPASS_BUTTON_BOUNDS[i][0] < c && c < COMPASS_BUTTON_BOUNDS[i][1])
            return i;
    const float* clear = COMPASS_BUTTON_BOUNDS[COMPASS_BUTTONS_CLEAR_ROW];
    if (clear[0] < c && c < clear[1] && anyPlaced)
        *overClear = true;
    return COMPASS_FLAG_NONE;
}

// The images come in rows of four, one per button, and the order of the tests sets the priority:
// unusable, hovered, current, placed. Button 2 gives 14 when hovered and placed, 18 when current
// but not hovered, and 22 when unusable.
unsigned CompassButtonImage(unsigned i, bool usable, bool hovered, bool placed, bool current) {
    if (!usable)
        return i + 20;
    if (hovered)
        return placed || current ? i + 12 : i + 4;
    if (current)
        return i + 16;
    return placed ? i + 8 : i;
}

unsigned CompassButtonsHitButton(const CompassButtons* b, float x, float y, bool* overClear) {
    return CompassButtonsRingTest(b->size, x, y, CompassAnyPlaced(), overClear, nullptr);
}

// The button is returned even when it is unusable, so callers must check the flag as well as the
// index.
unsigned CompassButtonsHitTest(const CompassButtons* b, float x, float y, bool* overClear, bool* unusable) {
    const unsigned button = CompassButtonsHitButton(b, x, y, overClear);
    *unusable = false;
    if (button < COMPASS_BUTTONS && !CompassFlagIsUsable(button))
        *unusable = true;
    else if (*overClear && !CompassAnyPlaced())
        *unusable = true;
    return button;
}

// A live hover answers at once without looking at the point. Otherwise the whole upper band
// counts, including the gaps beside the buttons; false is passed for placed flags because only
// onRing is read.
bool CompassButtonsIsOn(const CompassButtons* b, float x, float y) {
    if (b->hoverButton != COMPASS_FLAG_NONE || b->overClear)
        return true;
    bool clear = false, onRing = false;
    CompassButtonsRingTest(b->size, x, y, false, &clear, &onRing);
    return onRing;
}

void CompassButtonsUpdateHover(CompassButtons* b, unsigned frameId, float x, float y) {
    bool clear = false;
    const unsigned button = CompassButtonsHitButton(b, x, y, &clear);
    if (button < COMPASS_BUTTONS && !CompassFlagIsUsable(button))
        return;
    if (clear && !CompassAnyPlaced())
        return;
    // Repaints only on a real change. Leaving the ring yields flag 8 and no clear, which drops the
    // old hover here.
    if (button == b->hoverButton && clear == b->overClear)
        return;
    FrameInvalidate(frameId);
    b->hoverButton = button;
    b->overClear = clear;
}

void CompassButtonsResetHover(CompassButtons* b, unsigned frameId) {
    b->hoverButton = COMPASS_FLAG_NONE;
    b->overClear = false;
    FrameInvalidate(frameId);
}

// Fills only the layers being rebuilt, but refreshes the tip on every call, which is how a hover
// change reaches it after the frame is invalidated.
void CompassButtonsDraw(CompassButtons* b, unsigned frameId) {
    const unsigned rebuilding = FrameContentRebuildingLayers();
    if (b->ringModel && (rebuilding & 1u << COMPASS_BUTTONS_RING_LAYER))
        FrameSetContentModels(frameId, 1, &b->ringModel, COMPASS_BUTTONS_RING_LAYER);
    // The layout is in units of a 256 side. At side 128, s is 0.5 and a cell 32 wide, so button 2
    // starts at x 58.5; cells are spaced at half their width and overlap.
    const float s = b->size[0] / 256.0f, cell = 64 * s;
    const int current = CompassButtonsCurrent(frameId);
    bool placedLow = false;
    if (b->art && (rebuilding & 1u << COMPASS_BUTTONS_LAYER)) {
        for (unsigned i = 0; i < COMPASS_BUTTONS; ++i) {
            const bool placed = CompassButtonsPlaced(frameId, i);
            placedLow = placedLow || placed;
            const unsigned image = CompassButtonImage(i, CompassFlagIsUsable(i), b->hoverButton == i, placed,
                                                      current == (int)i);
            const float x0 = 53 * s + i * 32 * s, y0 = -s;
            const FrameRectF rect = {x0, y0, x0 + cell, y0 + cell};
            FrameAddContentModel(frameId, &rect, b->art, image, COMPASS_BUTTONS_LAYER, nullptr);
        }
    } else {
        // The clear image below depends on placed flags, so they are queried even when the button
        // layer is not rebuilt.
        for (unsigned i = 0; i < COMPASS_BUTTONS; ++i)
            placedLow = placedLow || CompassButtonsPlaced(frameId, i);
    }
    if (b->art && (rebuilding & 1u << COMPASS_BUTTONS_CLEAR_LAYER)) {
        // Image 24 is the clear button at rest, 25 hovered, and 26 when none of the buttons' flags
        // is placed.
        const unsigned image = placedLow ? (b->overClear ? 25 : 24) : 26;
        const FrameRectF rect = {165 * s, 14 * s, 165 * s + cell, 14 * s + cell};
        FrameAddContentModel(frameId, &rect, b->art, image, COMPASS_BUTTONS_CLEAR_LAYER, nullptr);
    }
    CompassButtonsTip(b, frameId);
}
