// Pre-game scene: the stage behind every pre-game screen, the account's
// characters standing on it in their slots, the camera that eases between
// the screens' views and follows the mouse, the scene's children and the
// relay of their notifications, the music and the scene messages of the UI
// state machine, character select and character creation.
#include "qv/ui/char/chpregame.h"
#include "qv/ui/char/uicharselector.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/param.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlfx.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdltex.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sound.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcauth.h"
#include "qv/char/chardata.h"
#include "qv/chat/ctchatlog.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/download/dnapi.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actfrlogin.h"
#include "qv/ui/char/chplaystyle.h"
#include "qv/ui/char/uicharmodelview.h"
#include "qv/ui/char/uicharselect.h"
#include "qv/ui/char/uicharsummary.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uipage.h"

namespace {

const unsigned STYLE_LOGIN = 128;
const unsigned MSG_SELECT_REFRESH = 73;
// All bits set, so it is larger than any slot index. Tests of the form "slot < Count()" reject it
// without a separate check, and several functions below rely on that.
const unsigned NONE = 0xFFFFFFFFu;
const float PI_F = 3.14159265f;
const float FOV_WIDE = 1.3089970f;
const float FOV_CLOSE = 0.87266469f;
const float PITCH_VIEW = 0.019005800f;
const float MOUSE_RATE = 0.0013962634f;
const float PITCH_MIN = -0.24504423f, PITCH_MAX = 0.94247788f;
const float ZOOM_MIN = 85, ZOOM_MAX = 250;
const float FAR_DISTANCE = 48000;
const uint32_t IDLE_SEQUENCE = 0x8985FC38;
const unsigned PARAM_FLAG_OLDFOV_ID = PARAM_FLAG_OLDFOV;
// Indexed by cameraState. Bit 1 lets the mouse change the pitch, bit 2 the yaw and bit 4 the
// distance. State 0 takes no input, state 1 turns only, and states 2 and 3 allow all three.
const unsigned CAMERA_CAPS[4] = {0, 2, 7, 7};

// A place on the stage. The model pointer holds one counted reference, or is null for an empty
// place; the name is up to 19 characters plus the terminator, and blank when the slot has none.
struct CharSlot {
    UiCharModel* model;
    wchar_t name[20];
};

// A character whose item files were not all present when its slot was filled. It refers to its
// slot by index, so it has to be removed whenever that slot is emptied. The list owns the entries,
// which come from new and go with delete.
struct DeferredLoad {
    unsigned slot;
    UiCharSummary summary;
    TLink<DeferredLoad> link;
};

// All state of the one running scene. The camera is kept as springs: setting only a target makes
// the view ease there during UpdateScene, while setting current and target together makes it jump
// and stay put.
struct CPregameScene {
    unsigned frame = 0;
    HGrLight keyLight = nullptr;
    HGrTexture postTexture = nullptr;
    HModel stage[PREGAME_STAGE_MODELS] = {};
    MathSpring pitch = {1.0f, 0, 0, 0};
    unsigned cameraState = 0;
    MathVec3 eye = {0, 0, 0}, target = {0, 0, 0};
    MathSpring2 look = {1.0f, {-50, 75}, {-50, 75}, {0, 0}};
    MathSpring distance = {1.0f, 100, 100, 0};
    MathSpring fov = {1.0f, FOV_WIDE, FOV_WIDE, 0};
    // Height of the framed model, then the two ends of its height range, as ReadBounds orders
    // them. AimCamera refreshes the values and UpdateScene compares against them to notice a
    // change of size.
    float bounds[3] = {70, 70, 70};
    MathSpring yaw = {1.0f, 0, 0, 0};
    float windClock = 0;
    // Slot that holds the model being created, NONE outside creation. It can differ from
    // createSlot, the slot the player asked for, because BeginCreation prefers an empty place.
    unsigned charCreation = NONE;
    MathVec3 stagePoint = {0, 0, 0};
    MathVec3 stageFacing = {0, 0, 0};
    unsigned selected = NONE;
    // Keeps the selection while Show hides character select, so that it can be put back when the
    // page returns.
    unsigned savedSelection = NONE;
    TArray<CharSlot> slots{5};
    unsigned createSlot = NONE;
    TList<DeferredLoad> deferred{offsetof(DeferredLoad, link)};
    HGrLight zoneLights[2] = {};
    HGrLightZone zone = nullptr;
    // Scratch list shared by UpdateScene, DrawScene and the appearance message. Each user empties
    // it when done, since the calls that fill it append.
    TArray<HGrModel> renderList{64};
    TArray<HGrModel> postList{64};
};

// The one scene, or null. The frame procedure and the public getters below reach their state
// through it, so a second scene cannot exist beside the first.
CPregameScene* s_scene = nullptr;

// Packs an opaque colour with alpha in the top byte: Rgb(0x46, 0x49, 0x50) gives 0xFF464950.
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

bool OldFov() {
    return ParamGetFlag(PARAM_FLAG_OLDFOV_ID) != 0;
}

// A child can still be found while it is being destroyed, so its id alone does not prove that the
// page is up.
bool ChildLive(unsigned frame, unsigned child) {
    unsigned id = FrameGetChild(frame, child);
    return id && !FrameIsDestroying(id);
}

// The order of the tests matters. Character select stays alive, hidden, beneath the play-style
// page, and the login page can still be fading when character select is already there; the page
// that came later is tested first.
unsigned GetUiState(unsigned frame) {
    if (ChildLive(frame, PREGAME_CHILD_PLAYSTYLE))
        return UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
    if (ChildLive(frame, PREGAME_CHILD_SELECT))
        return UI_STATE_PREGAME_CHAR_SELECT;
    if (ChildLive(frame, PREGAME_CHILD_LOGIN))
        return UI_STATE_PREGAME_LOGIN;
    return UI_STATE_PREGAME;
}

void CreateLogin(unsigned frame, const wchar_t* accountText, unsigned extraStyle) {
    ActFrLoginParam param = {accountText};
    FrameCreate(frame, STYLE_LOGIN | extraStyle, PREGAME_CHILD_LOGIN, ActFrLoginProc, &param, L"ActFrLogin");
}

// ---- camera ----

void ScenePose(const CPregameScene* s, bool useTargets, MathVec3* eye, MathVec3* target) {
    // The camera looks at a point above the stage point and orbits it. World z grows downward, so
    // subtracting raises. With the stage point at the origin, yaw and pitch 0, distance 100 and
    // look {0, 35}, the target is (0, 0, -35) and the eye (0, 100, -35). A positive pitch lifts
    // the eye.
    const float p = useTargets ? s->pitch.target : s->pitch.current;
    const float d = useTargets ? s->distance.target : s->distance.current;
    const float y = useTargets ? s->yaw.target : s->yaw.current;
    const float ox = useTargets ? s->look.target[0] : s->look.current[0];
    const float oy = useTargets ? s->look.target[1] : s->look.current[1];
    const MathVec3& S = s->stagePoint;
    *target = {S.x + ox * sinf(y), S.y + ox * cosf(y), S.z - oy};
    *eye = {target->x + d * sinf(y) * cosf(p), target->y + d * cosf(y) * cosf(p), target->z - d * sinf(p)};
}

// Drawing and measuring both set their projection here, so that sizes worked out by AimCamera and
// CreationExtent match what DrawScene shows.
void SetFrameCamera(const CPregameScene* s, float fov) {
    FrameSetCamera(s->frame, fov, FAR_DISTANCE, OldFov() ? 0 : 2);
}

// Up is negative z. The view transform is reset first, so nothing left from an earlier view is
// combined with the new one.
void LookAt(const MathVec3* eye, const MathVec3* target) {
    const MathVec3 up = {0, 0, -1};
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, &up);
}

// The selected character goes before the one being created. An empty slot or NONE gives null, and
// callers then leave the framing as it is.
UiCharModel* FramedModel(const CPregameScene* s) {
    unsigned slot = s->selected != NONE ? s->selected : s->charCreation;
    return slot < s->slots.Count() ? s->slots[slot].model : nullptr;
}

// The order of out is height, then the two range values. Callers take both range values being zero
// to mean that the model has no measurable size yet.
void ReadBounds(UiCharModel* model, float out[3]) {
    float range[2] = {0, 0}, height = 0;
    UiCharModelGetHeightRange(model, range, &height);
    out[0] = height;
    out[1] = range[0];
    out[2] = range[1];
}

