// The character doll.
//
// Figure.  The doll shows either a composite of its own, built from the
// appearance word, the nine equipment slots, the part mask and the emblem
// rule, or a composite a window gives it (messages 74 and 75), of which it
// keeps a reference and dresses only the weapon slots.  With style 0x4000
// the figure is scaled to 72 units of height.
//
// Camera.  The eye circles the target at 110 units, 7 degrees above it,
// turned by the yaw; in a focus mode (0-13) the eye and the field of view
// move between the whole figure (zoom 0) and the focus point (zoom 1),
// which comes from the model's bounding sphere or an action point of the
// focus table.  Yaw, zoom, field of view and target follow critically
// damped springs; the mouse turns the figure at once (current and goal
// together), the wheel and vertical drags zoom in focus modes.
//
// Drawing.  On frame message 49 (style 0x40 frames get it after their
// content) the doll draws into the frame's viewport: two fixed lights in a
// light zone of its own, fog and haze off, the depth buffer cleared, the
// background sphere (style 0x1000) behind the figure.
//
// What the doll does not do: it never changes the character's equipment
// or appearance anywhere but in its own composite.
#include "qv/ui/game/gmdoll.h"

#include <math.h>
#include <string.h>

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdltex.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/uicharmodel.h"
#include "qv/ui/uipage.h"

namespace {

const float DOLL_PI = 3.14159265f;
// Angles are in radians: this is 52 degrees, the view of the whole figure, and DOLL_FOV_MIN is 10
// degrees.
const float DOLL_FOV_WIDE = 0.907571f;
const float DOLL_FOV_MIN = 0.1745329f;
// The eye at zoom 0: 109.18 out and 13.41 up are the two sides of a 110-unit line raised by 7
// degrees. The z axis points down, so up is negative.
const float DOLL_EYE_NEAR = 109.18f;
const float DOLL_EYE_FAR = 110.0f;
const float DOLL_EYE_RISE = -13.405627f;
const float DOLL_FAR_PLANE = 250.0f;
// Dragging by 100 units turns the figure by 0.2 radians, about 11 degrees.
const float DOLL_TURN_PER_UNIT = 0.002f;
const float DOLL_ZOOM_PER_UNIT = 0.001f;
const float DOLL_NORMAL_HEIGHT = 72.0f;
// Height of the camera target at zoom 0 for a figure scaled to 72 units; DOLL_BASE serves figures
// left at their own size.
const float DOLL_BASE_NORMAL = -34.0f;
const float DOLL_BASE = -40.12f;
const float DOLL_SPRING_TIME = 0.25f;
const float DOLL_ZOOM_SPRING_TIME = 0.5f;
const float DOLL_BG_RADIUS = 184.368744f;
const float DOLL_BG_Z = 131.262527f;
const float DOLL_BG_EYE = 220.220215f;
const float DOLL_BG_FAR = 48000.0f;

enum : unsigned {
    DOLL_BG_TEXTURE_A = 122669,
    DOLL_BG_TEXTURE_B = 122670,
    DOLL_CURSOR_ART = 122693,
    DOLL_MOUSE_FLAGS_ROTATE = 21,
    DOLL_MOUSE_FLAGS_FIXED = 17,
    DOLL_MOUSE_FLAGS_FOCUS_ROTATE = 55,
    DOLL_MOUSE_FLAGS_FOCUS_FIXED = 51,
    DOLL_CLASS_FLAGS = 0x40,
    DOLL_BOUNDS_MODE = 2,
    // Composite kinds (creation flags of CompositePlayerCreate).
    DOLL_COMPOSITE_KIND_6 = COMPOSITE_CREATE_MODEL_FLAG_10 | COMPOSITE_CREATE_READY_LINKS,
    DOLL_COMPOSITE_KIND_7 = COMPOSITE_CREATE_SKELETON_2 | COMPOSITE_CREATE_MODEL_FLAG_10 | COMPOSITE_CREATE_READY_LINKS,
    DOLL_MSG_STATE = 0x7F00,            // private: param2 receives the doll (the tests' reader)
};

// Where a focus mode looks. key selects the model's action point, height lifts the point, and
// cameraHeight shifts the eye's z at zoom 1, where a negative value is higher. With face set, the
// action point is used even if there is a bounding sphere, and the yaw turns to suit its
// direction.
struct DollFocusRow {
    uint32_t key;
    float height;
    float fov;              // INFINITY: fit the model
    float cameraHeight;
    bool face;
};

// Indexed by the focus mode. DollRender and DollSetFocus name modes 3 and 6 by number, so rows
// must not be reordered.
const DollFocusRow DOLL_FOCUS[DOLL_FOCUS_MODES] = {
    {36543, 8.7f, 0.22f, 0, false},          {36543, -13.5f, 0.51f, 0, true},
    {39456, -9.5f, 0.53f, 0, false},         {39456, 0.1f, INFINITY, 0, false},
    {39456, 0, 0.09f, 0, false},             {39456, 0.1f, 0.18f, -27.7f, false},
    {2393036, 34.0f, 0.907571f, 0, false},   {1595533979, 3.7f, 0.42f, 0, false},
    {154318968, 3.7f, 0.42f, 0, false},      {36543, 0, 0.33f, 0, false},
    {36543, -20.0f, 0.5f, 0, false},         {39456, 0, 0.22f, 0, false},
    {154313745, 12.0f, 0.4f, 0, false},      {154318968, 0, 0.25f, 0, false},
};

// turn and tilt are radians relative to the line of sight, not to the world; DollRender works out
// the direction for each frame.
struct DollLightRow {
    uint32_t ambient;
    float ambientStrength;
    uint32_t colour;
    float strength;
    float turn;
    float tilt;
};
// The second light has strength 0 and so adds only its ambient part.
const DollLightRow DOLL_LIGHTS[2] = {
    {0xFFD1A486u, 0.347f, 0xFF626270u, 1.0f, 0.253866f, 0.507732f},
    {0xFF7DCDFFu, 0.323232f, 0, 0, 0, 0},
};

struct DollPoint {
    MathVec3 point;
    float fov;
};

// All of a doll's state, owned by the frame's param slot. Handles held here are closed by
// DollReleaseFigure and DollDestroy. The stored settings (appearance, items, mask, emblem, flags)
// outlive the figure, so that a new composite can be dressed from them.
struct Doll {
    unsigned frame = 0;
    unsigned styles = 0;
    float size[2] = {0, 0};
    // Until a window sets one: the profession-1 default.
    uint32_t appearance = CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1);
    bool hasAppearance = false;
    HComposite own = nullptr;           // m_compositePlayer
    HComposite shown = nullptr;         // m_compositeBasic (a reference)
    bool given = false;                 // shown is a window's composite
    HModel model = nullptr;
    // Filled even while there is no figure; DollApplyEquipment puts the items on when one arrives.
    uint32_t items[DOLL_EQUIP_SLOTS] = {};
    uint32_t colours[DOLL_EQUIP_SLOTS] = {};
    // A set bit hides a part. With all bits set DollRender keeps nothing of the figure to draw.
    uint32_t partMask = 0;
    bool hasEmblem = false;
    uint32_t emblem[DOLL_EMBLEM_WORDS] = {};
    uint32_t teamColour = 0;
    uint32_t flags = 0;
    bool rotation = true;
    bool altSize = false;
    // Set by DollSetMode: the mode in which the mouse zooms. appliedMode below is the last one
    // DollSetFocus carried out, and the two may differ.
    unsigned focusMode = DOLL_FOCUS_NONE;
    // A focus asked for before the model was ready. DollRender carries it out on the first frame
    // in which the model can be posed.
    unsigned pendingMode = DOLL_FOCUS_NONE;
    bool pendingSnap = false;
    unsigned appliedMode = DOLL_FOCUS_NONE;
    // Cleared with the figure, so a pending focus is tried again for the next model.
    bool posedOnce = false;
    UiSmoothDamp target = {DOLL_SPRING_TIME, {0, 0, -34.0f}, {0, 0, -34.0f}, {0, 0, 0}};
    MathSpring fov = {DOLL_SPRING_TIME, DOLL_FOV_WIDE, DOLL_FOV_WIDE, 0};
    // At a yaw of pi / 2 the eye stands on the +y side of the target.
    MathSpring yaw = {DOLL_SPRING_TIME, DOLL_PI / 2, DOLL_PI / 2, 0};
    MathSpring zoom = {DOLL_ZOOM_SPRING_TIME, 0, 0, 0};
    float cameraHeight = 0;
    // Time left in which the model is drawn without advancing; the camera springs keep running.
    float freeze = 0;
    HGrLightZone zone = nullptr;
    HGrLight lights[2] = {};
    // Background.
    HGrModel background = nullptr;
    float bgColour[4] = {255, 255, 255, 255};   // bytes 0-255
    MathSpring bgSpring[4] = {};
    // Supplies the alpha byte of the background's colour in DollRender.
    float bgOpacity = 1.0f;
    float bgPhase = 0;
    MathVec3 eye = {0, 0, 0};
    // Duplicated handles of the models from the last drawing, held until the next one or until the
    // figure goes.
    TArray<HGrModel> render;
};

