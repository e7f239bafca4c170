// The compass: the round heads-up map in the corner of the game view.
//
// A disc centred on the selected agent shows the ground out to 4500 world
// units (the minimap), the agents near by and the quest target (targets),
// the map markers (markers), the party's drawings, pings and the command
// flags' icons (canvas), under a face that turns with the camera unless the
// compass lock preference holds north up.  Above the disc sit the flag
// buttons, with which the player picks a command flag and drags it onto the
// disc, onto a marker or into the world.
//
// Flow: the frame procedure owns one CompassRecord in its class data slot.
// Frame message 8 lays the parts out (each puts its models into its content
// layers); message 67 moves everything for the frame (centre, rotation and
// each part's update in a fixed order).  A "redraw" invalidates the frame's
// content, so the next update rebuilds the layers through message 8.
//
// Flags: currentFlag is the flag being placed (8 = none).  A flag key
// (message 74) waits 0.2 s on timer 0 for a second press, which clears a
// placed flag; one press selects the flag and starts a drag.  Flag commands
// go to the character client ({x, y, plane, 0}, +infinity removes); the
// k-th hero flag names the k-th hero of the hero list, which the server may
// have shortened meanwhile: such commands are refused with a log line.
#include "qv/ui/game/compass/compass.h"

#include <math.h>
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametip.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapquery.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclimap.h"
#include "qv/char/cli/charclimarker.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/compass/compassint.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uitip.h"