// Chooses the height the camera looks at, so that the framed model fits the view. It measures how
// much height is visible at the stage point under the target camera, then compares that with the
// model. It changes the look target only, and the spring does the moving. Pass poll to have
// pending composite work advanced before the model is measured.
void AimCamera(CPregameScene* s, bool poll) {
    // The wide view of state 0 has a fixed offset and ignores the models.
    if (s->cameraState == 0) {
        s->look.target[0] = -50;
        s->look.target[1] = 75;
        return;
    }
    // ScenePose reads the look target, so it gets a fixed value before measuring. Otherwise each
    // aim would start from the result of the last one and repeated calls could drift.
    s->look.target[0] = 0;
    s->look.target[1] = 35;
    MathVec3 E, T;
    ScenePose(s, true, &E, &T);
    // The measuring below replaces both transforms. Saving them first and popping them afterwards
    // leaves whatever view the caller had in force.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetFrameCamera(s, s->fov.target);
    const MathVec3 toward = {s->stagePoint.x, s->stagePoint.y, T.z};
    LookAt(&E, &toward);
    MathVec3 A, B;
    // These are the points on the near plane at the middle of the bottom and top edges of the
    // view. The directions from the eye through them bound what can be seen vertically.
    GrTransformUnprojectPoint(&A, 0, -1, 0);
    GrTransformUnprojectPoint(&B, 0, 1, 0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    MathVec3 da = {A.x - E.x, A.y - E.y, A.z - E.z}, db = {B.x - E.x, B.y - E.y, B.z - E.z}, a, b;
    MathVec3Normalize(&a, &da);
    MathVec3Normalize(&b, &db);
    // h is the level distance from the near plane to the stage point. Following both edge
    // directions over that distance and subtracting the z values estimates H, the height visible
    // there.
    const float h = hypotf(A.x - s->stagePoint.x, A.y - s->stagePoint.y);
    const float H = (a.z * h + A.z) - (b.z * h + B.z);
    if (UiCharModel* model = FramedModel(s)) {
        if (poll)
            CompositeUpdate();
        ReadBounds(model, s->bounds);
        // A model without a measurable size is framed as if it were 70 high, which keeps the view
        // sensible until its parts arrive and UpdateScene aims again.
        if (s->bounds[1] == 0 && s->bounds[2] == 0)
            s->bounds[0] = s->bounds[1] = s->bounds[2] = 70;
    }
    // State 1 frames by the far end of the height range and counts just 80 percent of the view,
    // while the other states use the full height and the full view.
    const float R = s->cameraState == 1 ? s->bounds[2] : s->bounds[0];
    const float V = s->cameraState == 1 ? 0.8f * H : H;
    // A model that fits is centred; a taller one has its top lined up with the top of the view.
    // With R 70 and V 100 the camera looks at 35. With R 100 and V 80 it looks at 60, so the view
    // spans 20 to 100 and the lower part is cut off.
    s->look.target[1] = V < R ? R - V / 2 : R / 2;
}

// Changes targets, not current values, so the camera glides into the new view. Values above 3 are
// refused with a warning, which also keeps cameraState within CAMERA_CAPS.
void SetCameraState(CPregameScene* s, unsigned state) {
    if (state > 3) {
        LogMsg(LOG_SEVERITY_WARNING, "UiPregame: camera state %u ignored", state);
        return;
    }
    switch (state) {
        case 0:
            s->pitch.target = 0, s->distance.target = 100, s->fov.target = FOV_WIDE;
            break;
        case 1:
            s->pitch.target = PITCH_VIEW, s->distance.target = 120.00001f, s->fov.target = FOV_WIDE;
            break;
        case 2:
            s->pitch.target = PITCH_VIEW, s->distance.target = 85, s->fov.target = FOV_CLOSE, s->yaw.target = 0;
            break;
        default:
            s->fov.target = FOV_WIDE;
            // Coming from state 0 the view is set up afresh. Coming from states 1 to 3 the pitch,
            // distance and yaw the player already has are kept.
            if (s->cameraState == 0)
                s->pitch.target = PITCH_VIEW, s->distance.target = 100, s->yaw.target = 0;
            break;
    }
    // Stored after the switch, because the last case asks which state is being left, and before
    // AimCamera, which frames for the new one.
    s->cameraState = state;
    AimCamera(s, true);
}

// Works from the current distance and writes both spring values, so a glide still under way ends
// here. From 100, an amount of -13.75 gives 86.25; a second one would give 72.5 and is held at 85.
void Zoom(CPregameScene* s, float amount) {
    if (!(CAMERA_CAPS[s->cameraState] & 4))
        return;
    float d = s->distance.current + amount;
    d = d < ZOOM_MIN ? ZOOM_MIN : d > ZOOM_MAX ? ZOOM_MAX : d;
    s->distance.current = s->distance.target = d;
}

bool StoreShown() {
    return UiGetState() == UI_STATE_STORE;
}

// Mouse look begins for either button only while the state bit tested beside it is clear. The same
// two bits later decide in OnMouseMove whether movement turns or zooms. Nothing starts while the
// store is shown.
void OnMouseButton(const FrameMouseRecord* rec) {
    if (!rec || StoreShown())
        return;
    if (rec->button == 1 && !(rec->buttonState & 0x4))
        FrameBeginMouseLook(1);
    else if (rec->button == 2 && !(rec->buttonState & 0x2))
        FrameBeginMouseLook(2);
}

// Turning goes before zooming when both state bits are set. CAMERA_CAPS decides for each axis
// whether the present view lets the mouse change it.
void OnMouseMove(CPregameScene* s, const FrameMouseRecord* rec) {
    if (!rec)
        return;
    const unsigned caps = CAMERA_CAPS[s->cameraState];
    if (rec->buttonState & 0x4) {
        if (rec->x != 0 && (caps & 2)) {
            float y = s->yaw.current + rec->x * MOUSE_RATE;
            // The yaw is kept between -pi and pi; one correction is enough while a single move is
            // less than a full turn. A yaw of 3.14 plus 0.01 becomes about -3.133.
            if (y > PI_F)
                y -= 2 * PI_F;
            else if (y < -PI_F)
                y += 2 * PI_F;
            // Both values are written. If only current were wrapped, the spring would swing the
            // camera almost a full circle back to the old target.
            s->yaw.current = s->yaw.target = y;
        }
        if (rec->y != 0 && (caps & 1)) {
            float p = s->pitch.current - rec->y * MOUSE_RATE;
            p = p < PITCH_MIN ? PITCH_MIN : p > PITCH_MAX ? PITCH_MAX : p;
            s->pitch.current = s->pitch.target = p;
        }
    } else if ((rec->buttonState & 0x2) && rec->y != 0) {
        Zoom(s, -rec->y * 750);
    }
}

// For this message the button field carries the signed wheel travel, 120 for a notch. One notch
// forward moves the camera 13.75 closer, and -240 moves it 27.5 away. State 1 passes the test here
// but is stopped by the capability check in Zoom.
void OnWheel(CPregameScene* s, const FrameMouseRecord* rec) {
    const int steps = rec ? (int)rec->button : 0;
    if (!steps || s->cameraState == 0 || StoreShown())
        return;
    Zoom(s, -(float)steps / 120.0f * 13.75f);
}

// ---- stage ----

void PlaceSelectionModel(CPregameScene* s, UiCharModel* model) {
    if (!model) {
        AssertFail("model", __FILE__, __LINE__);
        return;
    }
    // Stands stage model 1 at the character's own attach point. The directions are flattened to
    // the ground plane so that the stage model stays upright however the point is tilted.
    TArray<MathVec3> points(4), directions(4);
    UiCharModelGetAttachPoints(model, PREGAME_CHAR_POINT_KEY, &points, &directions);
    for (MathVec3& d : directions) {
        d.z = 0;
        MathNormalize3InPlace(&d);
    }
    // A character without the point gets a fixed position and facing, so the stage model still has
    // a defined place.
    const MathVec3 at = points.Count() ? points[0] : MathVec3{0, 0, -60};
    const MathVec3 facing = directions.Count() ? directions[0] : MathVec3{0, 1, 0};
    if (s->stage[1])
        ModelSetPosition(s->stage[1], &at, &facing);
}

// The two angles give a unit vector: about 16 degrees of elevation at an azimuth of one radian.
// UpdateScene applies the settings again on each update, and the light must exist before the first
// call.
void KeyLight(CPregameScene* s) {
    const float a = 0.2783089876174927f;
    const MathVec3 dir = {cosf(a) * cosf(1.0f), cosf(a) * sinf(1.0f), sinf(a)};
    const uint32_t diffuse = Rgb(0x63, 0x4D, 0x34), ambient = Rgb(0x46, 0x49, 0x50);
    GrLightSetDirection(s->keyLight, &dir, 0);
    GrLightSetColor(s->keyLight, &diffuse, 0.35f);
    GrLightSetAmbient(s->keyLight, &ambient, 0.8f);
}

void CreateStage(CPregameScene* s) {
    // The position in this table is what the rest of the file goes by. Entry 0 supplies the stage
    // point, 1 follows the selected character, 2 and 3 are alternatives, 4 shows the
    // post-processing texture, 5 stands on the stage point and takes the created character's
    // scale, and 6 is drawn with the sky camera. Reordering entries means changing those uses too.
    static const struct {
        unsigned file, flags;
    } s_stage[PREGAME_STAGE_MODELS] = {{301007, 0x22}, {301072, 0x22}, {300852, 0x22}, {300851, 0x22}, {229360, 0x22},
                                       {164377, 0x22}, {301069, 0xA2}, {301016, 0x22}, {301026, 0x22}};
    const MathVec3 zero = {0, 0, 0};
    for (unsigned i = 0; i < PREGAME_STAGE_MODELS; ++i) {
        wchar_t path[4];
        ArchiveFileIdToPath(s_stage[i].file, path);
        s->stage[i] = ModelCreate(path, &zero, s_stage[i].flags, nullptr);
    }
    const uint32_t keyColour = Rgb(0x46, 0x49, 0x50);
    s->keyLight = GrLightCreate(0, &keyColour, 0.8f);
    KeyLight(s);
    // Lights in this zone are meant for the characters: UpdateScene binds the slot models to it.
    // Two lights belong to it, beside the scene's key light.
    s->zone = GrLightZoneCreate(1);
    const uint32_t aColour = Rgb(0x57, 0x92, 0xB7), aDiffuse = Rgb(0x8B, 0x55, 0x2B);
    s->zoneLights[0] = GrLightCreateInZone(s->zone, 0, &aColour, 0.553554f);
    GrLightSetColor(s->zoneLights[0], &aDiffuse, 0.503504f);
    const MathVec3 aDir = {-0.263263f, -0.801802f, -0.177177f};
    GrLightSetDirection(s->zoneLights[0], &aDir, 0);
    s->zoneLights[1] = GrLightCreateInZone(s->zone, 0, &keyColour, 0.6182184f);
    const float a = 0.2783089876174927f;
    // Same angles as in KeyLight, so the zone's second light comes from the direction of the key
    // light. Change both together.
    const MathVec3 keyDir = {cosf(a) * cosf(1.0f), cosf(a) * sinf(1.0f), sinf(a)};
    GrLightSetDirection(s->zoneLights[1], &keyDir, 0);
    PostProcResetEffects();
    PostProcSetScalarNow(0.5f, true);
}

void SetFog() {
    const unsigned fog = PREGAME_BACKGROUND;
    GrDeviceSetFog(nullptr, &fog, 1190, 13503);
    GrDeviceSetHaze(nullptr, 4999, 5000);
}

// Needs stage model 0, so it runs after CreateStage. It has to run before characters are added,
// since StandModel and the camera take their place from the stage point. Without the action point
// both position and facing are zero.
void ReadStagePoint(CPregameScene* s) {
    TArray<MathVec3> points(4), directions(4);
    if (s->stage[0])
        ModelGetActionPoints(s->stage[0], PREGAME_STAGE_POINT_KEY, &points, &directions);
    for (MathVec3& d : directions) {
        d.z = 0;
        MathNormalize3InPlace(&d);
    }
    s->stagePoint = points.Count() ? points[0] : MathVec3{0, 0, 0};
    s->stageFacing = directions.Count() ? directions[0] : MathVec3{0, 0, 0};
    if (s->stage[5])
        ModelSetPosition(s->stage[5], &s->stagePoint, &s->stageFacing);
}

// Gives back what the scene holds: one reference for each slot model, the deferred entries, the
// stage models, the duplicated texture, and the lights ahead of their zone. The caller clears
// s_scene first, so no getter can reach the scene while it goes away.
void DestroyScene(CPregameScene* s) {
    for (CharSlot& slot : s->slots)
        if (slot.model)
            slot.model->Release();
    s->slots.Clear();
    while (DeferredLoad* d = s->deferred.Head()) {
        s->deferred.Unlink(d);
        delete d;
    }
    for (HModel& m : s->stage)
        if (m)
            HandleClose(m), m = nullptr;
    if (s->postTexture)
        HandleClose(s->postTexture);
    for (HGrLight l : s->zoneLights)
        if (l)
            HandleClose(l);
    if (s->keyLight)
        HandleClose(s->keyLight);
    if (s->zone)
        HandleClose(s->zone);
    delete s;
}

// ---- slots ----

void SlotSetName(CharSlot* slot, const wchar_t* name) {
    // The whole buffer is cleared first because wcsncpy writes no terminator when the source fills
    // the count. Copying at most 19 characters leaves the last place zero, so a longer name is cut
    // there.
    memset(slot->name, 0, sizeof(slot->name));
    if (name)
        wcsncpy(slot->name, name, 19);
}

// The comparison is exact, including case, and the first match wins. A null name or an unknown one
// gives NONE.
unsigned FindSlot(const CPregameScene* s, const wchar_t* name) {
    if (!name)
        return NONE;
    for (unsigned i = 0; i < s->slots.Count(); ++i)
        if (!wcscmp(s->slots[i].name, name))
            return i;
    return NONE;
}

// Removes at most one entry, the first for this slot, and stops at once because the loop could not
// step on from a deleted entry. The timer is stopped when nothing is left to wait for.
void RemoveDeferred(CPregameScene* s, unsigned slot) {
    for (DeferredLoad* d = s->deferred.Head(); d; d = s->deferred.Next(d))
        if (d->slot == slot) {
            s->deferred.Unlink(d);
            delete d;
            break;
        }
    if (!s->deferred.Head())
        FrameKillTimer(s->frame, PREGAME_TIMER_DEFERRED);
}

// Arms one wait. OnDeferredTimer arms the next for as long as entries remain.
void StartDeferredTimer(CPregameScene* s) {
    FrameSetTimer(s->frame, PREGAME_TIMER_DEFERRED, 1.0f);
}

// Tells whether each file behind the composite items is in the archive; with none needed the
// answer is yes. With request set, downloads are asked for first. The deferred timer passes false,
// so its repeated checks do not ask again.
bool CompositeFilesReady(const UiCharSummary* summary, bool request) {
    uint32_t ids[UI_CHAR_SUMMARY_ITEMS_MAX];
    unsigned count = 0;
    for (const UiCharSummaryItem& item : summary->items)
        if (count < UI_CHAR_SUMMARY_ITEMS_MAX && CompositeIsItemComposite(item.compositeId))
            ids[count++] = item.compositeId;
    uint32_t files[64];
    unsigned fileCount = 0;
    CompositeCollectItemFiles(count, ids, files, 64, &fileCount);
    if (!fileCount)
        return true;
    if (request)
        DownloadRequestFiles(fileCount, files, 16);
    for (unsigned i = 0; i < fileCount; ++i)
        if (!ArchiveFileExists(nullptr, files[i], 0))
            return false;
    return true;
}

void PutItems(UiCharModel* model, const UiCharSummary* summary) {
    for (const UiCharSummaryItem& item : summary->items)
        if (CompositeIsItemComposite(item.compositeId))
            UiCharModelSetItem(model, item.compositeId, item.color, item.flags);
}

// Dresses the slot's model from its summary. When the files are there this happens at once.
// Otherwise the summary is queued, the model wears a starter outfit meanwhile, and OnDeferredTimer
// puts on the real items once their files have arrived. The slot must already hold a model.
void LoadSlotCharacter(CPregameScene* s, unsigned slot, const UiCharSummary* summary) {
    UiCharModel* model = s->slots[slot].model;
    if (!model) {
        AssertFail("charModel", __FILE__, __LINE__);
        return;
    }
    if (CompositeFilesReady(summary, true)) {
        const unsigned profession = CharDataGetSlotValue(CHAR_SLOT_PROFESSION, summary->appearance);
        for (const UiCharSummaryItem& item : summary->items) {
            const unsigned kind = CompositeDataGetType(item.compositeId);
            // Items of these two types are left off unless the summary says they are to be shown.
            if ((kind == 17 || kind == 19) && !summary->statVisibility3)
                continue;
            if (CompositeIsItemComposite(item.compositeId))
                UiCharModelSetItem(model, item.compositeId, item.color, item.flags);
            else if (CompositeTestDataEntry(item.compositeId, profession, 17))
                UiCharModelLinkFile(model, CompositeDataGetEntry(item.compositeId)->file[0]);
        }
        return;
    }
    // The caller's summary is a local variable that is gone before the timer fires, so the entry
    // keeps its own.
    DeferredLoad* d = new DeferredLoad;
    d->slot = slot;
    UiCharSummaryInit(&d->summary);
    d->summary.appearance = summary->appearance;
    d->summary.chapter = summary->chapter;
    d->summary.items.Set(summary->items.Ptr(), summary->items.Count());
    d->summary.statVisibility3 = summary->statVisibility3;
    // Checked before linking: an empty list means that no wait is running. With entries already
    // queued the timer is armed, and arming it again would push the next check back.
    if (!s->deferred.Head())
        StartDeferredTimer(s);
    s->deferred.LinkTail(d);
    unsigned chapter = summary->chapter;
    if (!chapter) {
        // The summary is the login server's: a profession past the table
        // has no chapter of its own, and the figure wears the first's.
        const unsigned profession = CharDataGetSlotValue(CHAR_SLOT_PROFESSION, summary->appearance);
        if (profession < CHAR_PROFESSIONS)
            chapter = ConstCharGetProfessionChapter(profession);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Pregame: slot %u's summary names profession %u, past the table", slot,
                   profession);
    }
    // Covers a profession past the table as well as one whose lookup gives zero, so the starter
    // outfit is chosen from chapter 1 at the lowest.
    if (!chapter)
        chapter = 1;
    UiCharModelDressStarter(model, chapter, 14);
}