Doll* DollGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<Doll*>(*hdr->param) : nullptr;
}

float DollClamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// The list must be emptied once its handles are closed, or the next release would close them
// again.
void DollReleaseRender(Doll* d) {
    for (HGrModel m : d->render)
        HandleClose(m);
    d->render.Clear();
}

// Also clears given, so a caller that needs to know whose composite it was must read the flag
// first, as DollSetComposite does.
void DollReleaseFigure(Doll* d) {
    DollReleaseRender(d);
    if (d->model)
        HandleClose(d->model);
    if (d->shown)
        HandleClose(d->shown);
    if (d->own)
        HandleClose(d->own);
    d->model = nullptr;
    d->shown = nullptr;
    d->own = nullptr;
    d->given = false;
    d->posedOnce = false;
}

// The plain flag beats an emblem, an emblem beats a bare team colour, and with none of them the
// emblem is cleared. An emblem takes the team colour along.
void DollEmblemRule(Doll* d) {
    if (!d->own) {
        AssertFail("m_compositePlayer", __FILE__, __LINE__);
        return;
    }
    if (d->flags & DOLL_FLAG_PLAIN)
        CompositeClearEmblem(d->own);
    else if (d->hasEmblem)
        CompositeSetEmblem(d->own, d->emblem, d->teamColour);
    else if (d->teamColour)
        CompositeSetTeamColor(d->own, d->teamColour);
    else
        CompositeClearEmblem(d->own);
}

void DollApplyPartMask(Doll* d) {
    if (!d->own)
        return;
    // A mask of 0x5 hides parts 0 and 2 and shows the rest, 0xFFFFFFFA.
    const uint32_t shownParts = ~d->partMask;
    CompositeSetVisibility(d->own, shownParts, d->partMask, shownParts, d->partMask);
}

void DollApplyEquipment(Doll* d);

// Builds the figure from the stored settings. It may run only with no figure present; callers that
// replace one call DollReleaseFigure first.
void DollCreateOwnComposite(Doll* d) {
    if (d->shown || d->own || d->model) {
        AssertFail("!m_compositeBasic && !m_compositePlayer && !m_model", __FILE__, __LINE__);
        return;
    }
    const unsigned flags = (d->styles & DOLL_STYLE_KIND_7) ? DOLL_COMPOSITE_KIND_7 : DOLL_COMPOSITE_KIND_6;
    const unsigned resolution = (d->styles & DOLL_STYLE_COMPOSITE_SWITCH) ? 1 : 0;
    const float origin[3] = {0, 0, 0};
    HModel model = nullptr;
    d->own = CompositePlayerCreate(flags, resolution, d->appearance, origin, &model, nullptr);
    // The model may have been handed out even though the composite was not, so it is closed here.
    // The doll stays without a figure until a later message tries again.
    if (!d->own) {
        if (model)
            HandleClose(model);
        LogMsg(LOG_SEVERITY_WARNING, "GmDoll: no composite for appearance 0x%08X", d->appearance);
        return;
    }
    d->model = model;
    DollEmblemRule(d);
    if (d->partMask)
        DollApplyPartMask(d);
    // A second reference, so that DollApplySlot works on shown for either kind of composite and
    // DollReleaseFigure can close own and shown separately.
    d->shown = static_cast<HComposite>(HandleDuplicate(d->own));
    d->given = false;
    // Comes last, because DollApplySlot puts nothing on until both shown and the model are set.
    DollApplyEquipment(d);
}