namespace {

// COMPASS_MAP_KIND_OUTPOST is compared with MissionCliGetMap: on that value no flag is usable and
// no buttons are made.
enum : unsigned {
    COMPASS_TIMER_FLAG = 0,
    COMPASS_FLAG_ICON_ART = 256682,
    COMPASS_CURSOR_REFUSED = 89820,
    COMPASS_MAP_KIND_OUTPOST = 0,
    COMPASS_MOUSE_FLAGS = FRAME_MOUSE_DROP,
    COMPASS_DRAG_KIND = 0,
    COMPASS_DROP_CLEAR_BIT = 0x1,
    COMPASS_TIP_PLACEMENT = 3,
};
constexpr float COMPASS_DOUBLE_PRESS_SECONDS = 0.2f;
// Height over width of the whole compass. The extra tenth is the strip above the disc: a width of
// 200 goes with a height of 220.
constexpr float COMPASS_ASPECT = 1.1f;
constexpr float COMPASS_CENTRE_SMOOTHING = 0.5f;

// Global UI messages the compass registers.
const unsigned COMPASS_UI_MESSAGES[] = {
    CHAR_UI_MINIMAP_DRAW, CHAR_UI_MINIMAP_PING, PARTY_UI_MEMBER_VALUE,
    0x10000119, 0x1000011A, 0x1000011C, 0x1000011D, 0x10000120,
    PREF_MSG_FLAG_CHANGED, CHAR_UI_MAP_EXPLORED, CHAR_UI_MARKER,
    CHAR_UI_HERO_COMMAND_POINT, CHAR_UI_PARTY_FLAG,
    CHAR_UI_CHALLENGE_SET, CHAR_UI_CHALLENGE_MOVED, CHAR_UI_CHALLENGE_CURRENT, CHAR_UI_CHALLENGE_POSITION,
    0x1000014B, CHAR_UI_CHALLENGE_REMOVED,
};

// ---- flags ----

void CompassRedraw(CompassRecord* r) {
    FrameInvalidate(r->frameId);
}

// Does nothing unless a drag is running. The mark is cleared before the frame system is called, so
// a nested call would not cancel twice.
void CompassCancelDrag(CompassRecord* r) {
    if (r->dragging) {
        r->dragging = false;
        FrameDragCancel();
    }
}

// Placement ends: no flag is current.
void CompassEndPlacement(CompassRecord* r) {
    // The flag is reset first, so anything that runs during the cancel already sees no placement.
    r->currentFlag = COMPASS_FLAG_NONE;
    CompassRedraw(r);
    CompassCancelDrag(r);
}

void CompassClearAllFlags(CompassRecord* r) {
    CompassCanvasClearFlag(r->frameId, COMPASS_FLAG_NONE);
}

// Tells one press from two. The first press of flag 3 only stores it as pending and starts the
// timer; a second press within 0.2 s ends here, while silence lets CompassFlagTimer select it.
// Pressing 2 and then 5 within the wait forgets 2 and starts a new wait for 5.
void CompassFlagKey(CompassRecord* r, unsigned flag) {
    // COMPASS_FLAG_NONE itself passes this check: it is the request to stop placing, handled
    // below.
    if (flag > COMPASS_FLAG_NONE) {
        AssertFail("aiFlag < AI_COMMAND_FLAGS", __FILE__, __LINE__);
        return;
    }
    // Without buttons there are no flags to command, so the key does nothing.
    if (!r->buttons)
        return;
    if (flag == COMPASS_FLAG_NONE) {
        FrameKillTimer(r->frameId, COMPASS_TIMER_FLAG);
        if (r->currentFlag != COMPASS_FLAG_NONE) {
            CompassEndPlacement(r);
            r->pendingFlag = COMPASS_FLAG_NONE;
        }
        return;
    }
    if (!CompassFlagIsUsable(flag))
        return;
    // Stopped before the press is judged, so the earlier wait cannot fire for a flag that has been
    // cleared or replaced.
    FrameKillTimer(r->frameId, COMPASS_TIMER_FLAG);
    if (flag == r->pendingFlag) {
        // A second press within the wait: a placed flag comes off.
        if (CompassFlagIsPlaced(flag)) {
            // Infinite coordinates are the removal command; see CompassSendFlag.
            CompassSendFlag(flag, INFINITY, INFINITY, 0);
            CompassEndPlacement(r);
        }
        r->pendingFlag = COMPASS_FLAG_NONE;
        return;
    }
    FrameSetTimer(r->frameId, COMPASS_TIMER_FLAG, COMPASS_DOUBLE_PRESS_SECONDS);
    r->pendingFlag = flag;
}

// The wait ran out with a single press. Choosing the flag that is already current switches
// placement off; another flag takes its place.
void CompassFlagTimer(CompassRecord* r) {
    if (r->currentFlag == r->pendingFlag) {
        CompassEndPlacement(r);
    } else {
        // A drag is asked for only when none belongs to a current flag. Going from flag 2 to 5
        // keeps the drag and changes what it carries.
        if (r->currentFlag == COMPASS_FLAG_NONE)
            r->dragRequested = true;
        r->currentFlag = r->pendingFlag;
        CompassRedraw(r);
    }
    r->pendingFlag = COMPASS_FLAG_NONE;
}

// The flag a release or drop over the buttons chooses (8: none), with what
// lies under the point.
struct CompassButtonChoice {
    unsigned button;
    bool overClear;
    bool unusable;
};

// Without buttons the result is no flag, not over clear and not unusable, so callers need no test
// of their own.
CompassButtonChoice CompassChooseButton(const CompassRecord* r, float x, float y) {
    CompassButtonChoice c = {COMPASS_FLAG_NONE, false, false};
    if (r->buttons)
        c.button = CompassButtonsHitTest(r->buttons, x, y, &c.overClear, &c.unusable);
    return c;
}

// A world point for the current flag.
void CompassCommandCurrent(CompassRecord* r, float x, float y, uint32_t plane) {
    // The flag stops being current whether or not the command could be sent, for instance when its
    // hero has left the list.
    if (r->currentFlag == COMPASS_FLAG_NONE)
        return;
    CompassSendFlag(r->currentFlag, x, y, plane);
    r->currentFlag = COMPASS_FLAG_NONE;
}

// Message 70: the flag dropped into the world at a normalised screen point.
bool CompassDropWorld(CompassRecord* r, const float* point) {
    // False tells the sender that no flag was being placed; true means the drop was used up, even
    // if it hit no ground.
    if (r->currentFlag == COMPASS_FLAG_NONE)
        return false;
    if (point && CompassIsFinite(point[0]) && CompassIsFinite(point[1])) {
        MathVec3 nearPoint, farPoint;
        // The same screen point at depths 0 and 1 gives two world points, and the line through
        // them is the ray under the cursor.
        GrTransformUnprojectPoint(&nearPoint, point[0], point[1], 0);
        GrTransformUnprojectPoint(&farPoint, point[0], point[1], 1);
        MathVec3 dir = {farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z};
        const float length = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // Guards the division: if both points coincide there is no direction, and nothing is sent.
        if (length > 0) {
            dir.x /= length;
            dir.y /= length;
            dir.z /= length;
            MathVec3 hit;
            uint32_t plane = 0;
            if (MapIntersectSegment(&nearPoint, &dir, &hit, &plane))
                CompassSendFlag(r->currentFlag, hit.x, hit.y, plane);
        }
    }
    // Placement ends on a miss or a bad point too, so the flag does not stay on the cursor.
    r->currentFlag = COMPASS_FLAG_NONE;
    return true;
}

// ---- mouse and drag ----

void CompassButtonUp(CompassRecord* r, const FrameMouseRecord* m) {
    if (!m || !CompassIsFinite(m->x) || !CompassIsFinite(m->y))
        return;
    // A click overrides a key press still waiting, so the timer cannot change the choice made
    // here.
    r->pendingFlag = COMPASS_FLAG_NONE;
    FrameKillTimer(r->frameId, COMPASS_TIMER_FLAG);
    if (r->buttons) {
        const CompassButtonChoice c = CompassChooseButton(r, m->x, m->y);
        // An unusable button counts as none: releasing on it ends placement instead of choosing
        // that flag.
        unsigned result = c.unusable ? COMPASS_FLAG_NONE : c.button;
        if (c.overClear && !c.unusable)
            CompassClearAllFlags(r);
        // Uses the old currentFlag, so it must come before the assignment below. No flag cancels
        // the drag, a first flag asks for one, and a change of flag leaves the running drag alone.
        if (result == COMPASS_FLAG_NONE)
            CompassCancelDrag(r);
        else if (r->currentFlag == COMPASS_FLAG_NONE)
            r->dragRequested = true;
        r->currentFlag = result;
        CompassRedraw(r);
    }
    // The stroke ends wherever the button is released, over the flag buttons as well.
    if (r->canvas)
        CompassCanvasEndStroke(r->canvas, m->x, m->y);
}

// Forgetting hoverMarker matters: otherwise CompassMarkerTip would take a return to the same
// marker for no change and show no tip.
void CompassClearTip(CompassRecord* r) {
    r->hoverMarker = 0;
    if (r->markers)
        CompassMarkersSetHighlight(r->markers, 0);
    FrameClearTip(r->frameId);
}

// The first match decides: an unusable button, the clear bit, the clear button, a flag button,
// then a marker or a point on the canvas. All but the flag button end with no flag current.
void CompassDrop(CompassRecord* r, const FrameDragRecord* d) {
    if (!d || !CompassIsFinite(d->x) || !CompassIsFinite(d->y))
        return;
    const CompassButtonChoice c = CompassChooseButton(r, d->x, d->y);
    if (c.unusable) {
        CompassEndPlacement(r);
        return;
    }
    if (d->flag & COMPASS_DROP_CLEAR_BIT) {
        CompassCanvasClearFlag(r->frameId, c.button);
    } else if (c.overClear) {
        CompassClearAllFlags(r);
    } else if (c.button != COMPASS_FLAG_NONE) {
        // Dropping a flag on its own button puts it away. Dropping it on another button picks that
        // flag and asks for a new drag. The early return keeps the new choice from being wiped by
        // the reset at the end.
        r->currentFlag = r->currentFlag == c.button ? COMPASS_FLAG_NONE : c.button;
        if (r->currentFlag != COMPASS_FLAG_NONE)
            r->dragRequested = true;
        CompassRedraw(r);
        return;
    } else if (r->markers) {
        float px = 0, py = 0;
        const uint32_t marker = CompassMarkersPickAt(r->markers, d->x, d->y, &px, &py);
        CharMarkerOut out;
        if (marker && CharCliGetMarker(marker, &out)) {
            float x, y;
            // The location words hold the bits of floats; copying the bytes reads them without
            // converting the integers or breaking the aliasing rules.
            memcpy(&x, &out.location[0], 4);
            memcpy(&y, &out.location[1], 4);
            // The marker's own position and plane are sent, so the flag stands exactly on it and
            // not merely near the cursor.
            CompassCommandCurrent(r, x, y, out.location[2]);
        } else if (r->canvas) {
            CompassCanvasPlaceCurrentFlag(r->canvas, d->x, d->y, r->frameId);
        }
    }
    r->currentFlag = COMPASS_FLAG_NONE;
    CompassRedraw(r);
}

// Ends only the compass's own kind of drag. A zero result means nobody took the drop, so placement
// stops; otherwise currentFlag is left alone, since CompassDrop may just have picked another flag.
void CompassDragEnd(CompassRecord* r, const FrameDragRecord* d) {
    if (!d || d->kind != COMPASS_DRAG_KIND)
        return;
    r->dragging = false;
    FrameReleaseCursor(r->frameId);
    CompassClearTip(r);
    if (!d->dropResult) {
        r->currentFlag = COMPASS_FLAG_NONE;
        CompassRedraw(r);
    }
}

void CompassDragCursor(CompassRecord* r, const FrameDragRecord* d) {
    if (!d || d->kind != COMPASS_DRAG_KIND)
        return;
    // The default cursor serves flag 1 and flags 4 to 7; flags 0, 2 and 3 have their own.
    unsigned file = 265538;
    switch (r->currentFlag) {
        case 0: file = 265536; break;
        case 2: file = 265540; break;
        case 3: file = 265542; break;
        default: break;
    }
    // With no result there is no taker under the point, so the refused cursor replaces the flag's.
    if (!d->dropResult)
        file = COMPASS_CURSOR_REFUSED;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(file, path);
    FrameSetCursorFile(r->frameId, path, 0, 0);
}

// The marker tip follows the point during a drag over the compass.
void CompassMarkerTip(CompassRecord* r, float x, float y) {
    if (!r->markers)
        return;
    float px = 0, py = 0;
    const uint32_t marker = CompassMarkersPickAt(r->markers, x, y, &px, &py);
    // Set on every move, with 0 when no marker is near, so the old highlight goes out as soon as
    // the point leaves it.
    CompassMarkersSetHighlight(r->markers, marker);
    CharMarkerOut out;
    if (!marker || !CharCliGetMarker(marker, &out)) {
        if (r->hoverMarker)
            CompassClearTip(r);
        return;
    }
    // The tip is built once per marker; moving about on the same one leaves it in place.
    if (marker == r->hoverMarker)
        return;
    r->hoverMarker = marker;
    const wchar_t* text = out.text ? out.text : L"";
    // The size is in bytes and includes the terminator: "abc" counts as 4 characters times
    // sizeof(wchar_t).
    FrameSetTip(r->frameId, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
    FramePointF origin = {0, 0}, mapped = {0, 0};
    // The compass's own origin in root coordinates tells which half of the screen it is in, across
    // and down.
    FrameMapPoint(&mapped, r->frameId, &origin, 0);
    const FrameSizeF root = FrameGetRootSize();
    // The tip is pushed 12 units away from the nearer screen edge on each axis. Anchor 10 or 12
    // follows from the horizontal half, and the other vertical half takes off 7, giving 3 or 5.
    float dx = 12, dy = -12;
    unsigned anchor = 10;
    if (!(mapped.x < root.w / 2)) {
        dx = -12;
        anchor = 12;
    }
    if (!(mapped.y > root.h / 2)) {
        dy = 12;
        anchor -= 7;
    }
    FrameSetTipPlacement(r->frameId, COMPASS_TIP_PLACEMENT, anchor, px + dx, py + dy);
}

void CompassDragOver(CompassRecord* r, const FrameDragRecord* d) {
    if (!d || d->kind != COMPASS_DRAG_KIND)
        return;
    // In this message dropResult is the address of the answer, while CompassDragEnd reads it as a
    // plain value. The drop is accepted before the point is checked, so a bad coordinate does not
    // refuse it.
    if (int* answer = reinterpret_cast<int*>(d->dropResult))
        *answer = 1;
    if (!CompassIsFinite(d->x) || !CompassIsFinite(d->y))
        return;
    if (r->buttons)
        CompassButtonsUpdateHover(r->buttons, r->frameId, d->x, d->y);
    CompassMarkerTip(r, d->x, d->y);
}

// The compass's mouse area is the union of buttons, markers and disc; the rest of its rectangle is
// not hit.
bool CompassHitTest(const CompassRecord* r, float x, float y) {
    if (r->buttons && CompassButtonsIsOn(r->buttons, x, y))
        return true;
    if (r->markers) {
        float px, py;
        if (CompassMarkersPickAt(r->markers, x, y, &px, &py))
            return true;
    }
    return CompassIsInsideDisc(r->disc, x, y);
}

// ---- layout and render ----

// Adds models to a layer when the frame is rebuilding it.
void CompassLayout(CompassRecord* r, float w, float h) {
    // The first call creates the parts and later calls only hand them the new rectangle, so their
    // state survives a resize or a redraw.
    r->size[0] = w;
    r->size[1] = h;
    r->disc = CompassDiscRect(w, h);
    // The width left for the disc once the strip above it is counted: for 200 x 220 it is 200.
    const float side = fminf(h / COMPASS_ASPECT, w);
    // Tested at each layout, so buttons can appear later, when a redraw follows the arrival of
    // heroes. Once made they are kept until the record is destroyed.
    if (CompassWantsButtons()) {
        if (!r->buttons)
            r->buttons = CompassButtonsCreate(side, r->buttonArt);
        else
            CompassButtonsResize(r->buttons, side);
    }
    if (!r->markers)
        r->markers = CompassMarkersCreate(r->disc);
    else
        CompassMarkersSetRect(r->markers, r->disc);
    if (!r->face)
        r->face = CompassFaceCreate(r->disc);
    else
        CompassFaceSetRect(r->face, r->disc);
    if (!r->minimap)
        r->minimap = CompassMinimapCreate(r->disc);
    else
        CompassMinimapSetRect(r->minimap, r->disc);
    if (!r->targets)
        r->targets = CompassTargetsCreate(r->frameId, r->disc);
    else
        CompassTargetsSetRect(r->targets, r->disc);
    if (!r->canvas)
        r->canvas = CompassCanvasCreate(r->frameId, r->disc, r->flagArt);
    else
        CompassCanvasSetRect(r->canvas, r->disc);
}

// Must follow CompassLayout, which makes every part used here; only the buttons are optional.
void CompassSetContent(CompassRecord* r) {
    if (r->buttons)
        CompassButtonsDraw(r->buttons, r->frameId);
    CompassMarkersSetContent(r->markers, r->frameId);
    CompassCanvasSetContent(r->canvas, r->frameId);
    CompassFaceSetContent(r->face, r->frameId);
    CompassMinimapSetContent(r->minimap, r->frameId);
    CompassTargetsSetContent(r->targets, r->frameId);
}

void CompassRender(CompassRecord* r, float dt) {
    // The canvas is the last part CompassLayout makes, so its presence shows that a layout has
    // already run.
    if (!r->canvas)
        return;
    // Handlers only raise dragRequested; the drag itself starts here, on the next update. The
    // request is cleared first so that it starts once.
    if (r->dragRequested) {
        r->dragRequested = false;
        r->dragging = true;
        FrameDragStart(r->frameId, 0, 1, COMPASS_DRAG_KIND, nullptr, 0);
        CompassRedraw(r);
    }
    // The centre: the selected agent, else the selected marker, else as it was.
    const unsigned agent = AgentViewGetSelectedAgent();
    if (agent && AgentViewIsAgentValid(agent)) {
        MathVec3 p;
        AgentViewGetPosition(&p, agent);
        r->centre.target[0] = p.x;
        r->centre.target[1] = p.y;
    } else if (const uint32_t markerId = AgentViewGetManagerValue()) {
        CharMarkerOut out;
        // If the marker is unknown the target keeps its last value and the map does not jump.
        if (CharCliGetMarker(markerId, &out)) {
            memcpy(&r->centre.target[0], &out.location[0], 4);
            memcpy(&r->centre.target[1], &out.location[1], 4);
        }
    }
    // An observer's view glides to a new centre; a player's own compass follows exactly.
    if (CompassObserving()) {
        r->centre.smoothTime = COMPASS_CENTRE_SMOOTHING;
        MathSpringDamp2(&r->centre, dt);
    } else {
        r->centre.current[0] = r->centre.target[0];
        r->centre.current[1] = r->centre.target[1];
    }
    float dir[2];
    // When the camera gives no usable direction, the last facing stays, so the map does not spin.
    if (CompassCameraDirection(dir)) {
        r->facing[0] = dir[0];
        r->facing[1] = dir[1];
    }
    r->rotation[0] = r->facing[0];
    r->rotation[1] = r->facing[1];
    // Locked, the map uses (0, 1), which is north up. The facing is not overwritten, because the
    // targets still receive it beside the rotation.
    if (CompassLocked()) {
        r->rotation[0] = 0;
        r->rotation[1] = 1;
    }
    const float cx = r->centre.current[0], cy = r->centre.current[1];
    const float rx = r->rotation[0], ry = r->rotation[1];
    CompassCanvasUpdate(r->canvas, cx, cy, rx, ry, dt);
    CompassFaceSetRotation(r->face, rx, ry);
    CompassMinimapUpdate(r->minimap, cx, cy, rx, ry);
    CompassTargetsUpdate(r->targets, cx, cy, rx, ry, r->facing, dt);
    CompassMarkersRender(r->markers, cx, cy, rx, ry);
}

// ---- global UI messages ----

void CompassHeroFlagMoved(CompassRecord* r, const uint32_t* words, bool party) {
    if (!words || !r->canvas)
        return;
    float x, y;
    uint32_t agent = 0, plane;
    // Two layouts: the party's words are x, y, plane; a hero's are agent, x, y, plane. Agent 0
    // therefore stands for the party's flag on the canvas.
    if (party) {
        memcpy(&x, &words[0], 4);
        memcpy(&y, &words[1], 4);
        plane = words[2];
    } else {
        agent = words[0];
        memcpy(&x, &words[1], 4);
        memcpy(&y, &words[2], 4);
        plane = words[3];
    }
    bool onMarker = false;
    // A removed flag has infinite coordinates and lies on no marker, but it still goes to the
    // canvas so that its icon can be updated.
    if (r->markers && CompassIsFinite(x) && CompassIsFinite(y))
        onMarker = CompassMarkersPickWorld(r->markers, x, y) != 0;
    CompassCanvasSetFlagIcon(r->canvas, agent, x, y, plane, onMarker);
}

void CompassQuestMessage(CompassRecord* r, const CharUiChallenge* q) {
    if (!q || !r->targets)
        return;
    // If there is a current quest, news of any other quest is ignored; without one, the quest in
    // the message is accepted.
    uint32_t current = 0, mission = 0;
    CharPosition position;
    if (CharCliGetCurrentChallenge(&current, &position, &mission) && current != q->challengeId)
        return;
    // A quest without a finite position has nothing to point at, so the old target is taken away.
    if (CompassIsFinite(q->x) && CompassIsFinite(q->y))
        CompassTargetsSetQuestTarget(r->targets, (int32_t)q->challengeId, q->x, q->y, true);
    else
        CompassTargetsClearQuestTarget(r->targets);
}

void CompassUiMessage(CompassRecord* r, unsigned msg, uintptr_t param1) {
    switch (msg) {
        case CHAR_UI_MINIMAP_DRAW:
            if (const CharUiMinimapDraw* d = reinterpret_cast<const CharUiMinimapDraw*>(param1))
                if (r->canvas)
                    CompassCanvasAddRemoteStroke(r->canvas, (int32_t)d->word, (int32_t)d->value, d->count, d->knots);
            break;
        case CHAR_UI_MINIMAP_PING:
            if (const CharUiMinimapPing* p = reinterpret_cast<const CharUiMinimapPing*>(param1))
                if (r->canvas)
                    CompassCanvasAddPing(r->canvas, (float)p->x * COMPASS_KNOT_UNITS,
                                         (float)p->y * COMPASS_KNOT_UNITS, p->value);
            break;
        case PARTY_UI_MEMBER_VALUE:
            if (const uint32_t* words = reinterpret_cast<const uint32_t*>(param1))
                if (words[1] && r->canvas)
                    CompassCanvasAddAgentPing(r->canvas, words[1]);
            break;
        case 0x10000119:
        case 0x1000011A:
        case 0x1000011C:
        case 0x1000011D:
        case 0x10000120:
            CompassRedraw(r);
            break;
        case CHAR_UI_MAP_EXPLORED:
            if (r->markers)
                CompassMarkersRetestAll(r->markers);
            break;
        case CHAR_UI_MARKER:
            if (r->markers) {
                // Here param1 is the marker id itself, not a pointer as in most of the other
                // cases.
                CompassMarkersUpdate(r->markers, (uint32_t)param1);
                CompassRedraw(r);
            }
            break;
        case CHAR_UI_HERO_COMMAND_POINT:
            CompassHeroFlagMoved(r, reinterpret_cast<const uint32_t*>(param1), false);
            break;
        case CHAR_UI_PARTY_FLAG:
            CompassHeroFlagMoved(r, reinterpret_cast<const uint32_t*>(param1), true);
            break;
        case CHAR_UI_CHALLENGE_SET:
        case CHAR_UI_CHALLENGE_MOVED:
        case CHAR_UI_CHALLENGE_CURRENT:
        case CHAR_UI_CHALLENGE_POSITION:
            CompassQuestMessage(r, reinterpret_cast<const CharUiChallenge*>(param1));
            break;
        // Clears the target whichever quest it shows, unlike the removal below, which names one
        // quest.
        case 0x1000014B:
            if (r->targets)
                CompassTargetsClearQuestTarget(r->targets);
            break;
        case CHAR_UI_CHALLENGE_REMOVED:
            if (const uint32_t* id = reinterpret_cast<const uint32_t*>(param1))
                if (r->targets && r->targets->questId == (int32_t)*id)
                    CompassTargetsClearQuestTarget(r->targets);
            break;
        default:
            break;
    }
}

// ---- life cycle ----

HFrameImageList CompassImageList(unsigned fileId, unsigned format, unsigned cell, Coord2u art, unsigned count) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return FrameImageListCreate(format, 7, 18, Coord2u{cell, cell}, art, path, count);
}

// Makes the record and registers its messages, but not the parts: their size is unknown until the
// first content message. A failed allocation leaves the slot empty, and GmCompassProc then passes
// everything on.
CompassRecord* CompassCreate(const FrameMsgHdr* hdr) {
    if (!hdr->param)
        return nullptr;
    if (*hdr->param) {
        AssertFail("!*hdr.param", __FILE__, __LINE__);
        return nullptr;
    }
    CompassRecord* r = new (std::nothrow) CompassRecord();
    if (!r)
        return nullptr;
    *hdr->param = r;
    r->frameId = hdr->frameId;
    // A sheet of 256 x 512 in cells of 64 has 4 columns and 8 rows, room for the 27 images asked
    // for.
    r->buttonArt = CompassImageList(COMPASS_BUTTON_ART, 2, 64, Coord2u{256, 512}, 27);
    // A sheet of 128 x 64 in cells of 32 has exactly the 8 images, as many as there are flags.
    r->flagArt = CompassImageList(COMPASS_FLAG_ICON_ART, 17, 32, Coord2u{128, 64}, 8);
    for (unsigned msg : COMPASS_UI_MESSAGES)
        FrameRegisterMessage(hdr->frameId, msg);
    FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
    FrameSetMouseFlags(hdr->frameId, COMPASS_MOUSE_FLAGS, 0);
    return r;
}

// The slot is emptied before the teardown, so a message that arrives meanwhile finds no record and
// goes to the default procedure.
void CompassDestroy(const FrameMsgHdr* hdr) {
    if (!hdr->param || !*hdr->param)
        return;
    CompassRecord* r = static_cast<CompassRecord*>(*hdr->param);
    *hdr->param = nullptr;
    CompassCancelDrag(r);
    // Any part may be missing if the frame was destroyed before its first layout.
    if (r->canvas)
        CompassCanvasDestroy(r->canvas);
    if (r->face)
        CompassFaceDestroy(r->face);
    if (r->minimap)
        CompassMinimapDestroy(r->minimap);
    if (r->targets)
        CompassTargetsDestroy(r->targets);
    if (r->markers)
        CompassMarkersDestroy(r->markers);
    if (r->buttons)
        CompassButtonsDestroy(r->buttons);
    // The image lists go last, after the buttons and the canvas that were created with them.
    HandleCloseSafe(r->buttonArt);
    HandleCloseSafe(r->flagArt);
    delete r;
}

CompassRecord* CompassRecordOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CompassRecord*>(*hdr->param) : nullptr;
}

}  // namespace