// All characters stand on the same stage point, which works because DrawScene shows just the
// selected one.
void StandModel(const CPregameScene* s, UiCharModel* model) {
    UiCharModelSetPlacement(model, &s->stagePoint, &s->stageFacing);
    UiCharModelSetSequenceList(model, 1, 1, &IDLE_SEQUENCE);
    UiCharModelRandomizeStart(model);
}

// Appends a slot and, when a model comes with it, names, poses and dresses the character. A record
// without info or model still adds an empty slot, so later indexes keep following the order in
// which slots were announced.
void AddSlot(CPregameScene* s, const UiCharSelectorSlot* add) {
    CharSlot* slot = s->slots.Grow(1);
    slot->model = nullptr;
    SlotSetName(slot, nullptr);
    if (!add || !add->info || !add->model)
        return;
    // The slot takes a reference of its own, which is released wherever slots are emptied.
    add->model->AddRef();
    slot->model = add->model;
    wchar_t name[20];
    // The name is copied at its full fixed size and then terminated, so a source that fills all 20
    // places is still a proper string afterwards.
    memcpy(name, add->info->name, sizeof(name));
    name[19] = 0;
    SlotSetName(slot, name);
    StandModel(s, add->model);
    UiCharSummary summary;
    UiCharSummaryInit(&summary);
    // The stated size is capped at the size of the summary buffer, so a larger count cannot make
    // the decoder read past it. A summary that fails to decode is logged and the slot is kept.
    const unsigned bytes = add->info->summaryBytes < GC_CHAR_SUMMARY_BYTES ? add->info->summaryBytes : GC_CHAR_SUMMARY_BYTES;
    if (!UiCharSummaryDecode(&summary, bytes, add->info->summary, nullptr))
        LogMsg(LOG_SEVERITY_WARNING,
               "Character summary invalid for '%S'.  Please log in with this character to correct the problem.",
               name);
    // Race values 0 to 2 are accepted. With any other value the model gets appearance word 0
    // instead.
    const uint32_t word = CharDataGetSlotValue(CHAR_SLOT_RACE, summary.appearance) < 3 ? summary.appearance : 0;
    UiCharModelSetAppearance(add->model, word);
    LoadSlotCharacter(s, s->slots.Count() - 1, &summary);
}

