// The current map: loading and closing it, its update for the camera and
// its drawing every frame, the map preferences with the full-detail mode,
// the reduced state of cinematics, debug displays and forwards to layers.
//
// The map lives in the map slot of the calling thread's property context;
// MapLoad makes the new map complete before the old one goes, so a failed
// load never leaves the game without a map: the default empty map of
// 6144 x 6144 takes its place.  Everything here runs on the thread that
// steps the game's event context.
//
// A frame: MapUpdate (sounds, environment, shore, visibility, terrain,
// props, groundcover, then the sound listener), MapRenderReflection, then
// MapRender, which collects the layers' models into the caller's list,
// queues them and draws the sky pass from a camera moved to the origin.
// A layer whose object is absent takes no part.
#include "engine/map/map.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/event/event.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/cubemap/cubemap.h"
#include "engine/map/environment/env.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "engine/map/occluders/occluders.h"
#include "engine/map/path/path.h"
#include "engine/map/props/props.h"
#include "engine/map/shore/shore.h"
#include "engine/map/sound/mapsound.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/water/water.h"
#include "engine/map/zones/zones.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sound.h"

namespace {

// These values belong to the module and not to a map, so they keep their setting when MapLoad
// replaces the current map or MapClose removes it.
struct MapPrefs {
    unsigned visDebug = 0;
    unsigned reflections = 2;
    unsigned texQuality = 3;    // the map module's copy; the terrain's value is answered
    bool fullDetail = false;
};
MapPrefs s_prefs;

// The greatest distance from the camera target at which MapUpdate places the sound listener while
// listenerAtEye is off.
const float LISTENER_RANGE = 360.0f;

// Looks the map up afresh at each call, so callers see a change of the slot at once. The result is
// null after MapClose has stored 0, and callers have to test it before reading a layer.
Map* MapCurrent() {
    return reinterpret_cast<Map*>(PropGet(PROP_SLOT_MAP));
}

// Spreads one switch over fog, groundcover, props, terrain and models. The new mode is recorded
// first, and a call that asks for the mode already in force does nothing. The LOD bias is set on a
// terrain object and so needs a current map with terrain; the other settings are made without one.
void SetFullDetail(bool on) {
    if (on == s_prefs.fullDetail)
        return;
    s_prefs.fullDetail = on;
    EnvSetFogScale(on ? 1.55f : 1.0f);
    ZonesSetDetailFactor(on ? 2u : 1u);
    PropsSetDistanceScale(on ? 2.0f : 1.0f);
    TerrainSetDetailFactor(on ? 2u : 1u);
    if (Map* map = MapCurrent())
        if (map->terrain)
            TerrainSetLodBias(map->terrain, on ? 10.0f : 1.0f);
    ModelForceFullDetail(on);
    ModelDisableImpostors(on);
}

// Exact comparison with no tolerance. It serves two purposes: MapUpdate detects any camera change
// with it, and the render functions use it to skip a look-at whose eye and target coincide, since
// that pair gives no direction.
bool VecEqual(const MathVec3& a, const MathVec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Queues models for drawing with the current transforms.
void QueueModels(unsigned count, const HGrModel* models) {
    // An empty list or a missing default device makes this a no-op, so callers can pass whatever
    // they have collected, with a null pointer if the count is 0.
    if (!count || !GrDeviceHasDefault())
        return;
    // Binding comes before queueing so that the models are queued with the view that is loaded
    // now. Callers may then change the view for their next batch.
    GrModelBindTransforms(count, models);
    GrDeviceRenderModels(nullptr, count, models, 0);
}

// The reflection's models take their transforms under the mirrored view
// here; the water draws them into its target in one go.
void BindModels(unsigned count, const HGrModel* models) {
    if (!count || !GrDeviceHasDefault())
        return;
    GrModelBindTransforms(count, models);
}

// Occluder planes near the recorded eye to the renderer's culling.
void SetOccluderCulling(Map* map) {
    // Without a default device there is no culling state worth preparing, so the occluders are not
    // asked either.
    if (!GrDeviceHasDefault())
        return;
    TArray<MathVec3> vertices(21);
    if (map->occluders)
        OccludersCollectVisible(map->occluders, &map->eye, &vertices);
    // Four vertices make one rectangle, so 8 collected vertices give 2 rectangles. A map without
    // occluders hands over a count of 0 in place of what an earlier call had set.
    GrTransformSetCullRects(vertices.Count() / 4, vertices.Ptr());
}

}  // namespace

// ---- lifecycle ----

bool MapIsCreated() {
    return MapCurrent() != nullptr;
}

// Whether the current map came from its file (not the default map that
// stands in for a file that failed).
static bool s_mapLoadedFromFile = false;

// Opens the file, falls back to the default map, and only then swaps the slot. True means that a
// map is current, even if it is the default one; MapIsFromFile tells the two cases apart. False
// comes back for a null name or when the default map cannot be created either, and the previous
// map then stays in the slot.
bool MapLoad(const wchar_t* fileName, uintptr_t loadArg, MapProgressCallback callback, void* user) {
    ASSERT_MSG(fileName, "filename");
    if (!fileName)
        return false;
    MapVisResetCache();
    MsProgress progress;
    MsProgressInit(&progress, callback, user);
    Map* map = MapOpen(fileName, MAP_TYPE_CLIENT, loadArg, nullptr, &progress);
    // Remembered here because map is overwritten by the default map below, after which the two
    // cases look alike.
    const bool opened = map != nullptr;
    if (!map) {
        if (!EventIsPlayback())
            LogMsg(LOG_SEVERITY_WARNING, "Creating default map");
        // The failed attempt's ranges are dropped: the default map reports
        // from the start.
        MsProgressInit(&progress, callback, user);
        MsProgressReport(&progress);
        const float dims[2] = {6144.0f, 6144.0f};
        map = MapDataCreate(MAP_TYPE_CLIENT, dims, &progress);
        ASSERT(map);
        if (!map)
            return false;
    }
    // The old map is unloaded while it is still in the slot, so MapCurrent answers with the old
    // map during the unload and with the new one only after PropSet.
    if (Map* old = MapCurrent())
        MapDataUnload(old);
    PropSet(PROP_SLOT_MAP, reinterpret_cast<uintptr_t>(map));
    s_mapLoadedFromFile = opened;
    return true;
}

// The flag alone is not enough: MapClose leaves it as it was, so a closed map that came from its
// file would still answer true without the test for a current map.
bool MapIsFromFile() {
    return MapCurrent() && s_mapLoadedFromFile;
}

// The debug display and the sounds are ended before the map is unloaded, and the slot is cleared
// last so that MapCurrent cannot return the unloaded map afterwards. Without a current map the
// first two steps still run, which makes a second call harmless to the slot.
void MapClose() {
    MapVisDebugRelease();
    SoundStopAll(500);
    if (Map* map = MapCurrent())
        MapDataUnload(map);
    PropSet(PROP_SLOT_MAP, 0);
}

void MapSetMissionId(int32_t id) {
    if (Map* map = MapCurrent())
        map->missionId = id;
}

// Answers 0 without a current map, which a caller cannot tell from a stored id of 0.
int32_t MapGetMissionId() {
    Map* map = MapCurrent();
    return map ? map->missionId : 0;
}

Map* MapGetCurrent() {
    return MapCurrent();
}

// ---- frame ----

void MapUpdate(float dt, const MathVec3* eye, const MathVec3* target, const MathVec3* up, MathVec3* outViewDir) {
    Map* map = MapCurrent();
    ASSERT(map);
    if (!map)
        return;
    // MapRender and MapRenderReflection pass this number on to props and groundcover, so both
    // views drawn after one update carry the same frame number.
    map->frameCount += 1;
    if (map->sound)
        MapSoundUpdate(map->sound, target);
    // The view direction is the eye-to-target vector divided by its length. An eye at (0, 0, 0)
    // with a target at (3, 4, 0) gives d = 5 and the direction (0.6, 0.8, 0). The length d is used
    // again below to place the listener.
    const MathVec3 delta = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
    const float d = sqrtf(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    // An eye on its target has no direction of its own: the last one stays.
    if (d > 0.0f)
        map->viewDir = {delta.x / d, delta.y / d, delta.z / d};
    const MathVec3 viewDir = map->viewDir;
    if (outViewDir)
        *outViewDir = viewDir;
    // The environment is updated before its water level, light, sun and fog distance are read
    // further down, so the later layers work with this frame's values.
    if (map->environment)
        EnvUpdate(map->environment, map->water, dt, target, &viewDir);
    if (map->shore)
        ShoreUpdate(map->shore, dt, map->water ? WaterGetHeight(map->water) : 0.0f, eye);
    // Without an environment the level is -FLT_MAX, and the negation in the next call turns it
    // into +FLT_MAX. The visibility code therefore always receives a finite number.
    const float waterLevel = map->environment ? EnvGetWaterLevel(map->environment) : -FLT_MAX;
    bool recomputed = false, waterVisible = false;
    MapVisUpdate(map, eye->x, eye->y, eye->z, -waterLevel, &recomputed, &waterVisible);
    // The flag is rewritten at every update, and the reflection, the shore, the water and the
    // clear decision all depend on it. MapUpdate therefore has to run before the render calls of a
    // frame.
    if (waterVisible)
        map->renderFlags |= MAP_RENDER_WATER;
    else
        map->renderFlags &= ~MAP_RENDER_WATER;
    // The camera bit is clear until an update has completed, and MapRenderLoadingView clears it
    // again when it jumps to another camera. In that state the visible set is filled at once.
    if (!(map->updateState & MAP_UPDATE_CAMERA))
        MapVisFillVisible();
    // Runs once per map, because the bit is set here and nothing in these functions clears it.
    if (!(map->updateState & MAP_UPDATE_DEVICE)) {
        if (GrDeviceHasDefault())
            GrDeviceApplySettings(nullptr);
        map->updateState |= MAP_UPDATE_DEVICE;
    }
    // The light is fetched only if a terrain or a shore is there to take it. Both get the same
    // five words and sun direction, so their shading agrees along the coast.
    if (map->environment && (map->terrain || map->shore)) {
        uint32_t light[5];
        MathVec3 sun;
        EnvGetLightValues(map->environment, light);
        EnvGetSunDirection(map->environment, &sun);
        if (map->terrain)
            TerrainSetLighting(map->terrain, light, &sun);
        if (map->shore)
            ShoreSetLighting(map->shore, light, &sun);
    }
    // The last argument is false only when the camera bit was already set and visibility was
    // recomputed in this update. It is true on the first update after the bit was cleared, so the
    // bit must not be set before this call.
    if (map->terrain)
        TerrainUpdate(map->terrain, eye, target, !((map->updateState & MAP_UPDATE_CAMERA) && recomputed));
    if (map->props)
        PropsUpdate(map->props, eye, target, map->environment ? EnvGetFogDistance(map->environment) : 0.0f);
    if (map->zones)
        ZonesUpdate(map->zones, eye, target);
    // The listener starts at the eye. If the target is more than 360 units away, it moves along
    // the view line to 360 units before the target: with the eye 1000 units from the target, it
    // stands 640 units in front of the eye. With listenerAtEye set it stays at the eye at any
    // distance.
    MathVec3 listener = *eye;
    if (!map->listenerAtEye && d > LISTENER_RANGE)
        listener = {target->x - viewDir.x * LISTENER_RANGE, target->y - viewDir.y * LISTENER_RANGE,
                    target->z - viewDir.z * LISTENER_RANGE};
    const float position[3] = {listener.x, listener.y, listener.z};
    const float facing[3] = {viewDir.x, viewDir.y, viewDir.z};
    SoundSetListener(position, facing);
    SoundUpdate();
    // Until this point the map still holds the camera of the previous update, so the comparison
    // finds out whether it moved. Overlays are invalidated only on a change, and the stored camera
    // is what MapRender and MapRenderReflection draw from, since neither takes one as a parameter.
    if (!VecEqual(*eye, map->eye) || !VecEqual(*target, map->target) || !VecEqual(*up, map->up)) {
        MapOverlaysInvalidate(&map->overlays);
        map->eye = *eye;
        map->target = *target;
        map->up = *up;
    }
    // Set after the visibility and terrain steps, which both test the bit to recognise a first
    // update.
    map->updateState |= MAP_UPDATE_CAMERA;
    if (s_prefs.visDebug == 1)
        MapVisDebugUpdate(map);
}

// Collects and draws in two passes: the layers under the view the caller has loaded, then
// environment and water under the sky view. New models are appended behind the ones already in the
// list, and those are queued along with the layers. The view transform is pushed and popped here,
// so the caller's view is back on return.
void MapRender(float dt, TArray<HGrModel>* models, TArray<HGrModel>* screenModels, bool* outClear,
               uint32_t* outClearColor) {
    ASSERT(models);
    ASSERT_MSG(!outClear || outClearColor, "!clear || clearColor");
    Map* map = MapCurrent();
    ASSERT(map);
    // The asserted conditions are tested again, so the function returns without touching its
    // outputs even when execution continues past an assert.
    if (!map || !models || (outClear && !outClearColor))
        return;
    if (map->props)
        PropsRender(map->props, MAP_VIEW_MAIN, dt, map->frameCount, models, screenModels);
    if (map->zones)
        ZonesRender(map->zones, MAP_VIEW_MAIN, dt, map->environment ? EnvGetWindFactor(map->environment) : 0.0f,
                    map->frameCount, models);
    if (map->renderFlags & MAP_RENDER_OVERLAYS)
        MapOverlaysRender(&map->overlays, dt, models);
    if (map->terrain)
        TerrainRender(map->terrain, MAP_VIEW_MAIN, models);
    if ((map->renderFlags & MAP_RENDER_WATER) && map->shore)
        ShoreRender(map->shore, models);
    if (s_prefs.visDebug == 1)
        MapVisDebugAppendBoxes(models);
    if (map->path)
        PathAddDebugModel(map->path, models);
    if (map->occluders)
        OccludersRender(map->occluders, models);
    // The culling rectangles are handed over before the layers' models are queued, and they are
    // computed from the eye that MapUpdate stored.
    SetOccluderCulling(map);
    QueueModels(models->Count(), models->Ptr());
    if (screenModels && screenModels->Count())
        QueueModels(screenModels->Count(), screenModels->Ptr());
    // Sky pass: the camera moved horizontally to the origin.
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    // Eye and target both lose the eye's x and y and keep their heights, so the view direction is
    // unchanged. An eye at (5000, 3000, -800) looking at (5100, 3000, -700) becomes (0, 0, -800)
    // looking at (100, 0, -700).
    const MathVec3 skyEye = {0.0f, 0.0f, map->eye.z};
    const MathVec3 skyTarget = {map->target.x - map->eye.x, map->target.y - map->eye.y, map->target.z};
    if (!VecEqual(skyEye, skyTarget))
        GrTransformLookAt(GR_TRANSFORM_VIEW, &skyEye, &skyTarget, &map->up);
    // Marks where the sky models begin. If 120 models were queued above and environment and water
    // append 3, only the 3 from index 120 on are queued in this pass; starting from 0 would queue
    // the layers' models a second time.
    const unsigned n = models->Count();
    // The clouds take the camera's own position: their drift and their
    // alpha texture follow where it stands on the map, while their disc is
    // drawn around the moved camera.
    if (map->environment)
        EnvRender(map->environment, &map->eye, &skyTarget, &map->up, models);
    if ((map->renderFlags & MAP_RENDER_WATER) && map->water)
        WaterRender(map->water, models);
    if (models->Count() > n) {
        // Bound before they are queued: a queued model's zone is fixed.
        EnvSetLightZone(2);
        GrModelBindDefaultLightZone(models->Count() - n, models->Ptr() + n);
        // The zone is module-wide state, so it goes back to 0 before anything else binds models.
        EnvSetLightZone(0);
        QueueModels(models->Count() - n, models->Ptr() + n);
    }
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    if (s_prefs.visDebug == 1)
        MapVisDebugAppendOverview(models);
    // The colour is written only together with a true answer; on false the caller's value is left
    // alone. The OR makes the colour opaque: 0x00336699 becomes 0xFF336699.
    if (outClear) {
        if ((map->renderFlags & MAP_RENDER_WATER) && map->environment) {
            *outClear = true;
            *outClearColor = EnvGetFogColor(map->environment) | 0xFF000000u;
        } else {
            *outClear = false;
        }
    }
}

// Builds the mirrored scene in map->renderModels and passes it to the water. It relies on the
// camera and the water flag left by MapUpdate. It returns early when water is not visible or the
// environment needs no reflection, and then leaves the view untouched.
void MapRenderReflection(float dt, unsigned count, const HGrModel* models) {
    Map* map = MapCurrent();
    ASSERT(map);
    if (!map || !(map->renderFlags & MAP_RENDER_WATER) || !map->environment ||
        !EnvNeedsReflection(map->environment))
        return;
    const uint32_t flags = EnvGetWaterFlags(map->environment);
    const float h = map->water ? WaterGetHeight(map->water) : 0.0f;
    const MathVec3 down = {0.0f, 0.0f, -1.0f};
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    // Mirrors the camera at the horizontal plane of height h: z becomes 2h - z, while x and y
    // stay. With h = 10 an eye at z = 110 goes to -90, and a point on the plane itself does not
    // move.
    const MathVec3 eye = {map->eye.x, map->eye.y, 2 * h - map->eye.z};
    const MathVec3 target = {map->target.x, map->target.y, 2 * h - map->target.z};
    if (!VecEqual(eye, target))
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &down);
    MathVec3 viewPoint, viewDir;
    GrTransformUnprojectPoint(&viewPoint, 0.0f, 0.0f, 0);
    GrTransformUnprojectDir(&viewDir, 0.0f, 0.0f);
    // This replaces the model view with the mirrored one and is not undone here, which is why
    // MapRenderLoadingView sets the view again before the main pass.
    ModelViewSet(&viewPoint, &viewDir);
    ASSERT_MSG(!map->renderModels.Count(), "!map->renderModels.Count()");
    map->renderModels.Truncate(0);
    // The preference limits what the environment's flags may request. At 0 no scene models are
    // added, 1 allows only terrain, 2 follows the flags for the caller's models (bit 1), props and
    // groundcover (bit 2) and terrain (bit 4), and 3 adds all of these regardless of the flags.
    // The environment's own models are added at every level.
    const unsigned q = s_prefs.reflections;
    if (q > 1) {
        if (count > 0 && ((flags & 1) || q == 3))
            map->renderModels.Append(models, count);
        if ((flags & 2) || q == 3) {
            if (map->props)
                PropsRender(map->props, MAP_VIEW_REFLECTION, dt, map->frameCount, &map->renderModels, nullptr);
            if (map->zones)
                ZonesRender(map->zones, MAP_VIEW_REFLECTION, dt, EnvGetWindFactor(map->environment),
                            map->frameCount, &map->renderModels);
        }
    }
    if (((q > 0 && (flags & 4)) || q == 3) && map->terrain)
        TerrainRender(map->terrain, MAP_VIEW_REFLECTION, &map->renderModels);
    SetOccluderCulling(map);
    // The scene models must be bound now, because the next lines replace the mirrored view with
    // the one for the sky.
    BindModels(map->renderModels.Count(), map->renderModels.Ptr());
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    const MathVec3 skyEye = {0.0f, 0.0f, 2 * h - map->eye.z};
    const MathVec3 skyTarget = {map->target.x - map->eye.x, map->target.y - map->eye.y, 2 * h - map->target.z};
    if (!VecEqual(skyEye, skyTarget))
        GrTransformLookAt(GR_TRANSFORM_VIEW, &skyEye, &skyTarget, &down);
    // Separates the models already bound from the sky models. Only those from n on are bound
    // again, so the scene keeps the transforms of the first view.
    const unsigned n = map->renderModels.Count();
    EnvRender(map->environment, &eye, &skyTarget, &down, &map->renderModels);
    BindModels(map->renderModels.Count() - n, map->renderModels.Ptr() + n);
    if (map->water)
        WaterRenderReflection(map->water, count, &map->renderModels);
    // The list is shared with MapRenderLoadingView, and both functions expect to find it empty, so
    // it is emptied before returning.
    map->renderModels.Truncate(0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

// Draws one complete frame from a foreign camera and then puts the map's own camera back. The
// steps depend on each other: update, reflection, main pass, output, then a second update with the
// saved camera. Both updates use a time step of 0, but each still advances the frame count.
void MapRenderLoadingView(const MathVec3* eye, const MathVec3* target, const MathVec3* up, HGrTexture renderTarget) {
    Map* map = MapCurrent();
    ASSERT(map);
    if (!map)
        return;
    // Copied by value, because the first MapUpdate overwrites the stored camera.
    const MathVec3 savedEye = map->eye, savedTarget = map->target, savedUp = map->up;
    // Makes the update treat this as a first frame, so that the visible set is filled for the new
    // camera straight away.
    map->updateState &= ~MAP_UPDATE_CAMERA;
    ASSERT_MSG(!map->renderModels.Count(), "!map->renderModels.Count()");
    map->renderModels.Truncate(0);
    MathVec3 viewDir;
    MapUpdate(0.0f, eye, target, up, &viewDir);
    ModelDisableImpostors(true);
    ModelHoldSyncTextures(true);
    // No models are passed in, so the reflection holds only what the map's layers and environment
    // add. It leaves renderModels empty, and MapRender can then use the same list.
    MapRenderReflection(0.0f, 0, nullptr);
    ModelViewSet(eye, &viewDir);
    // Only the overlay bit is saved and put back with an OR. Writing back the whole flag word
    // would undo the water bit that the update has just set.
    const uint32_t overlays = map->renderFlags & MAP_RENDER_OVERLAYS;
    map->renderFlags &= ~MAP_RENDER_OVERLAYS;
    bool clear = false;
    uint32_t clearColor = 0;
    MapRender(0.0f, &map->renderModels, nullptr, &clear, &clearColor);
    map->renderFlags |= overlays;
    ModelDisableImpostors(false);
    ModelHoldSyncTextures(false);
    if (GrDeviceHasDefault()) {
        // With a target the list is drawn straight into it, flushed, and the target is taken off
        // again, so that later drawing does not land in the caller's texture. Clear colour 0 is
        // used when MapRender reported that no clear colour applies.
        if (renderTarget) {
            GrDeviceSetRenderTarget(nullptr, renderTarget, true);
            const unsigned colour = clearColor;
            GrDeviceClear(nullptr, 3, &colour);
            GrDeviceRenderModels(nullptr, map->renderModels.Count(), map->renderModels.Ptr(), 0);
            GrDeviceFlush(nullptr);
            GrDeviceSetRenderTarget(nullptr, nullptr, true);
        } else {
            PostProcRender(map->renderModels.Count(), map->renderModels.Ptr(), 0, nullptr, true, clearColor);
        }
    }
    // The return to the saved camera is a jump as well, so the bit is cleared again and the
    // visible set is refilled for that position.
    map->updateState &= ~MAP_UPDATE_CAMERA;
    map->renderModels.Truncate(0);
    MapUpdate(0.0f, &savedEye, &savedTarget, &savedUp, &viewDir);
}

// ---- preferences and modes ----

unsigned MapGetPref(unsigned pref) {
    switch (pref) {
        case MAP_PREF_VIS_DEBUG:
            return s_prefs.visDebug;
        case MAP_PREF_REFLECTIONS:
            return s_prefs.reflections;
        case MAP_PREF_TEX_QUALITY:
            // Asks the terrain and not the local copy, so the answer is the value the terrain
            // holds at this moment.
            return TerrainGetPref(TERRAIN_PREF_TEX_QUALITY);
        default:
            AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
            return 0;
    }
}

// Storing a terrain preference does not apply it to the map that is already loaded;
// MapApplyTerrainPrefs does that as a separate step. The full-detail mode, by contrast, takes
// effect immediately.
void MapSetPref(unsigned pref, unsigned value) {
    switch (pref) {
        case MAP_PREF_VIS_DEBUG:
            s_prefs.visDebug = value;
            break;
        case MAP_PREF_REFLECTIONS:
            s_prefs.reflections = value;
            TerrainSetPref(TERRAIN_PREF_REFLECTIONS, value);
            break;
        case MAP_PREF_TEX_QUALITY:
            s_prefs.texQuality = value;
            TerrainSetPref(TERRAIN_PREF_TEX_QUALITY, value);
            break;
        case MAP_PREF_FULL_DETAIL:
            SetFullDetail(value != 0);
            break;
        default:
            AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
            break;
    }
}

void MapApplyTerrainPrefs() {
    Map* map = MapCurrent();
    if (map && map->terrain)
        TerrainApplyPrefs(map->terrain);
}

void MapDisableLayers() {
    Map* map = MapCurrent();
    ASSERT(map);
    if (!map)
        return;
    map->listenerAtEye = true;
    if (map->terrain)
        TerrainSetBudget(map->terrain, 1);
    if (map->props)
        PropsSetFading(map->props, false);
    if (map->zones)
        ZonesSetEnabled(map->zones, false);
    if (map->sound)
        MapSoundSetEnabled(map->sound, false, true);
}

// Reverses MapDisableLayers, but returns quietly without a map where the other asserts. It sets
// fixed values and does not restore earlier ones: a budget chosen through MapSetTerrainBudget
// becomes 0, and terrain updates are switched on even if MapSetTerrainUpdates had turned them off.
void MapEnableLayers() {
    Map* map = MapCurrent();
    if (!map)
        return;
    map->listenerAtEye = false;
    if (map->terrain) {
        TerrainSetBudget(map->terrain, 0);
        TerrainSetUpdating(map->terrain, true);
    }
    if (map->props)
        PropsSetFading(map->props, true);
    if (map->zones)
        ZonesSetEnabled(map->zones, true);
    if (map->sound)
        MapSoundSetEnabled(map->sound, true, true);
}

// ---- debug displays ----

void MapPathToggleDisplay(uint32_t argbColour) {
    if (Map* map = MapCurrent())
        if (map->path)
            PathToggleDebugDisplay(map->path, argbColour);
}

namespace {

// Returns the smallest power of two not below v: 96 gives 128, 128 stays 128, and 0 gives 1. The
// value must not exceed 0x80000000, the largest power of two that 32 bits hold.
unsigned NextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// The path overlay's RGB 565 image of a tile map: nonzero tiles red.  An
// image larger than the tile map averages the tiles under each texel,
// weighted by their overlap.
void PathOverlayImage(const uint8_t* tiles, const uint32_t srcDims[2], const uint32_t dstDims[2], uint16_t* bits) {
    ASSERT_MSG(bits, "bits");
    ASSERT_MSG(dstDims[0] >= srcDims[0] && dstDims[1] >= srcDims[1], "dstDims.x >= srcDims.x && dstDims.y >= srcDims.y");
    ASSERT_MSG(MathIsPow2(dstDims[0]) && MathIsPow2(dstDims[1]), "MathIsPow2(dstDims.x) && MathIsPow2(dstDims.y)");
    const unsigned sw = srcDims[0], sh = srcDims[1], dw = dstDims[0], dh = dstDims[1];
    // At equal sizes each texel is exactly one tile, so no averaging is needed. The red used here,
    // 0x7800, is 15 << 11, the same value the averaging path gives for a fully covered texel.
    if (sw == dw && sh == dh) {
        for (unsigned i = 0; i < sw * sh; ++i)
            bits[i] = tiles[i] ? 0x7800 : 0;
        return;
    }
    // Tiles per texel on each axis, at most 1 because the image is never smaller than the tile
    // map. A 96 x 64 map in a 128 x 128 image gives 0.75 and 0.5, so the picture is stretched to
    // fill the whole square.
    const double sx = (double)sw / dw, sy = (double)sh / dh;
    for (unsigned y = 0; y < dh; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (unsigned x = 0; x < dw; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum = 0.0, area = 0.0;
            // Visits the tiles that the texel's span touches, starting at the one that contains
            // its near edge. With a scale of 0.75, texel 1 spans 0.75 to 1.5 and takes 0.25 of
            // tile 0 and 0.5 of tile 1. The bounds sh and sw keep the reads inside the tile map.
            for (unsigned ty = (unsigned)y0; ty < sh && ty < y1; ++ty) {
                const double hy = fmin(y1, ty + 1.0) - fmax(y0, (double)ty);
                for (unsigned tx = (unsigned)x0; tx < sw && tx < x1; ++tx) {
                    const double wx = fmin(x1, tx + 1.0) - fmax(x0, (double)tx);
                    if (hy <= 0.0 || wx <= 0.0)
                        continue;
                    sum += wx * hy * (tiles[ty * sw + tx] ? 1.0 : 0.0);
                    area += wx * hy;
                }
            }
            // Dividing by the area actually covered gives a share from 0 to 1. If only tile 1 is
            // nonzero in the example above, the share is 0.5 / 0.75, which scales to 10 and is
            // stored as 0x5000.
            const double average = area > 0.0 ? sum / area : 0.0;
            bits[y * dw + x] = (uint16_t)((unsigned)lround(average * 15.0) << 11);
        }
    }
}

}  // namespace

// A toggle whose state is pathOverlayShown in the map. The image is built anew each time it is
// switched on. Each early return on that path leaves the state off, so a failed attempt changes
// nothing and the next call tries again.
void MapTogglePathOverlay() {
    Map* map = MapCurrent();
    if (!map)
        return;
    if (map->pathOverlayShown) {
        map->pathOverlayShown = false;
        if (map->terrain)
            TerrainSetDisplayMode(map->terrain, 0);
        return;
    }
    // A map without path planes (an empty map) has nothing to show.
    if (!map->path || !map->terrain || !map->path->staticData->mapCount)
        return;
    uint32_t dims[2] = {0, 0};
    TArray<uint8_t> tiles;
    PathGetTileMap(map->path, dims, &tiles);
    if (!dims[0] || !dims[1])
        return;
    // The larger dimension decides the side of a square image, which meets both demands of
    // PathOverlayImage: power-of-two sides, and neither one smaller than the tile map.
    const unsigned side = NextPow2(dims[0] > dims[1] ? dims[0] : dims[1]);
    const uint32_t dstDims[2] = {side, side};
    TArray<uint16_t> image;
    if (!image.SetCount(side * side))
        return;
    PathOverlayImage(tiles.Ptr(), dims, dstDims, image.Ptr());
    void* levels[1] = {image.Ptr()};
    HGrTexture texture = GrTextureCreate(levels, GR_FORMAT_RGB_565, Coord2u{side, side}, 1, GR_TEXTURE_NO_MIPMAPS);
    if (!texture)
        return;
    TerrainSetOverlayTexture(map->terrain, texture);
    // Gives up this function's own handle, which has to wait until the terrain has been handed the
    // texture.
    HandleClose(texture);
    map->pathOverlayShown = true;
    TerrainSetDisplayMode(map->terrain, 1);
}

void MapToggleTerrainDebug() {
    if (Map* map = MapCurrent())
        if (map->terrain)
            TerrainToggleDebug(map->terrain);
}

void MapPropsCycleDisplay() {
    if (Map* map = MapCurrent())
        if (map->props)
            PropsCycleDisplay(map->props);
}

void MapLogOcclusionDev() {
    OccludersLogDevOnly();
}

// ---- forwards ----

void MapEnvFade(unsigned fromTag, unsigned toTag, float seconds) {
    if (Map* map = MapCurrent())
        if (map->environment)
            EnvFade(map->environment, fromTag, toTag, seconds);
}

void MapGetEnvironmentValues(unsigned type, uint32_t out[5]) {
    // Cleared first, so a missing map, a missing environment or an unknown type leaves five zero
    // words and no uninitialised ones.
    memset(out, 0, 5 * sizeof(uint32_t));
    Map* map = MapCurrent();
    switch (type) {
        case 0:
            if (map && map->environment)
                EnvGetLightValues(map->environment, out);
            break;
        case 1:
            if (map && map->environment)
                EnvGetBaseLightValues(map->environment, out);
            break;
        default:
            AssertFail("No valid case for switch variable 'type'", __FILE__, __LINE__);
            break;
    }
}

// Works without a current map, since the zone is not part of one. A zone set here lasts only until
// MapRender next binds sky models, because that step ends with zone 0.
void MapSetEnvironmentLight(unsigned zone) {
    EnvSetLightZone(zone);
}

uint32_t MapGetEnvironmentFlags() {
    Map* map = MapCurrent();
    return map && map->environment ? EnvGetWaterTechnique(map->environment) : 0;
}

// A result of 0 stands both for water at height 0 and for no water at all.
float MapGetWaterHeight() {
    Map* map = MapCurrent();
    return map && map->water ? WaterGetHeight(map->water) : 0.0f;
}

bool MapTerrainCursorInit(TerrainCursor* cursor, const uint32_t tileRect[4]) {
    Map* map = MapCurrent();
    if (!map || !map->terrain)
        return false;
    TerrainCursorInit(cursor, map->terrain, tileRect);
    return true;
}

// Turns a prop's key into the index that the props layer works with. The result is -1 without a
// map or props layer as well, so callers need just one test.
int MapPropFindKey(unsigned key) {
    Map* map = MapCurrent();
    return map && map->props ? PropsFindKey(map->props, key) : -1;
}

void MapSetTerrainBudget(unsigned index) {
    if (Map* map = MapCurrent())
        if (map->terrain)
            TerrainSetBudget(map->terrain, index);
}

void MapSetTerrainUpdates(bool on) {
    if (Map* map = MapCurrent())
        if (map->terrain)
            TerrainSetUpdating(map->terrain, on);
}

// Takes an index, not a key. A result of MapPropFindKey has to be checked for -1 before it is
// passed here, since the unsigned parameter would turn it into a huge index.
const wchar_t* MapPropGetFileName(unsigned index) {
    Map* map = MapCurrent();
    return map && map->props ? PropsGetFileName(map->props, index) : nullptr;
}

void MapPropPlaySequence(unsigned key, unsigned sequenceId, unsigned flags) {
    const int index = MapPropFindKey(key);
    // An index other than -1 proves that there is a current map with a props layer, so the
    // pointers are followed without another test. The three functions below rely on the same
    // reasoning.
    if (index != -1)
        PropsPlaySequence(MapCurrent()->props, (unsigned)index, sequenceId, flags);
}

void MapPropRestoreBlitTexture(unsigned key, unsigned slot) {
    const int index = MapPropFindKey(key);
    if (index != -1)
        PropsRestoreBlitTexture(MapCurrent()->props, (unsigned)index, slot);
}

void MapPropSetRecord(unsigned key, const float tint[5]) {
    const int index = MapPropFindKey(key);
    if (index != -1)
        PropsSetTint(MapCurrent()->props, (unsigned)index, tint);
}

void MapPropSetPair(unsigned key, uint32_t parameter, MapPropPainterProc painter) {
    const int index = MapPropFindKey(key);
    if (index != -1)
        PropsSetPainter(MapCurrent()->props, (unsigned)index, parameter, painter);
}

void MapStartFireworks(const wchar_t* const textures[4], const wchar_t* skyTexture, const wchar_t* sound,
                       unsigned palette) {
    if (Map* map = MapCurrent())
        if (map->environment)
            EnvStartFireworks(map->environment, textures, skyTexture, sound, palette);
}

void MapStopFireworks() {
    if (Map* map = MapCurrent())
        if (map->environment)
            EnvStopFireworks(map->environment);
}

HGrTextureCube MapGetCubeMap(const MathVec3* point) {
    Map* map = MapCurrent();
    return map && map->cubeMap ? CubeMapFindNearest(map->cubeMap, point) : nullptr;
}

HGrTextureCube MapGetCubeMapTexture(unsigned kind) {
    Map* map = MapCurrent();
    return map && map->cubeMap ? CubeMapGetTexture(map->cubeMap, kind) : nullptr;
}

// The count is set to 0 before the map is looked up, so a null result always comes with a count of
// 0. outCount itself is required.
const uint32_t* MapGetTerrainTileIds(uint32_t* outCount) {
    *outCount = 0;
    Map* map = MapCurrent();
    return map && map->terrain ? TerrainGetTileIds(map->terrain, outCount) : nullptr;
}

const uint16_t* MapGetTerrainTileColors(uint32_t* outCount) {
    *outCount = 0;
    Map* map = MapCurrent();
    return map && map->terrain ? TerrainGetTileColors(map->terrain, outCount) : nullptr;
}

bool MapTerrainRectCursorInit(TerrainCursor* cursor, const uint32_t tileRect[4]) {
    Map* map = MapCurrent();
    if (!map || !map->terrain)
        return false;
    TerrainRectCursorInit(cursor, map->terrain, tileRect);
    return true;
}

// outLevel may be null, unlike the counts of the two tile functions above; when given, it reads 0
// if there is no terrain.
HGrTexture MapGetTerrainLightTexture(const uint32_t tileCoord[2], int* outLevel) {
    if (outLevel)
        *outLevel = 0;
    Map* map = MapCurrent();
    return map && map->terrain ? TerrainGetLightTexture(map->terrain, tileCoord, outLevel)
                               : nullptr;
}

bool MapGetTerrainVertexRect(uint32_t out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    Map* map = MapCurrent();
    if (!map || !map->terrain)
        return false;
    TerrainGetVertexRect(out, map->terrain);
    return true;
}

// Only vertexRect is required. Without a terrain it is zeroed, while centre and size are left as
// the caller had them, so they mean nothing after that false result.
bool MapGetTerrainVertices(const float worldRect[4], unsigned alignment, uint32_t vertexRect[4], uint32_t centre[2],
                           uint32_t size[2]) {
    ASSERT_MSG(vertexRect, "vertexRect");
    if (!vertexRect)
        return false;
    Map* map = MapCurrent();
    if (!map || !map->terrain) {
        vertexRect[0] = vertexRect[1] = vertexRect[2] = vertexRect[3] = 0;
        return false;
    }
    return TerrainGetVertices(map->terrain, worldRect, alignment, vertexRect, centre, size);
}