// ---- shared queries ----

CompassProjection CompassProject(const CompassDisc& disc, float wx, float wy, float r, bool clamp) {
    // Takes the offset from the centre in disc units, turns it by the disc's rotation and scales
    // it to the rectangle, relative to its corner. With rotation (0, 1), an offset of (0.25, 0)
    // lands at 0.75 of the width and half the height.
    float e = CompassToDisc(wx - disc.cx);
    float f = CompassToDisc(wy - disc.cy);
    const float d2 = e * e + f * f;
    CompassProjection p;
    // Describes the original point, so a clamped point on the rim still reports that it was
    // outside.
    p.inside = d2 <= r * r;
    if (!p.inside && clamp) {
        // The point lies outside r, so d2 is above zero here. With r = 0.5 an offset of (0.6, 0.8)
        // shrinks to (0.3, 0.4), on the rim in the same direction.
        const float scale = r / sqrtf(d2);
        e *= scale;
        f *= scale;
    }
    const float w = disc.rect.x1 - disc.rect.x0, h = disc.rect.y1 - disc.rect.y0;
    p.x = (e * disc.ry - f * disc.rx + 0.5f) * w;
    p.y = (e * disc.rx + f * disc.ry + 0.5f) * h;
    return p;
}

// The largest size of the compass's proportions within the space given: 300 x 220 becomes 200 x
// 220, and 200 x 400 becomes 200 x 220 as well.
void CompassFitSize(float w, float h, float out[2]) {
    out[0] = w;
    out[1] = h;
    if (h < COMPASS_ASPECT * w) {
        out[0] = h / COMPASS_ASPECT;
        out[1] = h;
    } else if (w < h / COMPASS_ASPECT) {
        out[0] = w;
        out[1] = COMPASS_ASPECT * w;
    }
}