// Empties the slot but leaves it in the array, so the indexes of the others do not shift. A
// waiting entry goes with it, because the deferred timer expects a model in the slot it names.
void ClearSlot(CPregameScene* s, unsigned index) {
    CharSlot& slot = s->slots[index];
    if (slot.model)
        slot.model->Release();
    slot.model = nullptr;
    SlotSetName(&slot, nullptr);
    RemoveDeferred(s, index);
}

// NONE is a valid index and clears the selection. Choosing the slot already selected does nothing
// at all, neither aiming nor telling. Pass tell as false when the change came from character
// select itself, so that it is not sent its own choice back.
void SelectSlot(CPregameScene* s, unsigned index, bool tell) {
    if (index != NONE && index >= s->slots.Count()) {
        AssertFail("index == (unsigned)-1 || index < m_charSlots.Count()", __FILE__, __LINE__);
        return;
    }
    if (index == s->selected)
        return;
    s->selected = index;
    if (index != NONE && s->slots[index].model)
        PlaceSelectionModel(s, s->slots[index].model);
    AimCamera(s, false);
    if (tell)
        if (unsigned select = FrameGetChild(s->frame, PREGAME_CHILD_SELECT))
            FrameSendMessage(select, UI_CHAR_SELECT_MSG_SELECT_NAME,
                             index != NONE ? (uintptr_t)s->slots[index].name : 0, 0);
}

// EnterLogin clears the frame's key registrations, so each way back to character select has to
// register them again.
void RegisterKeys(unsigned frame) {
    for (unsigned key = 28; key <= 31; ++key)
        FrameRegisterKey(frame, key, 4);
}

// Does the same as SetCameraState with state 3: the view is set up afresh when coming from state 0
// and otherwise left where the player turned it.
void SelectCamera(CPregameScene* s) {
    s->fov.target = FOV_WIDE;
    if (s->cameraState == 0)
        s->pitch.target = PITCH_VIEW, s->distance.target = 100, s->yaw.target = 0;
    s->cameraState = 3;
    AimCamera(s, true);
}

void EnterSelect(CPregameScene* s) {
    FrameBroadcastMessage(0x10000142, 0, 0);
    RegisterKeys(s->frame);
    FrameCreate(s->frame, 0x80, PREGAME_CHILD_SELECT, UiCharSelectProc, nullptr, nullptr);
    SelectCamera(s);
}

// Returns from the play-style page to the character select that CreateInSlot hid. It also serves
// CreationEnded when no such page is there. Without a character select just the page is closed and
// the keys are registered.
void LeavePlaystyle(CPregameScene* s) {
    if (unsigned page = FrameGetChild(s->frame, PREGAME_CHILD_PLAYSTYLE))
        FrameDestroy(page);
    RegisterKeys(s->frame);
    unsigned select = FrameGetChild(s->frame, PREGAME_CHILD_SELECT);
    if (!select)
        return;
    // The card selected before Create stands again, its name back in
    // character select (Create cleared it there).
    uint32_t slot = NONE;
    // The slot starts as NONE, so a message that writes no answer means no selection, and an index
    // past the slots is treated the same way.
    FrameSendMessage(select, UI_CHAR_SELECT_MSG_GET_INDEX, (uintptr_t)&slot, 0);
    if (slot >= s->slots.Count())
        slot = NONE;
    if (slot != NONE && s->slots[slot].model)
        UiCharModelSetPreview(s->slots[slot].model);
    FrameShow(select, 1);
    FrameEnable(select, 1);
    // CreateInSlot set the selection to NONE, so a real slot differs from it here and SelectSlot
    // does its full work, including sending the name.
    SelectSlot(s, slot, true);
    SelectCamera(s);
}