// While a window's composite is shown no own one is built; the settings are only stored.
void DollEnsureOwn(Doll* d) {
    if (!d->own && !d->given)
        DollCreateOwnComposite(d);
}

// Records the item, then dresses the figure if there is one. final asks for the looping idle as
// well, and DollApplyEquipment sets it on its last call only.
void DollApplySlot(Doll* d, unsigned slot, uint32_t item, uint32_t colour, bool final) {
    // With this style the item is not even recorded.
    if (d->styles & DOLL_STYLE_EQUIP_FROZEN)
        return;
    if (slot >= DOLL_EQUIP_SLOTS)
        return;
    d->items[slot] = item;
    d->colours[slot] = colour;
    if (!d->shown)
        return;
    if (!d->model) {
        AssertFail("m_model", __FILE__, __LINE__);
        return;
    }
    // The slot 4 flag is translated into the call's own option, while the flags for slots 7 and 8
    // are passed on as they are, so their values must match the options that
    // UiCharModelApplyEquipSlot expects.
    const unsigned options = (final ? (unsigned)UI_CHAR_MODEL_EQUIP_LOOP_IDLE : 0u) |
                             ((d->flags & DOLL_FLAG_BLANK_SLOT_4) ? (unsigned)UI_CHAR_MODEL_EQUIP_EMPTY_SLOT4 : 0u) |
                             (d->flags & DOLL_FLAG_BLANK_SLOT_7) | (d->flags & DOLL_FLAG_BLANK_SLOT_8);
    // A copy, because for a window's composite the slots without weapons are blanked. d->items
    // keeps the full set for the doll's own composite.
    uint32_t items[DOLL_EQUIP_SLOTS];
    memcpy(items, d->items, sizeof(items));
    if (d->given)
        for (unsigned i = 0; i < DOLL_EQUIP_SLOTS; ++i)
            if (!GmItemEquipMaskHasWeapon(1u << i))
                items[i] = 0;
    UiCharModelApplyEquipSlot(d->shown, d->model, items, d->colours, slot, options);
}

// Puts all slots on, scales the figure if the style asks for it, then applies slot 0 once more as
// the final call. Items that fail validation are removed from the stored set too.
void DollApplyEquipment(Doll* d) {
    for (uint32_t& item : d->items)
        if (item && !ItemCliValidate(item))
            item = 0;
    for (unsigned slot = 0; slot < DOLL_EQUIP_SLOTS; ++slot)
        DollApplySlot(d, slot, d->items[slot], d->colours[slot], false);
    if ((d->styles & DOLL_STYLE_NORMALIZED) && d->model) {
        // A height record is (radius, top, bottom), as the model reads it.
        float x = 0, y = 0, z = 0;
        ModelGetFilePoint(d->model, d->altSize ? 1 : 0, &x, &y, &z);
        const float height = fabsf(y - z);
        // A height of 90 gives a scale of 72 / 90 = 0.8. Zero or a value that is not finite would
        // give a useless scale, so the size is then left alone.
        if (height > 0 && isfinite(height))
            ModelSetScale(d->model, DOLL_NORMAL_HEIGHT / height);
        else
            LogMsg(LOG_SEVERITY_NOTE, "GmDoll: the figure has no height record; not normalised");
    }
    DollApplySlot(d, 0, d->items[0], d->colours[0], true);
}

// The model posed (at time 0 the first time); false while it is not ready.
bool DollPose(Doll* d) {
    if (!d->model || !ModelIsReady(d->model))
        return false;
    if (!ModelIsPosed(d->model)) {
        TArray<HGrModel> list(16);
        // Drawn with a step of 0 only to get a pose; the list is thrown away and no animation time
        // passes.
        ModelDraw(d->model, 0, &list, 0);
    }
    return true;
}

// Finds the point and field of view of a mode. It also changes the doll: cameraHeight is set, and
// a face mode sets the yaw. On false nothing has been changed, though the model may have been
// posed.
bool DollFocusPoint(Doll* d, unsigned mode, DollPoint* out) {
    if (mode >= DOLL_FOCUS_MODES || !DollPose(d))
        return false;
    const DollFocusRow& row = DOLL_FOCUS[mode];
    MathVec3 centre = {0, 0, 0};
    float radius = 0;
    const bool sphere = ModelGetBoundingSphere(d->model, DOLL_BOUNDS_MODE, &centre, &radius) != 0;
    MathVec3 point = centre;
    // The sphere's centre serves unless there is no sphere or the row turns to a direction, which
    // only an action point has. Without any action point, the origin and +y are used.
    if (!sphere || row.face) {
        TArray<MathVec3> positions(4), directions(4);
        ModelGetActionPoints(d->model, row.key, &positions, &directions);
        point = positions.Count() ? positions[0] : MathVec3{0, 0, 0};
        const MathVec3 dir = directions.Count() ? directions[0] : MathVec3{0, 1, 0};
        if (row.face) {
            float current = fmodf(d->yaw.current, 2 * DOLL_PI);
            if (current < 0)
                current += 2 * DOLL_PI;
            // The eye goes to the side opposite the direction. The loops below shift the goal by
            // full turns until it is within pi of the current yaw, so the figure takes the short
            // way: from 6.0 to 0.2 the goal becomes about 6.48, a turn of 0.48 instead of 5.8.
            float goal = atan2f(-dir.y, -dir.x);
            while (goal - current > DOLL_PI)
                goal -= 2 * DOLL_PI;
            while (current - goal > DOLL_PI)
                goal += 2 * DOLL_PI;
            d->yaw.current = current;
            d->yaw.target = goal;
        }
    }
    // z points down, so subtracting lifts the point: a centre at -40 with a height of 8.7 gives
    // -48.7.
    point.z -= row.height;
    float fov = row.fov;
    if (isinf(fov)) {
        float extent;
        if (sphere) {
            extent = ModelGetScale(d->model) * radius;
        } else {
            float x = 0, y = 0, z = 0;
            ModelGetFilePoint(d->model, 0, &x, &y, &z);
            // Without a sphere, 0.7 of the scaled height stands in for the radius.
            extent = fabsf((y - z) * ModelGetScale(d->model)) * 0.7f;
        }
        // The angle that just takes in the extent from 110 units away: an extent of 40 gives 2 *
        // atan(40 / 110), about 0.70 radians.
        fov = 2 * atan2f(extent, DOLL_EYE_FAR);
        if (fov < DOLL_FOV_MIN)
            fov = DOLL_FOV_MIN;
    }
    d->cameraHeight = row.cameraHeight;
    out->point = point;
    out->fov = fov;
    return true;
}