// The disc sits at the bottom of the frame, below the buttons' strip: 200 x 220 gives the
// rectangle from (0, 20) to (200, 220).
FrameRectF CompassDiscRect(float w, float h) {
    const float a = fminf(h / COMPASS_ASPECT, w);
    // At the exact proportions the width itself is used, which spares the division and its
    // rounding.
    const float x1 = COMPASS_ASPECT * w == h ? w : h / COMPASS_ASPECT;
    return FrameRectF{0, h - a, x1, h};
}

// Flags 1 to 7 name entries 0 to 6 of the hero list. The list is asked on each call because it can
// shrink; on false the output is left untouched.
bool CompassHeroAgent(unsigned flag, uint32_t* agent) {
    if (flag < 1 || flag >= COMPASS_FLAGS) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: flag %u names no hero", flag);
        return false;
    }
    const ActiveHero* hero = CharCliEnumHeroes(flag - 1);
    if (!hero) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: hero %u is not in the hero list (%u heroes); refused", flag,
               CharCliGetHeroCount());
        return false;
    }
    *agent = hero->agent;
    return true;
}

// Flag 0 is the party's, the others belong to heroes. True only for a placed flag: an unplaced one
// has infinite coordinates, which are still written to x and y.
bool CompassFlagPosition(unsigned flag, float* x, float* y) {
    CharPosition p;
    if (flag == 0) {
        CharCliGetPartyFlag(&p);
    } else if (flag < COMPASS_FLAGS) {
        const ActiveHero* hero = CharCliEnumHeroes(flag - 1);
        if (!hero)
            return false;
        p = hero->commandPoint;
    } else {
        return false;
    }
    *x = p.x;
    *y = p.y;
    return p.x != INFINITY && p.y != INFINITY;
}