// Takes the scene back to a fresh login page. Waiting loads go first because they refer to slots
// by index, then character select, the selection, the creation state and the slot models. The chat
// log and the server connection are closed before the new login page is made.
void EnterLogin(CPregameScene* s, bool flag) {
    FrameKillTimer(s->frame, PREGAME_TIMER_DEFERRED);
    while (DeferredLoad* d = s->deferred.Head()) {
        s->deferred.Unlink(d);
        delete d;
    }
    FrameClearKeyRegistrations(s->frame);
    if (unsigned select = FrameGetChild(s->frame, PREGAME_CHILD_SELECT))
        FrameDestroy(select);
    if (s->selected != NONE) {
        // The selection is dropped while the slots still exist, and AimCamera then frames without
        // the character that is about to be released.
        s->selected = NONE;
        AimCamera(s, false);
    }
    s->charCreation = NONE;
    s->createSlot = NONE;
    for (CharSlot& slot : s->slots)
        if (slot.model)
            slot.model->Release();
    s->slots.Clear();
    ChatLogShutdown();
    GcDisconnect();
    if (unsigned login = FrameGetChild(s->frame, PREGAME_CHILD_LOGIN))
        FrameDestroy(login);
    CreateLogin(s->frame, nullptr, flag ? 1 : 0);
    // The same targets as state 0 in SetCameraState, so the camera glides back to the wide view.
    s->pitch.target = 0, s->distance.target = 100, s->fov.target = FOV_WIDE;
    s->cameraState = 0;
    AimCamera(s, true);
    FrameBroadcastMessage(UI_MSG_PREGAME_SHOWN, 0, 0);
}

// Opens the play-style page for a new character. Character select is disabled and hidden, not
// destroyed, because LeavePlaystyle shows it again and asks it which card was chosen.
void CreateInSlot(CPregameScene* s, unsigned slot) {
    unsigned select = FrameGetChild(s->frame, PREGAME_CHILD_SELECT);
    if (select)
        FrameEnable(select, 0);
    if (slot >= s->slots.Count()) {
        AssertFail("m_createSlot < m_charSlots.Count()", __FILE__, __LINE__);
        return;
    }
    s->createSlot = slot;
    if (select)
        FrameShow(select, 0);
    FrameCreate(s->frame, 0x80, PREGAME_CHILD_PLAYSTYLE, ChPlayStyleProc, nullptr, nullptr);
    s->pitch.target = 0, s->distance.target = 100, s->fov.target = FOV_WIDE;
    s->cameraState = 0;
    AimCamera(s, true);
    // Set directly and not through SelectSlot, so character select gets no message about it.
    s->selected = NONE;
}

// Puts a bare model on the stage for the creation screens. It needs the slot that CreateInSlot
// noted. A repeated message hides the pages again but does not make a second model.
void BeginCreation(CPregameScene* s) {
    if (s->createSlot == NONE)
        return;
    for (unsigned child : {PREGAME_CHILD_PLAYSTYLE, PREGAME_CHILD_SELECT})
        if (unsigned id = FrameGetChild(s->frame, child)) {
            FrameEnable(id, 0);
            FrameShow(id, 0);
        }
    if (s->charCreation != NONE)
        return;
    s->charCreation = s->createSlot;
    // The requested slot is used when it is empty. If it is taken, the first empty one serves:
    // with slots A, empty, B and a request for 2, creation happens in 1. With no empty slot the
    // requested one is used and its old model is released below.
    if (s->slots[s->createSlot].model)
        for (unsigned i = 0; i < s->slots.Count(); ++i)
            if (!s->slots[i].model) {
                s->charCreation = i;
                break;
            }
    UiCharModel* model = UiCharModelCreate();
    // This reference belongs to the slot, like the one AddSlot takes for a model handed to it.
    model->AddRef();
    UiCharModelSetPreview(model);
    StandModel(s, model);
    CharSlot& slot = s->slots[s->charCreation];
    if (slot.model)
        slot.model->Release();
    slot.model = model;
    SlotSetName(&slot, nullptr);
    s->selected = NONE;
}

// With the play-style page still there, the player returns to it and the creation slot is emptied.
// Without it the scene goes back to character select. The requested slot stays noted, so creation
// can begin again from the page.
void CreationEnded(CPregameScene* s) {
    if (unsigned page = FrameGetChild(s->frame, PREGAME_CHILD_PLAYSTYLE)) {
        FrameShow(page, 1);
        FrameEnable(page, 1);
        if (s->charCreation != NONE) {
            if (s->charCreation >= s->slots.Count() || !s->slots[s->charCreation].model) {
                AssertFail("m_charSlots[m_charCreation].model", __FILE__, __LINE__);
            } else {
                // A load still waiting for this index would otherwise find the slot without a
                // model when its files arrive.
                RemoveDeferred(s, s->charCreation);
                s->slots[s->charCreation].model->Release();
                s->slots[s->charCreation].model = nullptr;
            }
            s->charCreation = NONE;
        }
    } else {
        LeavePlaystyle(s);
    }
    s->selected = NONE;
}

// Outside creation the index is NONE, which fails the range test and gives null.
UiCharModel* CreationModel(const CPregameScene* s) {
    return s->charCreation < s->slots.Count() ? s->slots[s->charCreation].model : nullptr;
}

// Gives the vertical screen range the created character covers, smaller value first. It uses the
// camera's targets, so the answer holds for the view once it has settled and not for a moment in
// the glide. Without a model or a measurable size both values are 0.
void CreationExtent(CPregameScene* s, float out[2]) {
    out[0] = out[1] = 0;
    UiCharModel* model = CreationModel(s);
    if (!model)
        return;
    float bounds[3];
    ReadBounds(model, bounds);
    if (bounds[1] == 0 && bounds[2] == 0)
        return;
    float points[2][4] = {{s->stagePoint.x, s->stagePoint.y, s->stagePoint.z - bounds[1], 1},
                          {s->stagePoint.x, s->stagePoint.y, s->stagePoint.z - bounds[2], 1}};
    MathVec3 E, T;
    ScenePose(s, true, &E, &T);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    SetFrameCamera(s, s->fov.target);
    LookAt(&E, &T);
    // The points go through the view transform here; the projection call that follows takes them
    // on with their fourth component.
    for (auto& p : points) {
        MathVec3 v = {p[0], p[1], p[2]};
        GrTransformPoints(GR_TRANSFORM_VIEW, 0, 1, &v);
        p[0] = v.x, p[1] = v.y, p[2] = v.z, p[3] = 1;
    }
    GrTransformProjectPoints(2, points);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    // Dividing by the fourth component gives the screen position, and a zero divisor gives 0.
    // Points ending as y 30 over 100 and y -45 over 90 become 0.3 and -0.5, so out is {-0.5, 0.3}.
    const float a = points[0][3] ? points[0][1] / points[0][3] : 0;
    const float b = points[1][3] ? points[1][1] / points[1][3] : 0;
    out[0] = a < b ? a : b;
    out[1] = a < b ? b : a;
}

// ---- timers ----

void OnDeferredTimer(CPregameScene* s) {
    if (!s->deferred.Head())
        return;
    for (DeferredLoad* d = s->deferred.Head(); d;) {
        // Read ahead, since the entry may be unlinked and deleted in this pass.
        DeferredLoad* next = s->deferred.Next(d);
        if (CompositeFilesReady(&d->summary, false)) {
            UiCharModel* model = d->slot < s->slots.Count() ? s->slots[d->slot].model : nullptr;
            if (!model) {
                AssertFail("charModel", __FILE__, __LINE__);
            } else {
                // The starter outfit comes off first, so that it does not stay on beneath the real
                // items.
                UiCharModelClearItems(model);
                PutItems(model, &d->summary);
            }
            s->deferred.Unlink(d);
            delete d;
        }
        d = next;
    }
    // The next check is armed just while something is still waiting, so the timer falls silent
    // once all characters are dressed.
    if (s->deferred.Head())
        StartDeferredTimer(s);
}