// Puts each camera spring at its goal. The velocities must be cleared as well, or the springs
// would swing away from it again.
void DollSnap(Doll* d) {
    for (unsigned i = 0; i < 3; ++i) {
        d->target.current[i] = d->target.target[i];
        d->target.velocity[i] = 0;
    }
    d->yaw.current = d->yaw.target;
    d->fov.current = d->fov.target;
    d->zoom.current = d->zoom.target;
    d->yaw.velocity = d->fov.velocity = d->zoom.velocity = 0;
}

void DollSetTargetGoal(Doll* d, const MathVec3& p) {
    d->target.target[0] = p.x;
    d->target.target[1] = p.y;
    d->target.target[2] = p.z;
}

// Sets goals for the springs; snap jumps to them at once.
void DollSetFocus(Doll* d, unsigned mode, bool snap) {
    DollPoint p;
    // The model is not ready yet, so the request is stored. A later request replaces it.
    if (!DollFocusPoint(d, mode, &p)) {
        d->pendingMode = mode;
        d->pendingSnap = snap;
        return;
    }
    d->pendingMode = DOLL_FOCUS_NONE;
    if (d->altSize)
        p.fov = DOLL_FOV_MIN;
    d->appliedMode = mode;
    // Asking for the mode the doll is already in zooms in on it; another mode becomes the goal
    // with zoom 0. Mode 6, asked for from within a different focus mode, keeps the target and only
    // zooms out, and that only if the zoom goal is above 0.9.
    if (mode == d->focusMode) {
        DollSetTargetGoal(d, p.point);
        d->zoom.target = 1;
        d->fov.target = p.fov;
    } else if (d->focusMode == DOLL_FOCUS_NONE || mode != 6) {
        DollSetTargetGoal(d, p.point);
        d->zoom.target = 0;
        d->fov.target = p.fov;
    } else if (d->zoom.target > 0.9f) {
        d->zoom.target = 0;
    }
    if (snap)
        DollSnap(d);
}

// Places target and field of view between the base and the focus point by
// the zoom (directly, without the springs).  zoomStep: 0 for the frame's
// update, else the wheel or drag step.
void DollUpdateFocus(Doll* d, bool zooming, float step) {
    DollPoint p;
    const bool found = DollFocusPoint(d, d->focusMode, &p);
    // A zoom step without a focus point is dropped. Otherwise the camera's present values stand in
    // for the point, so at zoom 1 the blend below leaves them unchanged.
    if (!found) {
        if (zooming)
            return;
        p.point = {d->target.current[0], d->target.current[1], d->target.current[2]};
        p.fov = d->fov.current;
    }
    if (zooming) {
        // A step of 0.1, which is a drag of 100 units, moves the zoom by 0.2. The goal follows at
        // once, so the spring has nothing left to do.
        d->zoom.current = DollClamp01(d->zoom.current + 2 * step);
        d->zoom.target = d->zoom.current;
        d->zoom.velocity = 0;
    }
    // Blends from the whole figure to the focus point. In mode 0 at zoom 0.5 the field of view is
    // 0.907571 + (0.22 - 0.907571) * 0.5, about 0.564.
    const float z = d->zoom.current;
    const MathVec3 base = {0, 0, (d->styles & DOLL_STYLE_NORMALIZED) ? DOLL_BASE_NORMAL : DOLL_BASE};
    d->target.current[0] = base.x + (p.point.x - base.x) * z;
    d->target.current[1] = base.y + (p.point.y - base.y) * z;
    d->target.current[2] = base.z + (p.point.z - base.z) * z;
    d->fov.current = DOLL_FOV_WIDE + (p.fov - DOLL_FOV_WIDE) * z;
}

// Colour, strength and direction are set by DollRender on each frame. If the zone or a light is
// missing, drawing goes on without it.
void DollBuildLights(Doll* d) {
    d->zone = GrLightZoneCreate(1);
    if (!d->zone)
        return;
    for (unsigned i = 0; i < 2; ++i)
        d->lights[i] = GrLightCreateInZone(d->zone, 0, &DOLL_LIGHTS[i].ambient, DOLL_LIGHTS[i].ambientStrength);
}