bool CompassFlagIsPlaced(unsigned flag) {
    float x, y;
    return CompassFlagPosition(flag, &x, &y);
}

// The party flag needs any hero, or bit 7 with someone in either party list. A hero flag needs
// that many heroes: with 3 in the list, flags 1 to 3 are usable and 4 is not.
bool CompassFlagIsUsable(unsigned flag) {
    if (MissionCliGetMap() == COMPASS_MAP_KIND_OUTPOST)
        return false;
    if (flag == 0)
        return CharCliGetHeroCount() != 0 ||
               (PartyCliGetFlagBit7() && (PartyCliGetPartyList2Count(0) || PartyCliGetPartyList3Count(0)));
    if (flag >= COMPASS_FLAGS)
        return false;
    unsigned count = 0;
    // Counts the entries from the front, at most 7, and stops at the first one missing.
    while (count < COMPASS_FLAGS - 1 && CharCliEnumHeroes(count))
        ++count;
    return count >= flag;
}

// The same condition as for flag 0 in CompassFlagIsUsable; change both together, or the buttons
// and the party flag will disagree.
bool CompassWantsButtons() {
    return MissionCliGetMap() != COMPASS_MAP_KIND_OUTPOST &&
           (CharCliGetHeroCount() != 0 ||
            (PartyCliGetFlagBit7() && (PartyCliGetPartyList2Count(0) || PartyCliGetPartyList3Count(0))));
}