void OnMusicTimer(CPregameScene* s) {
    // CreateScene asks for the download of the music. This looks for the file again and again
    // until it is there, then plays it and arms no further timer.
    if (ArchiveFileExists(nullptr, PREGAME_MUSIC_FILE, 0)) {
        wchar_t path[4];
        ArchiveFileIdToPath(PREGAME_MUSIC_FILE, path);
        SoundPlay(path, 0x43);
    } else {
        FrameSetTimer(s->frame, PREGAME_TIMER_MUSIC, 1.0f);
    }
}

// ---- frame update and draw ----

void UpdateScene(CPregameScene* s, float dt) {
    if (UiCharModel* model = FramedModel(s)) {
        float bounds[3];
        ReadBounds(model, bounds);
        // Notices when a model changes size, for instance as parts are put on. With a stored
        // height of 70, 70.6 is let pass and 72.5 moves the selection model and aims again.
        if (fabsf(bounds[0] - s->bounds[0]) > 1.0f) {
            PlaceSelectionModel(s, model);
            AimCamera(s, true);
        }
    }
    KeyLight(s);
    // In the wide view the camera drifts round by 0.01 radian for each unit of time, about 628
    // units for a full turn. Both yaw values are written so that the spring does not pull against
    // the drift.
    if (s->cameraState == 0) {
        float y = s->yaw.current + 0.01f * dt;
        if (y > PI_F)
            y -= 2 * PI_F;
        s->yaw.current = s->yaw.target = y;
    }
    // The springs step after the targets have been settled above, so a new aim takes effect in the
    // same update.
    MathSpringDamp1(&s->pitch, dt);
    MathSpringDamp1(&s->distance, dt);
    MathSpringDamp1(&s->fov, dt);
    MathSpringDamp1(&s->yaw, dt);
    MathSpringDamp2(&s->look, dt);
    CompositeUpdate();
    ModelSystemUpdate(dt);
    PostProcSetScalarNow(0.5f, true);
    PostProcUpdate(dt);
    s->renderList.Clear();
    // Every slot's model is kept animated, not just the selected one. The list gathered on the way
    // binds them to the characters' light zone and is emptied before drawing fills it.
    for (CharSlot& slot : s->slots)
        if (slot.model) {
            UiCharModelSetHighlight(slot.model);
            UiCharModelUpdate(slot.model, dt, &s->renderList);
        }
    if (s->zone && s->renderList.Count())
        GrModelBindLightZone(s->renderList.Count(), s->renderList.Ptr(), s->zone);
    s->renderList.Clear();
}

bool VariantTest() {
    return (GrDeviceGetMetric(nullptr, 19) & 0x10000) && GrDeviceGetMetric(nullptr, 9) >= 2;
}

void DrawScene(CPregameScene* s, float dt) {
    // Two sines of different speed turn the wind about in the ground plane. Normalizing and
    // scaling by 5.6 keeps its strength the same while its direction wanders.
    s->windClock += dt;
    const float c = s->windClock;
    MathVec3 w = {sinf(2.223f * c), sinf(3.223f * c + 0.1243123f), 0}, wind;
    MathVec3Normalize(&wind, &w);
    wind.x *= 5.6f, wind.y *= 5.6f, wind.z *= 5.6f;
    ModelSetClothWind(&wind);

    // The eased pose is stored in the scene, where PregameGetCameraInfo reads it.
    ScenePose(s, false, &s->eye, &s->target);
    MathVec3 toward = {s->target.x - s->eye.x, s->target.y - s->eye.y, s->target.z - s->eye.z}, facing;
    MathVec3Normalize(&facing, &toward);
    const float eye[3] = {s->eye.x, s->eye.y, s->eye.z}, face[3] = {facing.x, facing.y, facing.z};
    SoundSetListener(eye, face);
    GrDeviceFlush(nullptr);

    SetFrameCamera(s, s->fov.current);
    HGrTexture post = PostProcGetRenderTarget(3);
    // The scene keeps a duplicate of the render target's handle, closing the old one on a change,
    // and hands the new texture to stage model 4.
    if (post != s->postTexture) {
        if (s->postTexture)
            HandleClose(s->postTexture);
        s->postTexture = post ? (HGrTexture)HandleDuplicate(post) : nullptr;
        if (s->stage[4])
            ModelSetBlitTexture(s->stage[4], 5, post);
    }
    LookAt(&s->eye, &s->target);
    // Taking the middle of the screen at the near and the far depth gives the line of sight. The
    // projection and the view must both be set before this.
    MathVec3 centre, centreDir;
    GrTransformUnprojectPoint(&centre, 0, 0, 0);
    MathVec3 farCentre;
    GrTransformUnprojectPoint(&farCentre, 0, 0, 1);
    MathVec3 d = {farCentre.x - centre.x, farCentre.y - centre.y, farCentre.z - centre.z};
    MathVec3Normalize(&centreDir, &d);
    ModelViewSet(&centre, &centreDir);

    auto draw = [&](unsigned i, TArray<HGrModel>* list) {
        if (s->stage[i])
            ModelDraw(s->stage[i], dt, list, 0);
    };
    draw(0, &s->renderList);
    // This model displays the post-processing texture, so it is left out until there is one, and
    // it goes into a list of its own.
    if (s->postTexture)
        draw(4, &s->postList);
    draw(7, &s->renderList);
    draw(8, &s->renderList);
    draw(VariantTest() ? 3 : 2, &s->renderList);
    // The selected character is drawn together with the two stage models that accompany it.
    // Characters in other slots are not drawn, which is why creation has to select its own slot to
    // be seen.
    if (s->selected < s->slots.Count() && s->slots[s->selected].model) {
        draw(5, &s->renderList);
        draw(1, &s->renderList);
        UiCharModelCollectModels(s->slots[s->selected].model, &s->renderList);
    }
    // Has to happen while the normal view is in force, because the view is replaced for the sky
    // just below.
    if (s->renderList.Count())
        GrModelBindTransforms(s->renderList.Count(), s->renderList.Ptr());
    if (s->postList.Count())
        GrModelBindTransforms(s->postList.Count(), s->postList.Ptr());

    // The sky camera looks the same way as the real one but stays at x and y zero, so moving the
    // camera sideways does not shift the sky. Eye (30, 100, -35) and target (30, 0, -35) become
    // (0, 0, -35) and (0, -100, -35).
    const MathVec3 skyEye = {0, 0, s->eye.z};
    const MathVec3 skyTarget = {s->target.x - s->eye.x, s->target.y - s->eye.y, s->target.z};
    LookAt(&skyEye, &skyTarget);
    const unsigned before = s->renderList.Count();
    draw(6, &s->renderList);
    // Binds only what was added after the count was taken, so the models gathered earlier keep the
    // normal view.
    if (s->renderList.Count() > before)
        GrModelBindTransforms(s->renderList.Count() - before, s->renderList.Ptr() + before);

    PostProcRender(s->renderList.Count(), s->renderList.Ptr(), s->postList.Count(), s->postList.Ptr(), true,
                   PREGAME_BACKGROUND);
    s->renderList.Clear();
    s->postList.Clear();
}

// ---- messages ----

void Relay(unsigned frame, const FrameNotifyRecord* n) {
    struct Row {
        unsigned child, notify, out;
        bool withParam;
    };
    // Pairs a child and its notification with the one sent to the parent. Rows without a parameter
    // send 0, and a notification found in no row is dropped.
    static const Row rows[] = {
        {PREGAME_CHILD_LOGIN, 6, PREGAME_NOTIFY_ACCOUNT_DATA, true},
        {PREGAME_CHILD_LOGIN, 7, PREGAME_NOTIFY_CREATE_ACCOUNT, true},
        {PREGAME_CHILD_LOGIN, 8, PREGAME_NOTIFY_EDIT_RESET, false},
        {PREGAME_CHILD_SELECT, 6, PREGAME_NOTIFY_LOGOUT, false},
        {PREGAME_CHILD_SELECT, 12, PREGAME_NOTIFY_STORE, true},
        {PREGAME_CHILD_SELECT, 14, PREGAME_NOTIFY_PLAY, true},
        {PREGAME_CHILD_SELECT, 16, PREGAME_NOTIFY_ACCOUNT_TEXT, true},
        {PREGAME_CHILD_PLAYSTYLE, 7, PREGAME_NOTIFY_TRANSFER, true},
    };
    for (const Row& row : rows)
        if (row.child == n->childId && row.notify == n->notifyId) {
            FrameNotify(frame, row.out, row.withParam ? n->param1 : 0, 0);
            return;
        }
}