void DollBuildBackground(Doll* d) {
    wchar_t pathA[ARCHIVE_PATH_CHARS], pathB[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(DOLL_BG_TEXTURE_A, pathA);
    ArchiveFileIdToPath(DOLL_BG_TEXTURE_B, pathB);
    HGrTexture textures[2] = {GrTextureCreateFromFile(pathA, 0), GrTextureCreateFromFile(pathB, 0)};
    // Both textures are needed. If one fails the other is closed, background stays null, and
    // DollRender leaves the sphere out.
    if (!textures[0] || !textures[1]) {
        for (HGrTexture t : textures)
            if (t)
                HandleClose(t);
        LogMsg(LOG_SEVERITY_WARNING, "GmDoll: no background textures");
        return;
    }
    const unsigned ops[2] = {7, 4};
    const uint32_t texFlags[2] = {0, 0};
    // Each texture gets a transform of its own; DollRender scrolls them apart through indices 0
    // and 1.
    const int texTransform[2] = {0, 1};
    HGrMaterial material = GrMaterialCreate(2, textures, ops, texFlags, nullptr, texTransform, 0x3E0, 1);
    for (HGrTexture t : textures)
        HandleClose(t);
    if (!material)
        return;
    const MathVec3 centre = {0, 0, 0};
    const float zRange[2] = {DOLL_BG_Z, -DOLL_BG_Z};
    d->background = GrBuildCylinderModel(&centre, DOLL_BG_RADIUS, zRange, 32, material);
    HandleClose(material);
    for (MathSpring& s : d->bgSpring)
        s = MathSpring{DOLL_SPRING_TIME, 255, 255, 0};     // white, opaque
}

// Turns the horizontal direction about the z axis, then tilts it. A unit vector stays one: (1, 0)
// with the first light's angles gives about (0.846, 0.219, -0.486).
void DollTurnLight(const MathVec3& horizontal, float turn, float tilt, MathVec3* out) {
    const float c = cosf(turn), s = sinf(turn);
    const MathVec3 h = {horizontal.x * c - horizontal.y * s, horizontal.x * s + horizontal.y * c, 0};
    *out = {h.x * cosf(tilt), h.y * cosf(tilt), -sinf(tilt)};
}

// Binds the background sphere to a camera of its own: the figure's far
// plane (250 units) lies inside the sphere, so under the figure's camera
// every wall of it would be cut away.
void DollBindBackground(Doll* d) {
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    // A fixed eye, independent of the yaw, so turning the figure does not turn the background.
    const MathVec3 bgEye = {0, DOLL_BG_EYE, 0}, origin = {0, 0, 0}, bgUp = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &bgEye, &origin, &bgUp);
    FrameSetCamera(d->frame, DOLL_FOV_WIDE, DOLL_BG_FAR, 0);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(d->background, 0);
    // Bound while this camera is active, so the pops below can restore the outer transforms before
    // anything is drawn.
    GrModelBindTransforms(1, &d->background);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

// One frame from start to end. The order matters: springs, then the focus, which may overwrite
// target and field of view, then the eye from both, then lights and camera from the eye.
void DollRender(Doll* d, float dt) {
    if (!d->model)
        return;
    // 1. Springs.
    MathSpringDamp1(&d->fov, dt);
    MathSpringDamp1(&d->yaw, dt);
    MathSpringDamp1(&d->zoom, dt);
    UiSmoothDampStep(&d->target, dt);
    // 2. Background.
    if (d->background) {
        for (unsigned i = 0; i < 4; ++i) {
            MathSpringDamp1(&d->bgSpring[i], dt);
            d->bgColour[i] = d->bgSpring[i].current;
        }
        // Wrapped so that the phase does not grow until the float loses its fraction. The two
        // layers scroll in opposite directions, at 0.4 and 0.6 of the phase.
        d->bgPhase = fmodf(d->bgPhase + dt / 10.0f, 4096.0f);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        {
            const MathVec3 scroll = {d->bgPhase * 0.4f, 0, 0};
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &scroll);
        }
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 6.141414f);
        GrModelStoreTextureTransform(d->background, 0);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        {
            const MathVec3 scroll = {-d->bgPhase * 0.6f, 0, 0};
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &scroll);
        }
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 3.878788f);
        GrModelStoreTextureTransform(d->background, 1);
        // Clamped before packing, as a spring value outside 0 to 255 would spill into the
        // neighbouring colour byte.
        auto byte = [](float v) { return (uint32_t)(DollClamp01(v / 255.0f) * 255.0f); };
        const uint32_t colour = (uint32_t)floorf(DollClamp01(d->bgOpacity) * 255.0f) << 24 |
                                byte(d->bgColour[0]) << 16 | byte(d->bgColour[1]) << 8 | byte(d->bgColour[2]);
        GrModelSetColor(d->background, &colour);
    }
    // 3. Focus.
    if (!d->posedOnce && DollPose(d)) {
        d->posedOnce = true;
        if (d->pendingMode != DOLL_FOCUS_NONE)
            DollSetFocus(d, d->pendingMode, d->pendingSnap);
    }
    if (d->focusMode != DOLL_FOCUS_NONE) {
        // Follows the point directly and replaces what the target and field-of-view springs
        // produced above. Mode 3 below only moves the goal, so there the target glides after the
        // model.
        DollUpdateFocus(d, false, 0);
    } else if (d->appliedMode == 3) {
        DollPoint p;
        if (DollFocusPoint(d, 3, &p))
            DollSetTargetGoal(d, p.point);
    }
    // 4. Eye.
    const float y = d->yaw.current, z = d->zoom.current;
    const MathVec3 t = {d->target.current[0], d->target.current[1], d->target.current[2]};
    // a is the eye at zoom 0, raised by 7 degrees; b is the eye at zoom 1, level with the target
    // but for cameraHeight. The zoom blends between them.
    const MathVec3 a = {t.x + cosf(y) * DOLL_EYE_NEAR, t.y + sinf(y) * DOLL_EYE_NEAR, t.z + DOLL_EYE_RISE};
    const MathVec3 b = {t.x + cosf(y) * DOLL_EYE_FAR, t.y + sinf(y) * DOLL_EYE_FAR, t.z + d->cameraHeight};
    d->eye = {a.x + (b.x - a.x) * z, a.y + (b.y - a.y) * z, a.z + (b.z - a.z) * z};
    // 5. Lights.
    const float factor = ModelGetMaterialVariant() ? 0.5f : 1.0f;
    // The lights are laid out from the line of sight, so they follow the eye and the visible side
    // is lit alike at every yaw.
    MathVec3 horizontal = {t.x - d->eye.x, t.y - d->eye.y, 0};
    MathVec3Normalize(&horizontal, &horizontal);
    for (unsigned i = 0; i < 2; ++i) {
        if (!d->lights[i])
            continue;
        const DollLightRow& row = DOLL_LIGHTS[i];
        GrLightSetAmbient(d->lights[i], &row.ambient, 1.5f * row.ambientStrength * factor);
        GrLightSetColor(d->lights[i], &row.colour, row.strength * factor);
        MathVec3 dir;
        DollTurnLight(horizontal, row.turn, row.tilt, &dir);
        GrLightSetDirection(d->lights[i], &dir, 0);
    }
    // 6. Camera.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    const MathVec3 up = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &d->eye, &t, &up);
    // The field of view must stay above 0 for a usable projection, so the minimum steps in.
    FrameSetCamera(d->frame, d->fov.current > 0 ? d->fov.current : DOLL_FOV_MIN, DOLL_FAR_PLANE, 0);
    // 7. Model.
    float step = dt;
    if (d->freeze > 0) {
        d->freeze -= dt;
        // The model is still drawn, with no time passing, so it holds its pose.
        step = 0;
    }
    // Last frame's handles go before the new ones are collected.
    DollReleaseRender(d);
    TArray<HGrModel> drawn(64);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    ModelDraw(d->model, step, &drawn, 0);
    // With all parts hidden the draw above still advances the animation, but nothing of it is
    // kept.
    if (d->partMask != 0xFFFFFFFFu)
        for (HGrModel m : drawn)
            d->render.Add(static_cast<HGrModel>(HandleDuplicate(m)));
    if (d->render.Count()) {
        GrModelBindTransforms(d->render.Count(), d->render.Ptr());
        if (d->zone)
            GrModelBindLightZone(d->render.Count(), d->render.Ptr(), d->zone);
    }
    // 8. Draw with fog and haze off.
    GrDevicePushFog(nullptr);
    const unsigned noColour = 0;
    GrDeviceSetFog(nullptr, &noColour, 0.0f, 0.0f);
    GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
    const unsigned black = 0xFF000000u;
    const bool background = d->background && !GrDeviceGetDebugMode(nullptr);
    if (background)
        DollBindBackground(d);
    // The sphere goes first, in a call of its own, in both styles.  Its
    // material blends over the frame (it fades in), and the renderer draws
    // every blending material after the opaque ones whatever its sort order,
    // so submitted with the figure it was laid over it.  It neither tests
    // nor writes depth, so the figure's depth is unchanged by it.
    GrDeviceClear(nullptr, DDI_CLEAR_DEPTH, &black);
    if (background) {
        GrDeviceRenderModels(nullptr, 1, &d->background, 0);
        if (d->styles & DOLL_STYLE_MULTIPASS)
            GrDeviceClear(nullptr, DDI_CLEAR_DEPTH, &black);
    }
    if (d->render.Count())
        GrDeviceRenderModels(nullptr, d->render.Count(), d->render.Ptr(), 0);
    GrDevicePopFog(nullptr);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