// Returns false, with nothing sent, only when the flag names no hero in the list.
bool CompassSendFlag(unsigned flag, float x, float y, uint32_t plane) {
    // One bad coordinate turns the whole command into a removal, so a half-infinite or NaN
    // position is never sent.
    if (!CompassIsFinite(x) || !CompassIsFinite(y)) {
        x = y = INFINITY;
        plane = 0;
    }
    const MapPoint point = {x, y, plane};
    if (flag == 0) {
        CharCliSendPartyFlag(point);
        return true;
    }
    uint32_t agent = 0;
    if (!CompassHeroAgent(flag, &agent))
        return false;
    CharCliSendAgentFlag(agent, point);
    return true;
}

bool CompassLocked() {
    return PrefGetFlag(COMPASS_PREF_LOCK) != 0;
}

// The camera's direction on the ground as a unit vector: (3, 4) gives (0.6, 0.8). A camera looking
// nearly straight down has too short a ground part; out is then left unchanged.
bool CompassCameraDirection(float out[2]) {
    const MathVec3 d = GmCamGetTargetDelta(true);
    const float len2 = d.x * d.x + d.y * d.y;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(len2 > 0.001f))
        return false;
    const float len = sqrtf(len2);
    out[0] = d.x / len;
    out[1] = d.y / len;
    return true;
}