void OnNotify(CPregameScene* s, const FrameNotifyRecord* n) {
    // Back from the play-style page is dealt with in the scene; its other notifications go through
    // the Relay table.
    if (n->childId == PREGAME_CHILD_PLAYSTYLE && n->notifyId == 6) {
        LeavePlaystyle(s);
        return;
    }
    if (n->childId != PREGAME_CHILD_SELECT) {
        Relay(s->frame, n);
        return;
    }
    // Character select's notifications about slots and selection are carried out here, and the
    // rest go to Relay. The meaning of param1 depends on the notification: a record, a slot index
    // or a name.
    switch (n->notifyId) {
        case 7:
            AddSlot(s, reinterpret_cast<const UiCharSelectorSlot*>(n->param1));
            return;
        case 8:
            CreateInSlot(s, (unsigned)n->param1);
            return;
        case 9:
            // Emptying each slot first releases its model and its waiting load; clearing the array
            // alone would do neither.
            for (unsigned i = 0; i < s->slots.Count(); ++i)
                ClearSlot(s, i);
            s->slots.Clear();
            s->selected = s->savedSelection = NONE;
            return;
        case 10: {
            const unsigned index = FindSlot(s, reinterpret_cast<const wchar_t*>(n->param1));
            if (index == NONE)
                return;
            // Deselected before the slot is emptied, so the selection does not point to a place
            // without a character. The slot itself remains and the other indexes stay valid.
            if (index == s->selected)
                s->selected = NONE;
            ClearSlot(s, index);
            return;
        }
        case 11:
            EnterLogin(s, false);
            return;
        case 13: {
            const PregameSlotRename* r = reinterpret_cast<const PregameSlotRename*>(n->param1);
            if (!r)
                return;
            // Both names are copied at full size and terminated before use, as in AddSlot. If no
            // slot bears the old name, nothing is renamed.
            wchar_t oldName[20];
            memcpy(oldName, r->oldName, sizeof(oldName));
            oldName[19] = 0;
            const unsigned index = FindSlot(s, oldName);
            if (index == NONE)
                return;
            wchar_t newName[20];
            memcpy(newName, r->newName, sizeof(newName));
            newName[19] = 0;
            SlotSetName(&s->slots[index], newName);
            return;
        }
        case 15:
            // A null or unknown name makes FindSlot return NONE, which clears the selection.
            // Character select made the choice itself, so it is not told.
            SelectSlot(s, FindSlot(s, reinterpret_cast<const wchar_t*>(n->param1)), false);
            return;
        default:
            Relay(s->frame, n);
            return;
    }
}

// The password goes to the dialog inside the login page, two levels down. If character select is
// up, or the dialog or the password is missing, the request is logged and dropped.
void AutoLogin(unsigned frame, const UiPregameAutoLogin* login) {
    if (FrameGetChild(frame, PREGAME_CHILD_SELECT)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiPregame: automatic login while character select is up ignored");
        return;
    }
    unsigned loginFrame = FrameGetChild(frame, PREGAME_CHILD_LOGIN);
    unsigned dialog = loginFrame ? FrameGetChild(loginFrame, ACT_FR_LOGIN_CHILD_LOGIN) : 0;
    if (!dialog || !login || !login->password) {
        LogMsg(LOG_SEVERITY_WARNING, "UiPregame: automatic login without a login dialog ignored");
        return;
    }
    FrameSendMessage(dialog, ACT_DLG_LOGIN_MSG_LOGIN, (uintptr_t)login->password, 0);
}

// Shows or hides whichever page is current. For character select the selection is taken away while
// hidden, so DrawScene leaves the character out, and it comes back with the page.
void Show(CPregameScene* s, bool show) {
    switch (GetUiState(s->frame)) {
        case UI_STATE_PREGAME_LOGIN:
            if (unsigned id = FrameGetChild(s->frame, PREGAME_CHILD_LOGIN))
                FrameShow(id, show);
            break;
        case UI_STATE_PREGAME_CHAR_SELECT:
            if (unsigned id = FrameGetChild(s->frame, PREGAME_CHILD_SELECT))
                FrameShow(id, show);
            if (!show) {
                s->savedSelection = s->selected;
                s->selected = NONE;
            } else {
                s->selected = s->savedSelection;
            }
            break;
        case UI_STATE_PREGAME_CHAR_CREATE_PREPARE:
            if (unsigned id = FrameGetChild(s->frame, PREGAME_CHILD_PLAYSTYLE))
                FrameShow(id, show);
            break;
        default:
            break;
    }
}

void CreateScene(unsigned frame, const UiPregameParam* param) {
    CPregameScene* s = new CPregameScene;
    // Set, together with the frame id, before any child is made: PregameSceneProc handles a
    // child's notifications only when it finds a scene for its frame.
    s_scene = s;
    s->frame = frame;
    SoundStopAll(500);
    FrameSetStateBit4000(frame, false);
    FrameRegisterMessage(frame, FRAME_MSG_RENDER);
    FrameSetMouseFlags(frame, 38, 0);
    const MathVec3 origin = {0, 0, 0}, ahead = {0, 1, 0};
    ModelViewSet(&origin, &ahead);
    // The stage comes first, then the stage point read from it. Character select may be opened
    // next, and its characters are placed on that point.
    CreateStage(s);
    ReadStagePoint(s);
    // A pre-game made afresh after a game has no login start parameter: it
    // goes straight back to character select.
    if (param && param->accountText)
        CreateLogin(frame, param->accountText, 0);
    else
        EnterSelect(s);
    if (unsigned dn = FrameCreate(frame, 0, PREGAME_CHILD_DNSTAT, UiDnStatProc, nullptr, L"DnStat"))
        FrameSetLayer(dn, 1);
    FrameApplyForm(frame, L"UiPregame");
    const uint32_t music = PREGAME_MUSIC_FILE;
    DownloadRequestFiles(1, &music, 17);
    wchar_t path[4];
    ArchiveFileIdToPath(PREGAME_SOUND_FILE, path);
    SoundPlay(path, 0x41);
    // A delay of 0 makes the first look for the music file come as soon as timers run;
    // OnMusicTimer waits between later tries.
    FrameSetTimer(frame, PREGAME_TIMER_MUSIC, 0);
    SetFog();
    FrameRegisterMessage(frame, UI_MSG_PLAY_ENDED);
    FrameRegisterMessage(frame, UI_MSG_LEAVE);
}

}  // namespace

// Current and target values are read live, but eye and target are those of the last drawn frame.
// The result is false, with out untouched, when there is no scene.
bool PregameGetCameraInfo(PregameCameraInfo* out) {
    const CPregameScene* s = s_scene;
    if (!s || !out)
        return false;
    *out = {s->cameraState, s->pitch.current, s->yaw.current, s->distance.current, s->fov.current,
            s->pitch.target, s->yaw.target, s->distance.target, s->fov.target,
            {s->look.target[0], s->look.target[1]}, {s->eye.x, s->eye.y, s->eye.z},
            {s->target.x, s->target.y, s->target.z}, {s->bounds[0], s->bounds[1], s->bounds[2]},
            {s->stagePoint.x, s->stagePoint.y, s->stagePoint.z}};
    return true;
}

// Works the pose out at the time of the call, either for the eased or the settled camera. Without
// a scene both points are zero. Both arrays must have room for three values.
void PregameCameraPose(bool useTargets, float eye[3], float target[3]) {
    MathVec3 E = {0, 0, 0}, T = {0, 0, 0};
    if (s_scene)
        ScenePose(s_scene, useTargets, &E, &T);
    eye[0] = E.x, eye[1] = E.y, eye[2] = E.z;
    target[0] = T.x, target[1] = T.y, target[2] = T.z;
}

unsigned PregameGetSlotCount() {
    return s_scene ? s_scene->slots.Count() : 0;
}

UiCharModel* PregameGetSlotModel(unsigned slot) {
    return s_scene && slot < s_scene->slots.Count() ? s_scene->slots[slot].model : nullptr;
}