// A non-null composite becomes the figure through a reference of the doll's own. Null after a
// given one brings back a figure built from the stored settings.
void DollSetComposite(Doll* d, HComposite composite) {
    const bool wasGiven = d->given;
    DollReleaseFigure(d);
    if (composite) {
        d->shown = static_cast<HComposite>(HandleDuplicate(composite));
        d->given = true;
        d->model = CompositeGetModel(composite);
        if (d->model)
            DollApplyEquipment(d);
    } else if (wasGiven) {
        DollCreateOwnComposite(d);
    }
}

// The word is stored in any case; while a window's composite is shown nothing else happens. The
// own composite is changed in place if it accepts the word, and is otherwise built anew.
void DollSetAppearance(Doll* d, uint32_t appearance) {
    const uint32_t old = d->appearance;
    const bool had = d->hasAppearance;
    d->appearance = appearance;
    d->hasAppearance = true;
    if (d->given)
        return;
    if (!d->own) {
        DollReleaseFigure(d);
        DollCreateOwnComposite(d);
        return;
    }
    if (!CompositeSetAppearance(d->own, appearance, nullptr)) {
        DollReleaseFigure(d);
        DollCreateOwnComposite(d);
        return;
    }
    // Only the height changed: pose again at time 0 and jump to the focus.
    const uint32_t professionMask = CharDataAppearancePack(CHAR_SLOT_PROFESSION, 0xFFFFFFFFu);
    const uint32_t heightMask = CharDataAppearancePack(CHAR_SLOT_HEIGHT, 0xFFFFFFFFu);
    if (had && ((old ^ appearance) & professionMask) == 0 && ((old ^ appearance) & heightMask) != 0 && d->model &&
        ModelIsReady(d->model)) {
        TArray<HGrModel> list(16);
        ModelDraw(d->model, 0, &list, 0);
        DollReleaseRender(d);
        if (d->focusMode != DOLL_FOCUS_NONE)
            DollUpdateFocus(d, false, 0);
        for (unsigned i = 0; i < 3; ++i)
            d->target.current[i] = d->target.target[i];
        d->fov.current = d->fov.target;
    }
}