bool CompassObserving() {
    return MissionCliIsObserver() != 0;
}

// The caller owns the material. The local texture handle is closed whether or not the material
// could be made, and a texture that fails to load gives null.
HGrMaterial CompassMaterial(unsigned fileId, unsigned texFlags, unsigned op, uint32_t layerFlags,
                            uint32_t materialFlags, unsigned sort, int texTransform) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, texFlags);
    if (!texture)
        return nullptr;
    const int texArray = 0;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &layerFlags, &texArray, &texTransform, materialFlags, sort);
    HandleClose(texture);
    return material;
}

// A null material gives a null model, so a failed CompassMaterial can be passed straight in. The
// material's handle is not closed here.
HGrModel CompassRectModel(float x0, float y0, float x1, float y1, bool upright, HGrMaterial material) {
    if (!material)
        return nullptr;
    const GrRect rect = {x0, y0, x1, y1};
    HGrModel model = GrBuildRectModel(&rect, 0.0f, upright ? 1 : 0, material);
    if (model)
        GrModelSetFlags(model, 6);
    return model;
}

// Nulls the caller's handle, so a repeated call does nothing.
void CompassReleaseModel(HGrModel* model) {
    if (*model) {
        HandleClose(*model);
        *model = nullptr;
    }
}

HSound CompassPlaySound(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return UiPlaySound(path, false);
}

bool CompassAnyPlaced() {
    for (unsigned f = 0; f < COMPASS_FLAGS; ++f)
        if (CompassFlagIsPlaced(f))
            return true;
    return false;
}

// Other code reaches the record only through this message. The class is checked first because
// another kind of frame could give the same number another meaning; the result stays null if there
// is no record.
CompassRecord* CompassGetRecord(unsigned frameId) {
    CompassRecord* found = nullptr;
    if (FrameIsValid(frameId) && FrameHasClass(frameId, GmCompassProc))
        FrameSendMessage(frameId, FRAME_MSG_EX + 99, (uintptr_t)&found, 0);
    return found;
}

// ---- frame procedure ----

int GmCompassProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Create, destroy and the size query come before the record is looked up, because they make
    // it, remove it or do not need it.
    if (hdr->msgId == FRAME_MSG_CREATE) {
        CompassCreate(hdr);
        return FrameDefProc(hdr, param1, param2);
    }
    if (hdr->msgId == FRAME_MSG_DESTROY) {
        CompassDestroy(hdr);
        return FrameDefProc(hdr, param1, param2);
    }
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (q && q->result) {
            float out[2];
            CompassFitSize(q->availWidth, q->availHeight, out);
            q->result->w = out[0];
            q->result->h = out[1];
        }
        return 1;
    }
    CompassRecord* r = CompassRecordOf(hdr);
    if (!r)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_EX + 99:
            // Answers CompassGetRecord.
            if (CompassRecord** out = reinterpret_cast<CompassRecord**>(param1))
                *out = r;
            return 1;
        // The output tells whether a flag was being placed, not whether the drop hit the ground.
        case COMPASS_MSG_DROP_WORLD: {
            const bool had = CompassDropWorld(r, reinterpret_cast<const float*>(param1));
            if (bool* out = reinterpret_cast<bool*>(param2))
                *out = had;
            return 1;
        }
        // The message carries only x and y, so the flag goes to plane 0.
        case COMPASS_MSG_FLAG_AT:
            if (const float* p = reinterpret_cast<const float*>(param1))
                CompassCommandCurrent(r, p[0], p[1], 0);
            return 1;
        case COMPASS_MSG_HAS_FLAG:
            if (bool* out = reinterpret_cast<bool*>(param1))
                *out = r->currentFlag != COMPASS_FLAG_NONE;
            return 1;
        case COMPASS_MSG_ROUTE:
            if (r->canvas)
                CompassCanvasSetRoute(r->canvas, (unsigned)param1, reinterpret_cast<const CharKnot*>(param2));
            return 1;
        case COMPASS_MSG_FLAG_KEY:
            CompassFlagKey(r, (unsigned)param1);
            return 1;
        case COMPASS_MSG_CLEAR_FLAGS:
            CompassClearAllFlags(r);
            r->currentFlag = COMPASS_FLAG_NONE;
            CompassRedraw(r);
            CompassCancelDrag(r);
            return 1;
        case COMPASS_MSG_CURRENT_FLAG:
            if (int* out = reinterpret_cast<int*>(param1))
                *out = (int)r->currentFlag;
            return 1;
        case COMPASS_MSG_FLAG_PLACED:
            if (bool* out = reinterpret_cast<bool*>(param2))
                *out = (unsigned)param1 < COMPASS_FLAGS && CompassFlagIsPlaced((unsigned)param1);
            return 1;
        // Sizes the parts, puts their models into the layers, then updates once with no time
        // passing, so the new content is in place at once and no animation moves on.
        case FRAME_MSG_CONTENT:
            if (const FrameContentRecord* c = reinterpret_cast<const FrameContentRecord*>(param1)) {
                CompassLayout(r, c->width, c->height);
                CompassSetContent(r);
                CompassRender(r, 0.0f);
            }
            break;
        case FRAME_MSG_HIT_CLIENT:
            if (const FrameHitRecord* h = reinterpret_cast<const FrameHitRecord*>(param1))
                if (h->element)
                    *h->element = CompassHitTest(r, h->x, h->y) ? 1 : 0;
            return 1;
        case FRAME_MSG_BUTTON_DOWN:
            if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
                if (m->button == 0 && CompassIsFinite(m->x) && CompassIsFinite(m->y) &&
                    !(r->buttons && CompassButtonsIsOn(r->buttons, m->x, m->y)) && r->canvas)
                    CompassCanvasBeginStroke(r->canvas, m->x, m->y);
            break;
        case FRAME_MSG_MOUSE_OVER:
            // A zero parameter means the pointer has left, so no button may stay highlighted.
            if (!param1 && r->buttons)
                CompassButtonsResetHover(r->buttons, r->frameId);
            break;
        case FRAME_MSG_DRAG_END:
            CompassDragEnd(r, reinterpret_cast<const FrameDragRecord*>(param1));
            break;
        case FRAME_MSG_DRAG_MOVE:
            CompassDragCursor(r, reinterpret_cast<const FrameDragRecord*>(param1));
            break;
        case FRAME_MSG_DROP:
            CompassDrop(r, reinterpret_cast<const FrameDragRecord*>(param1));
            break;
        case FRAME_MSG_DRAG_TARGET:
            // The same for a drag that leaves the compass: its marker tip and highlight go.
            if (!param1)
                CompassClearTip(r);
            break;
        case FRAME_MSG_DRAG_OVER:
            CompassDragOver(r, reinterpret_cast<const FrameDragRecord*>(param1));
            break;
        case FRAME_MSG_MOUSE_MOVE:
            if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
                if (CompassIsFinite(m->x) && CompassIsFinite(m->y)) {
                    if (r->buttons)
                        CompassButtonsUpdateHover(r->buttons, r->frameId, m->x, m->y);
                    if (r->canvas)
                        CompassCanvasExtendStroke(r->canvas, m->x, m->y);
                }
            break;
        case FRAME_MSG_BUTTON_UP:
            CompassButtonUp(r, reinterpret_cast<const FrameMouseRecord*>(param1));
            break;
        case FRAME_MSG_TIMER:
            // Other timers on the frame are left to the default procedure.
            if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1))
                if (t->code == COMPASS_TIMER_FLAG)
                    CompassFlagTimer(r);
            break;
        case FRAME_MSG_RENDER:
            if (const FrameRenderRecord* rr = reinterpret_cast<const FrameRenderRecord*>(param1))
                CompassRender(r, rr->elapsed);
            else
                CompassRender(r, 0.0f);
            break;
        default:
            // Numbers from 0x10000000 up are the global UI messages; lower ones that matched no
            // case just go on below.
            if (hdr->msgId >= 0x10000000u)
                CompassUiMessage(r, hdr->msgId, param1);
            break;
    }
    // Cases that break are seen by the default procedure too; those that return 1 have fully
    // answered the message.
    return FrameDefProc(hdr, param1, param2);
}