// The pointer leads into the slot itself, so it is good only as long as the slots are not changed.
const wchar_t* PregameGetSlotName(unsigned slot) {
    return s_scene && slot < s_scene->slots.Count() ? s_scene->slots[slot].name : nullptr;
}

unsigned PregameGetSelectedSlot() {
    return s_scene ? s_scene->selected : NONE;
}

// Judged by the waiting list and not by the timer, on the rule that the timer is armed while the
// list holds entries.
bool PregameDeferredTimerRunning() {
    return s_scene && s_scene->deferred.Head();
}

int PregameSceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    CPregameScene* s = s_scene;
    // These messages come before the check for a scene, since the class query and the create
    // message have to work when none exists yet.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
                if (query->styles)
                    *query->styles |= 0x40;
            return 0;
        case FRAME_MSG_CREATE: {
            if (s_scene) {
                AssertFail("!s_scene", __FILE__, __LINE__);
                return 0;
            }
            // Message 9 carries the address of the create parameter.
            const UiPregameParam* param = param1 ? *reinterpret_cast<const UiPregameParam* const*>(param1) : nullptr;
            CreateScene(frame, param);
            return 1;
        }
        case FRAME_MSG_DESTROY:
            if (s && s->frame == frame) {
                s_scene = nullptr;
                DestroyScene(s);
            }
            break;
        default:
            break;
    }
    if (!s || s->frame != frame)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_ENABLED:
            for (unsigned child = FrameGetRelation(frame, FRAME_REL_CHILD_FIRST, 0); child;
                 child = FrameGetRelation(frame, FRAME_REL_CHILD_NEXT, child))
                FrameEnable(child, param1 != 0);
            return 1;
        case FRAME_MSG_BUTTON_DOWN:
            OnMouseButton(reinterpret_cast<const FrameMouseRecord*>(param1));
            return 1;
        case FRAME_MSG_MOUSE_DELTA:
            OnMouseMove(s, reinterpret_cast<const FrameMouseRecord*>(param1));
            return 1;
        case FRAME_MSG_WHEEL:
            OnWheel(s, reinterpret_cast<const FrameMouseRecord*>(param1));
            return 1;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                OnNotify(s, n);
            return 1;
        case FRAME_MSG_CUSTOM_RENDER: {
            const FrameCustomRenderRecord* rec = reinterpret_cast<const FrameCustomRenderRecord*>(param1);
            DrawScene(s, rec ? rec->dt : 0.0f);
            return 1;
        }
        case FRAME_MSG_CLIENT_CHANGED:
            // A new window shape changes how much height is visible, so the look height is worked
            // out again. Default handling still follows.
            AimCamera(s, false);
            break;
        case FRAME_MSG_TIMER:
            if (const FrameTimerRecord* t = reinterpret_cast<const FrameTimerRecord*>(param1)) {
                if (t->code == PREGAME_TIMER_DEFERRED)
                    OnDeferredTimer(s);
                else if (t->code == PREGAME_TIMER_MUSIC)
                    OnMusicTimer(s);
            }
            return 1;
        case FRAME_MSG_RENDER: {
            const FrameRenderRecord* rec = reinterpret_cast<const FrameRenderRecord*>(param1);
            // Moving the scene on happens here and drawing happens in the custom render message. A
            // missing record counts as no time passed.
            UpdateScene(s, rec ? rec->elapsed : 0.0f);
            break;
        }
        case UI_PREGAME_MSG_CREATE_ENDED:
            CreationEnded(s);
            return 1;
        case UI_PREGAME_MSG_BEGIN_CREATION:
            BeginCreation(s);
            return 1;
        case PREGAME_MSG_CREATION_HEIGHT: {
            float height = 0;
            if (UiCharModel* model = CreationModel(s)) {
                float bounds[3];
                ReadBounds(model, bounds);
                // The height stays 0 when there is no creation model or it cannot be measured yet,
                // so the asker can tell that from a real height.
                if (bounds[1] != 0 || bounds[2] != 0)
                    height = bounds[0];
            }
            if (param2)
                *(float*)param2 = height;
            return 1;
        }
        case PREGAME_MSG_CREATION_EXTENT:
            if (param2)
                CreationExtent(s, (float*)param2);
            return 1;
        case PREGAME_MSG_CREATION_APPEARANCE: {
            UiCharModel* model = CreationModel(s);
            if (model) {
                UiCharModelSetAppearance(model, (uint32_t)param1);
                // The new appearance is worked through at once with a time step of 0, so that the
                // aim and the scale read below belong to it and not to the previous look.
                CompositeUpdate();
                UiCharModelUpdate(model, 0, &s->renderList);
                s->renderList.Clear();
            }
            // In views 1 and 2 the camera keeps its aim here while the appearance changes; the
            // other views are aimed again.
            if (s->cameraState != 1 && s->cameraState != 2)
                AimCamera(s, true);
            if (s->stage[5])
                ModelSetScale(s->stage[5], model ? UiCharModelGetScale(model) : 1.0f);
            return 1;
        }
        case PREGAME_MSG_CREATION_COLOR: {
            const uint32_t* rec = reinterpret_cast<const uint32_t*>(param1);
            UiCharModel* model = CreationModel(s);
            // The second word is an index into the equip slots and is checked against their
            // number. The model must have both its composite and its model before a value is set.
            if (rec && model && model->m_composite && model->m_model && rec[1] < UI_CHAR_MODEL_EQUIP_SLOTS)
                UiCharModelSetEquipValue(model, rec[0], rec[1]);
            return 1;
        }
        case PREGAME_MSG_CREATION_SELECT:
            // Selecting the creation slot makes its character visible, because DrawScene shows the
            // selected slot. Outside creation, or with param1 zero, the selection is cleared.
            s->selected = param1 && s->charCreation < s->slots.Count() ? s->charCreation : NONE;
            return 1;
        case PREGAME_MSG_CREATION_SLOT:
            if (param2)
                *(uint32_t*)param2 = s->charCreation;
            return 1;
        case UI_PREGAME_MSG_GET_STATE:
            if (!param2) {
                AssertFail("state", __FILE__, __LINE__);
                return 1;
            }
            *(uint32_t*)param2 = GetUiState(frame);
            return 1;
        case UI_PREGAME_MSG_AUTO_LOGIN:
            AutoLogin(frame, reinterpret_cast<const UiPregameAutoLogin*>(param2));
            return 1;
        case UI_PREGAME_MSG_LOGIN_DONE:
            if (unsigned select = FrameGetChild(frame, PREGAME_CHILD_SELECT))
                FrameDestroy(select);
            if (unsigned login = FrameGetChild(frame, PREGAME_CHILD_LOGIN)) {
                // The login page takes no more input while it fades. Character select is opened at
                // once beneath the fade, and GetUiState already reports it because it tests for
                // that page first.
                FrameEnable(login, false);
                FrameFadeOpacity(login, 1.0f, 0.0f, 0.25f, 1);
            }
            EnterSelect(s);
            return 1;
        case PREGAME_MSG_CAMERA_STATE:
            SetCameraState(s, (unsigned)param1);
            return 1;
        case UI_PREGAME_MSG_REFRESH:
            if (unsigned select = FrameGetChild(frame, PREGAME_CHILD_SELECT))
                FrameSendMessage(select, MSG_SELECT_REFRESH, 0, 0);
            return 1;
        case UI_PREGAME_MSG_SHOW:
            Show(s, param1 != 0);
            return 1;
        case UI_MSG_LEAVE: {
            // The record may come in either parameter, and param2 is taken first. A first word of
            // zero means the scene stays as it is.
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param2 ? param2 : param1);
            if (words && words[0]) {
                // EnterLogin does not close the play-style page, so that has to be done before it.
                if (GetUiState(frame) == UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
                    if (unsigned select = FrameGetChild(frame, PREGAME_CHILD_SELECT))
                        FrameDestroy(select);
                    LeavePlaystyle(s);
                }
                EnterLogin(s, false);
            }
            return 1;
        }
        case UI_MSG_PLAY_ENDED: {
            // Sent with a first word of zero, so when the broadcast comes back to this scene it
            // does not return to the login page.
            uint32_t words[2] = {0, 0};
            FrameBroadcastMessage(UI_MSG_LEAVE, 0, (uintptr_t)words);
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