void DollSetMode(Doll* d, const GmDollMode* mode) {
    if (!mode)
        return;
    d->rotation = mode->rotation != 0;
    // A mode outside the table means no focus mode, in which drags and the wheel do not zoom.
    d->focusMode = mode->focusMode < DOLL_FOCUS_MODES ? mode->focusMode : DOLL_FOCUS_NONE;
    const bool focus = d->focusMode != DOLL_FOCUS_NONE;
    const unsigned flags = focus ? (d->rotation ? DOLL_MOUSE_FLAGS_FOCUS_ROTATE : DOLL_MOUSE_FLAGS_FOCUS_FIXED)
                                 : (d->rotation ? DOLL_MOUSE_FLAGS_ROTATE : DOLL_MOUSE_FLAGS_FIXED);
    // The complement clears what the chosen set lacks, so nothing of an earlier mode remains.
    // Rotation adds 4 and a focus mode adds 34: 17, 21, 51 or 55.
    FrameSetMouseFlags(d->frame, flags, ~flags);
    if (mode->customCursor) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(DOLL_CURSOR_ART, path);
        FrameSetCursorFile(d->frame, path, 0, 0);
    } else {
        FrameSetCursorKind(d->frame, 0);
    }
}

// Lights are closed before the zone they were created in, and the state goes last.
void DollDestroy(Doll* d) {
    DollReleaseFigure(d);
    for (HGrLight& l : d->lights)
        if (l)
            HandleClose(l), l = nullptr;
    if (d->zone)
        HandleClose(d->zone);
    if (d->background)
        HandleClose(d->background);
    delete d;
}

}  // namespace

// Copies the camera state for a caller outside. The model and composite handles are not
// duplicated, so they are borrowed and hold only as long as the doll keeps its figure. On false,
// out is untouched.
bool GmDollGetCamera(unsigned frameId, GmDollCamera* out) {
    if (!FrameIsValid(frameId) || !FrameHasClass(frameId, GmDollProc))
        return false;
    Doll* d = nullptr;
    FrameSendMessage(frameId, DOLL_MSG_STATE, 0, (uintptr_t)&d);
    if (!d)
        return false;
    for (unsigned i = 0; i < 3; ++i) {
        out->target[i] = d->target.current[i];
        out->targetGoal[i] = d->target.target[i];
    }
    out->fov = d->fov.current;
    out->fovGoal = d->fov.target;
    out->yaw = d->yaw.current;
    out->yawGoal = d->yaw.target;
    out->zoom = d->zoom.current;
    out->zoomGoal = d->zoom.target;
    out->eye[0] = d->eye.x;
    out->eye[1] = d->eye.y;
    out->eye[2] = d->eye.z;
    out->focusMode = d->focusMode;
    memcpy(out->equipItems, d->items, sizeof(d->items));
    out->hasModel = d->model != nullptr;
    out->model = d->model;
    out->composite = d->shown;
    out->drawnModels = d->render.Count();
    return true;
}

int GmDollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    Doll* d = DollGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            // Answered without a doll, as it only adds the style bit through which the frame gets
            // its custom render message.
            if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
                if (query->styles)
                    *query->styles |= DOLL_CLASS_FLAGS;
            return 0;
        case FRAME_MSG_CREATE: {
            // A frame without a param slot, or with a doll already in it, gets no new one.
            if (!hdr->param || *hdr->param)
                break;
            d = new (std::nothrow) Doll();
            if (!d)
                break;
            d->frame = hdr->frameId;
            d->styles = hdr->styles;
            *hdr->param = d;
            DollBuildLights(d);
            if (hdr->styles & DOLL_STYLE_BACKGROUND)
                DollBuildBackground(d);
            // Matches the doll's starting state, rotation on and no focus mode, until DollSetMode
            // changes it.
            FrameSetMouseFlags(hdr->frameId, DOLL_MOUSE_FLAGS_ROTATE, ~(unsigned)DOLL_MOUSE_FLAGS_ROTATE);
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_CUSTOM_RENDER);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (d) {
                DollDestroy(d);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_BUTTON_DOWN: {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            if (d && m) {
                if (m->button <= 2 && d->rotation)
                    FrameBeginMouseLook(m->button);
                // The parent is told of the button whether or not the doll may be turned.
                FrameNotify(hdr->frameId, GM_DOLL_NOTIFY_MOUSE_BUTTON, param1, hdr->msgId);
            }
            break;
        }
        case FRAME_MSG_BUTTON_UP:
            if (d)
                FrameNotify(hdr->frameId, GM_DOLL_NOTIFY_MOUSE_BUTTON, param1, hdr->msgId);
            break;
        case FRAME_MSG_MOUSE_OVER:
            FrameNotify(hdr->frameId, GM_DOLL_NOTIFY_MOUSE_OVER, param1, 0);
            break;
        case FRAME_MSG_MOUSE_DELTA: {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            if (d && m) {
                // With this modifier bit set the yaw is left alone, but vertical movement can
                // still zoom.
                if (!(m->modifiers & 0x2)) {
                    d->yaw.current -= m->x * DOLL_TURN_PER_UNIT;
                    d->yaw.target -= m->x * DOLL_TURN_PER_UNIT;
                }
                if (d->focusMode != DOLL_FOCUS_NONE)
                    DollUpdateFocus(d, true, m->y * DOLL_ZOOM_PER_UNIT);
            }
            return 1;
        }
        case FRAME_MSG_WHEEL: {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            // For the wheel the record's button field carries the signed step, hence the cast to
            // int before scaling.
            if (d && m && d->focusMode != DOLL_FOCUS_NONE)
                DollUpdateFocus(d, true, (float)(int)m->button * DOLL_ZOOM_PER_UNIT);
            return 1;
        }
        case FRAME_MSG_CUSTOM_RENDER:
            if (d) {
                const FrameCustomRenderRecord* r = reinterpret_cast<const FrameCustomRenderRecord*>(param1);
                // Without a record the doll is drawn with no time passing.
                DollRender(d, r ? r->dt : 0.0f);
            }
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* size = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (d) {
                    d->size[0] = size->clientWidth;
                    d->size[1] = size->clientHeight;
                }
            break;
        case DOLL_MSG_STATE:
            if (param2)
                *reinterpret_cast<Doll**>(param2) = d;
            return 1;
        case GM_DOLL_MSG_FREEZE:
            // Replaces the time left, it does not add to it.
            if (d && param1)
                d->freeze = *reinterpret_cast<const float*>(param1);
            return 1;
        case GM_DOLL_MSG_SET_APPEARANCE:
            if (d)
                DollSetAppearance(d, (uint32_t)param1);
            return 1;
        case GM_DOLL_MSG_SET_BACKGROUND_COLOR:
            if (d) {
                if (!(hdr->styles & DOLL_STYLE_BACKGROUND)) {
                    AssertFail("FrameTestStyles(m_frame, DOLL_STYLE_BACKGROUND)", __FILE__, __LINE__);
                    return 0;
                }
                if (const GmDollColor* c = reinterpret_cast<const GmDollColor*>(param1)) {
                    const uint8_t bytes[4] = {c->red, c->green, c->blue, c->alpha};
                    for (unsigned i = 0; i < 4; ++i) {
                        // The colour moves to the new value through the springs; with snap it is
                        // there at the next drawing.
                        d->bgSpring[i].target = bytes[i];
                        if (c->snap) {
                            d->bgSpring[i].current = bytes[i];
                            d->bgSpring[i].velocity = 0;
                        }
                    }
                }
            }
            return 1;
        case GM_DOLL_MSG_SET_PART_MASK:
            if (d && d->partMask != (uint32_t)param1) {
                d->partMask = (uint32_t)param1;
                // A window's composite is not masked part by part. The mask is stored, and
                // DollCreateOwnComposite applies it later.
                if (!d->given) {
                    DollEnsureOwn(d);
                    DollApplyPartMask(d);
                }
            }
            return 1;
        case GM_DOLL_MSG_SET_COMPOSITE:
        case GM_DOLL_MSG_SET_COMPOSITE_ALT:
            if (d) {
                // Must be set before DollSetComposite, because dressing the figure there reads it
                // to choose the height record.
                if (hdr->msgId == GM_DOLL_MSG_SET_COMPOSITE_ALT)
                    d->altSize = true;
                DollSetComposite(d, reinterpret_cast<HComposite>(param1));
            }
            return 1;
        case GM_DOLL_MSG_SET_SLOT:
            if (d)
                if (const GmDollSlot* s = reinterpret_cast<const GmDollSlot*>(param1)) {
                    if (s->slot >= DOLL_EQUIP_SLOTS) {
                        LogMsg(LOG_SEVERITY_WARNING, "GmDoll: equipment slot %u ignored", s->slot);
                        return 0;
                    }
                    DollApplySlot(d, s->slot, s->item, s->color, false);
                }
            return 1;
        case GM_DOLL_MSG_SET_MODE:
            if (d)
                DollSetMode(d, reinterpret_cast<const GmDollMode*>(param1));
            return 1;
        case GM_DOLL_MSG_SET_OPACITY:
            if (d && param1) {
                const float opacity = DollClamp01(*reinterpret_cast<const float*>(param1));
                if (d->model)
                    ModelSetOpacity(d->model, (uint8_t)floorf(opacity * 255.0f));
                d->bgOpacity = opacity;
            }
            return 1;
        case GM_DOLL_MSG_SET_EMBLEM:
        case GM_DOLL_MSG_SET_TEAM_COLOR:
            if (d) {
                if (hdr->msgId == GM_DOLL_MSG_SET_EMBLEM) {
                    const uint32_t* emblem = reinterpret_cast<const uint32_t*>(param1);
                    // A null pointer takes the emblem away, and DollEmblemRule then falls back to
                    // the team colour if there is one.
                    d->hasEmblem = emblem != nullptr;
                    if (emblem)
                        memcpy(d->emblem, emblem, sizeof(d->emblem));
                } else {
                    d->teamColour = (uint32_t)param1;
                }
                if (!d->given) {
                    DollEnsureOwn(d);
                    // Under the plain flag there is nothing to refresh; the new values show once
                    // the flag is cleared, when DollEmblemRule runs again.
                    if (d->own && !(d->flags & DOLL_FLAG_PLAIN))
                        DollEmblemRule(d);
                }
            }
            return 1;
        case GM_DOLL_MSG_SET_FLAGS:
            if (d) {
                const uint32_t old = d->flags;
                // param1 lists the bits to clear and param2 those to set, and a bit in both ends
                // up set: 0x5 with clear 0x1 and set 0x2 gives 0x6.
                d->flags = (d->flags & ~(uint32_t)param1) | (uint32_t)param2;
                // Only bits that really changed cause work. The slot is put on again with its
                // stored item, since blanking is an option of that call and the item itself is
                // kept.
                const uint32_t changed = old ^ d->flags;
                if ((changed & DOLL_FLAG_PLAIN) && d->own)
                    DollEmblemRule(d);
                if (d->shown) {
                    if (changed & DOLL_FLAG_BLANK_SLOT_4)
                        DollApplySlot(d, 4, d->items[4], d->colours[4], false);
                    if (changed & DOLL_FLAG_BLANK_SLOT_7)
                        DollApplySlot(d, 7, d->items[7], d->colours[7], false);
                    if (changed & DOLL_FLAG_BLANK_SLOT_8)
                        DollApplySlot(d, 8, d->items[8], d->colours[8], false);
                }
            }
            return 1;
        case GM_DOLL_MSG_SET_FOCUS:
            if (d) {
                if (param1 >= DOLL_FOCUS_MODES) {
                    LogMsg(LOG_SEVERITY_WARNING, "GmDoll: focus mode %u ignored", (unsigned)param1);
                    return 0;
                }
                DollSetFocus(d, (unsigned)param1, param2 != 0);
            }
            return 1;
        case GM_DOLL_MSG_SET_ITEM:
            if (d)
                if (const GmDollItem* item = reinterpret_cast<const GmDollItem*>(param1)) {
                    DollEnsureOwn(d);
                    // Goes straight to the doll's own composite, built on demand, and leaves the
                    // stored slots as they are. Nothing happens while a window's composite is
                    // shown.
                    if (d->own && item->item < DOLL_ITEM_COMPOSITE_LIMIT)
                        CompositeSetItem(d->own, item->item, item->color, item->slotFlags);
                }
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
