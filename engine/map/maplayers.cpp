// The map layer catalogue: one row of handlers per layer id, each calling
// its layer's owner and keeping the map record's slot, and the layer lists
// of the map types (see mapdata.h).
//
// A load handler reports whether its layer's object was made; the loader
// turns a failure into the "corrupt" line of the chunk.  An absent layer
// leaves its slot empty.  A destroy handler of an empty slot does nothing,
// and a handler that hands one
// layer to another (terrain to the zones, environment to the sounds) does so
// only when both exist.
#include "engine/map/mapdata.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/map/collision/collision.h"
#include "engine/map/cubemap/cubemap.h"
#include "engine/map/environment/env.h"
#include "engine/map/locations/locations.h"
#include "engine/map/maplights.h"
#include "engine/map/mapvis.h"
#include "engine/map/occluders/occluders.h"
#include "engine/map/path/path.h"
#include "engine/map/pathengine/pe.h"
#include "engine/map/props/props.h"
#include "engine/map/shore/shore.h"
#include "engine/map/sight/sight.h"
#include "engine/map/sound/mapsound.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/water/water.h"
#include "engine/map/zones/zones.h"

namespace {


// Adapts the owner of each layer to the common handler signatures and gathers the handlers in
// s_chunkInfo, which MapDataLoad, MapDataCreate, MapDataUnload and MapDataBloat index through the
// lists at the end. Handlers share no state but the Map they fill, or the MapBloatState while
// bloating: the parameters come early and are passed to most later owners. Bloat handlers for
// props, zones, collision and terrain import their own output into the state, where the path and
// sight handlers pick it up. The order of the lists is what makes these objects available in time.
// Many handlers accept the Bloated stage alone and use this check to refuse others.
bool BloatedOnly(unsigned stage) {
    if (stage == MAP_STAGE_BLOAT)
        return true;
    // The wrong stage is a caller's mistake, so it asserts; the false result then lets the handler
    // fail in the ordinary way.
    AssertFail("No valid case for switch variable 'stage'", __FILE__, __LINE__);
    return false;
}

// Flattens the rectangle into the order x0, y0, x1, y1 that TerrainCreate and TerrainImport are
// given here.
void RectOf(const MapParams& params, float rect[4]) {
    rect[0] = params.rect.x0;
    rect[1] = params.rect.y0;
    rect[2] = params.rect.x1;
    rect[3] = params.rect.y1;
}

// ---- Header (0) ----

int HeaderLoad(unsigned, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data, const wchar_t*,
               MsProgress*, Map*) {
    // A pure check: the header leaves nothing in the map, which is why its row needs no destroy
    // handler.
    return MapHeaderCheck(size, data);
}

int HeaderWrite(unsigned, unsigned, const Map*, TArray<uint8_t>* bytes) {
    // Nothing is taken from the map, so the header is the same whichever map is written.
    MapHeaderWrite(bytes);
    return 1;
}

// ---- Terrain (2) ----

void TerrainRowCreate(const float*, unsigned mapType, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(mapType == MAP_TYPE_CLIENT, "Client cannot create server maps");
    // The slot must be empty, because the assignment below would lose an object already in it. The
    // other rows that assert their slot do so for the same reason.
    ASSERT_MSG(!map->terrain, "!map->terrain");
    float rect[4];
    RectOf(map->params, rect);
    map->terrain = TerrainCreate(rect, map->params.flags);
    ASSERT_MSG(map->terrain, "map->terrain");
    // The zones come before the terrain in the lists that hold both, so the terrain is handed over
    // here, once it exists.
    if (map->zones)
        ZonesSetTerrain(map->zones, map->terrain);
}

int TerrainRowDestroy(unsigned, Map* map) {
    if (map->terrain)
        TerrainDestroy(map->terrain);
    // The slot is cleared after the object is freed, so a second call finds nothing to destroy.
    map->terrain = nullptr;
    return 1;
}

int TerrainRowLoad(unsigned stage, const wchar_t*, unsigned mapType, uintptr_t, unsigned size, const uint8_t* data,
                   const wchar_t* deps, MsProgress* progress, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->terrain, "!map->terrain");
    // A server map asserts, while the edit and full types fail below by result alone; only a
    // client map gets a terrain here.
    if (mapType == MAP_TYPE_SERVER) {
        AssertFail("Clients cannot create server maps", __FILE__, __LINE__);
        return 0;
    }
    if (mapType != MAP_TYPE_CLIENT)
        return 0;
    float rect[4];
    RectOf(map->params, rect);
    // Size, data and names are all required. If one is lacking the slot stays null and the result
    // is 0, which the loader logs as a corrupt chunk.
    if (size && data && deps)
        map->terrain = TerrainImport(rect, map->params.flags, size, data, deps, progress);
    if (map->terrain && map->zones)
        ZonesSetTerrain(map->zones, map->terrain);
    return map->terrain != nullptr;
}

int TerrainRowBloat(unsigned stage, unsigned mapType, unsigned size, const uint8_t* data, const wchar_t* deps,
                    MapBloatState* state, MsProgress* progress, TArray<uint8_t>* dst) {
    // Success without output makes MapDataBloat copy the source chunk, so for other target stages
    // the layer passes through unchanged. The other bloat handlers that test the stage do the
    // same.
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    if (mapType != MAP_TYPE_CLIENT && mapType != MAP_TYPE_FULL) {
        AssertFail("Clients cannot bloat server maps", __FILE__, __LINE__);
        return 0;
    }
    // The conversion and the import of its result each take half of the layer's progress.
    MsProgressPush(progress, 0.5f);
    // Marks where this layer's bytes begin. If 8 bytes were there and 1000 are added, the import
    // gets 1000 bytes from offset 8.
    const unsigned before = dst->Count();
    if (!TerrainBloatData(state, size, data, progress, dst)) {
        MsProgressPop(progress);
        return 0;
    }
    MsProgressPop(progress);
    MsProgressPush(progress, 0.5f);
    float rect[4];
    RectOf(state->params, rect);
    // Imports the bytes just written, which both proves them and gives PathRowBloat its terrain.
    // Without names no terrain is made and this row still succeeds, but PathRowBloat then fails if
    // the map has path data.
    if (dst->Count() > before && deps)
        state->terrain = TerrainImport(rect, state->params.flags, dst->Count() - before, dst->Ptr() + before, deps,
                                       progress);
    // As in loading, the zones in the state were made earlier and learn of the terrain now.
    if (state->terrain && state->zones)
        ZonesSetTerrain(state->zones, state->terrain);
    MsProgressPop(progress);
    // Bloated data that its own import refuses would never load.
    return state->terrain || !deps ? 1 : 0;
}

// ---- Zones (3) ----

void ZonesRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->zones, "!map->zones");
    // The zones are made from the parameters alone; the terrain is attached later by its own row.
    map->zones = ZonesCreate(&map->params, map->params.flags);
}

int ZonesRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->zones)
        ZonesDestroy(map->zones);
    map->zones = nullptr;
    return 1;
}

int ZonesRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                 const wchar_t* deps, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->zones, "!map->zones");
    // The names are passed on even when null, so ZonesImport decides whether the layer can do
    // without them.
    map->zones = ZonesImport(&map->params, map->params.flags, size, data, deps);
    return map->zones != nullptr;
}

int ZonesRowBloat(unsigned stage, unsigned, unsigned size, const uint8_t* data, const wchar_t* deps,
                  MapBloatState* state, MsProgress*, TArray<uint8_t>* dst) {
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    const unsigned before = dst->Count();
    // The whole state goes along, so the conversion can see the parameters and the props, which
    // stand before the zones in the lists.
    if (!ZonesBloatData(state, state->params.flags, size, data, dst))
        return 0;
    // The pointer is taken after the conversion, because appending may have moved the buffer; one
    // taken beforehand could be stale.
    state->zones = ZonesImport(&state->params, state->params.flags, dst->Count() - before, dst->Ptr() + before,
                               deps);
    // Data that cannot be imported again fail the layer here, during bloating, instead of at the
    // next load.
    return state->zones != nullptr;
}

// ---- Props (4) ----

void PropsRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->props, "!map->props");
    // The props of an empty map need nothing but the parameters, which the lists put before them.
    map->props = PropsCreate(&map->params);
}

int PropsRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->props)
        PropsDestroy(map->props);
    map->props = nullptr;
    return 1;
}

int PropsRowLoad(unsigned stage, const wchar_t*, unsigned mapType, uintptr_t, unsigned size, const uint8_t* data,
                 const wchar_t* deps, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->props, "!map->props");
    // Only the client type imports props in this handler; any other type asserts and the load
    // fails.
    if (mapType != MAP_TYPE_CLIENT) {
        AssertFail("Only clients can bloat client maps", __FILE__, __LINE__);
        return 0;
    }
    // The last argument is 0 for a loaded map, while PropsRowBloat passes 1 for its temporary
    // import.
    map->props = PropsImport(&map->params, size, data, deps, 0);
    return map->props != nullptr;
}

int PropsRowBloat(unsigned stage, unsigned mapType, unsigned size, const uint8_t* data, const wchar_t* deps,
                  MapBloatState* state, MsProgress* progress, TArray<uint8_t>* dst) {
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    // Unlike the load handler, this one refuses just the server type, so edit and full maps get
    // through.
    if (mapType == MAP_TYPE_SERVER) {
        AssertFail("Only servers can bloat server maps", __FILE__, __LINE__);
        return 0;
    }
    const unsigned before = dst->Count();
    // Nine tenths of the layer's progress go to the conversion and one tenth to the import that
    // follows.
    MsProgressPush(progress, 0.9f);
    bool ok = PropsBloat(size, data, deps, progress, dst);
    // Popped before the result is tested, so the push is matched on the failing path as well.
    MsProgressPop(progress);
    if (!ok)
        return 0;
    MsProgressPush(progress, 0.1f);
    // These props live in the state until the end of the bloat; PathRowBloat and SightRowBloat
    // both refuse to work without them.
    state->props = PropsImport(&state->params, dst->Count() - before, dst->Ptr() + before, deps, 1);
    MsProgressPop(progress);
    return state->props != nullptr;
}

// ---- Water (6) ----

void WaterRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->water, "!map->water");
    // An empty water layer takes nothing from the map, not even the parameters.
    map->water = WaterCreate();
}

int WaterRowDestroy(unsigned, Map* map) {
    if (map->water)
        WaterDestroy(map->water);
    map->water = nullptr;
    return 1;
}

int WaterRowLoad(unsigned, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                 const wchar_t* deps, MsProgress*, Map* map) {
    ASSERT_MSG(!map->water, "!map->water");
    // No stage test here: the same import serves whatever stage the loader passes. The row has no
    // bloat handler either, so its chunk is copied as it is.
    map->water = WaterImport(size, data, deps);
    return map->water != nullptr;
}

// ---- Mission (7) ----

void MissionRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    // The mission is held by value in the map, so there is no slot to assert and no destroy
    // handler in the row.
    MapMissionCreate(&map->mission);
}

int MissionRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                   const wchar_t*, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    // The owner's result is returned directly, since there is no pointer that could show whether
    // the load worked.
    return MapMissionLoad(&map->mission, size, data);
}

// ---- Path (8) ----

void PathRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->path, "!map->path");
    // An absent path layer still gets one start point, at the origin, so the path is created with
    // a count of 1.
    const MapPoint start = {0.0f, 0.0f, 0};
    map->path = PathCreate(map->params.layerWords, 1, &start);
}

int PathRowDestroy(unsigned, Map* map) {
    if (map->path)
        PathDestroy(map->path);
    map->path = nullptr;
    return 1;
}

int PathRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                const wchar_t*, MsProgress* progress, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->path, "!map->path");
    // layerWords comes from the map parameters, so they have to be loaded first; PathRowCreate and
    // the sight handlers use it too.
    map->path = PathLoad(map->params.layerWords, size, data, progress);
    return map->path != nullptr;
}

int PathRowBloat(unsigned stage, unsigned mapType, unsigned size, const uint8_t* data, const wchar_t*,
                 MapBloatState* state, MsProgress* progress, TArray<uint8_t>* dst) {
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    if (mapType == MAP_TYPE_SERVER) {
        AssertFail("Only servers can bloat server maps", __FILE__, __LINE__);
        return 0;
    }
    // Terrain and props are required. Zones and collision are passed on as they are and may be
    // null, for instance when the file has no such chunks.
    if (!state->terrain || !state->props)
        return 0;
    return PathBloat(MapParamsContentLevel(state->params), state, state->params.flags, size, data, state->terrain,
                     state->props, state->zones, state->collision, progress, dst);
}

// ---- Environment (9) ----

void EnvRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    // The environment relies on the terrain layer standing before it in the list; moving it
    // forward would trip this assertion.
    ASSERT_MSG(map->terrain, "map->terrain");
    map->environment = EnvCreate(&map->params);
}

int EnvRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->environment)
        EnvDestroy(map->environment);
    map->environment = nullptr;
    return 1;
}

int EnvRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
               const wchar_t* deps, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    // Terrain and water stand before the environment in the lists that hold it, so their slots are
    // already settled. They are passed without a test and can be null.
    map->environment = EnvImport(&map->params, size, data, deps, map->terrain, map->water);
    // The zones were loaded long before and could not be given the environment then, so they
    // receive it here.
    if (map->environment && map->zones)
        ZonesSetEnvironment(map->zones, map->environment);
    return map->environment != nullptr;
}

// ---- Locations (10) ----

void LocationsRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->locations, "!map->locations");
    // The empty form needs neither size nor parameters.
    map->locations = LocationsCreate();
}

int LocationsRowDestroy(unsigned, Map* map) {
    if (map->locations)
        LocationsDestroy(map->locations);
    map->locations = nullptr;
    return 1;
}

int LocationsRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                     const wchar_t*, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->locations, "!map->locations");
    // An unusable chunk leaves the slot null and fails the whole map; only an absent chunk leads
    // to the empty form.
    map->locations = LocationsLoad(size, data);
    return map->locations != nullptr;
}

int LocationsRowBloat(unsigned stage, unsigned mapType, unsigned size, const uint8_t* data, const wchar_t*,
                      MapBloatState*, MsProgress*, TArray<uint8_t>* dst) {
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    if (mapType == MAP_TYPE_SERVER) {
        AssertFail("Only servers can bloat server maps", __FILE__, __LINE__);
        return 0;
    }
    // Converts on its own, without the state, so its place among the other layers does not matter
    // while bloating.
    return LocationsBloat(size, data, dst);
}

// ---- Map Parameters (12) ----

void ParamsRowCreate(const float* dims, unsigned, unsigned, MsProgress*, Map* map) {
    // The one create handler that reads dims. The others that need a size take it from the
    // parameters set here, so this row has to run before them.
    MapParamsCreate(&map->params, dims);
}

int ParamsRowLoad(unsigned, const wchar_t* fileName, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                  const wchar_t*, MsProgress*, Map* map) {
    // The parameters are filled in place inside the record. The file name goes along, which the
    // other load handlers ignore.
    return MapParamsLoad(&map->params, fileName, size, data);
}

int ParamsRowBloat(unsigned stage, unsigned, unsigned size, const uint8_t* data, const wchar_t*,
                   MapBloatState* state, MsProgress*, TArray<uint8_t>*) {
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    // Reads the parameters into the state for later layers and writes nothing, so the chunk itself
    // is copied unchanged. A fixed name stands in for the file name, which bloat handlers are not
    // given.
    return MapParamsLoad(&state->params, MAP_PARAMS_BLOAT_NAME, size, data);
}

// ---- Collision (14) ----

void CollisionRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->collision, "!map->collision");
    // Absent collision data give an empty object and not a null slot.
    map->collision = CollisionCreate();
}

int CollisionRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->collision)
        CollisionDestroy(map->collision);
    map->collision = nullptr;
    return 1;
}

int CollisionRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                     const wchar_t*, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    // The final argument is 0 here and 1 in CollisionRowBloat, where the object goes into the
    // state.
    map->collision = CollisionLoad(size, data, 0);
    return map->collision != nullptr;
}

int CollisionRowBloat(unsigned stage, unsigned mapType, unsigned size, const uint8_t* data, const wchar_t*,
                      MapBloatState* state, MsProgress*, TArray<uint8_t>* dst) {
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    if (mapType != MAP_TYPE_CLIENT && mapType != MAP_TYPE_FULL) {
        AssertFail("Cannot bloat server collision data", __FILE__, __LINE__);
        return 0;
    }
    const unsigned before = dst->Count();
    // The data need no conversion. They are copied here so that the object can be read from the
    // destination buffer, just like the output of the other bloat handlers.
    if (size && data)
        dst->Append(data, size);
    // With no source bytes the size is 0, and CollisionLoad decides whether that is acceptable.
    // The object is kept for PathRowBloat.
    state->collision = CollisionLoad(dst->Count() - before, dst->Ptr() + before, 1);
    return state->collision != nullptr;
}

// ---- Light (15) ----

void LightRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    map->light = MapLightsCreate();
}

int LightRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->light)
        MapLightsDestroy(map->light);
    map->light = nullptr;
    return 1;
}

int LightRowLoad(unsigned, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                 const wchar_t*, MsProgress*, Map* map) {
    map->light = MapLightsCreate();
    // The set is made first and filled afterwards, so a failure here leaves an object to free,
    // where most other rows are left with a null pointer.
    if (MapLightsLoad(map->light, size, data))
        return 1;
    // A set that could not take its data is not kept (the loader destroys
    // only the layers before this one).
    if (map->light)
        MapLightsDestroy(map->light);
    map->light = nullptr;
    return 0;
}

// ---- Shore (16) ----

void ShoreRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->shore, "!map->shore");
    // Built from the parameters alone; no terrain or water is handed over, although both come
    // earlier in the lists.
    map->shore = ShoreCreate(&map->params);
}

int ShoreRowDestroy(unsigned, Map* map) {
    if (map->shore)
        ShoreDestroy(map->shore);
    map->shore = nullptr;
    return 1;
}

int ShoreRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                 const wchar_t* deps, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->shore, "!map->shore");
    // The names are optional at this point: a null list is passed on and the import's result
    // decides.
    map->shore = ShoreImport(&map->params, size, data, deps);
    return map->shore != nullptr;
}

// ---- Sight (17) ----

void SightRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->sight, "!map->sight");
    // Takes layerWords both by itself and within the parameters, the same pair SightImport gets
    // when the layer has data.
    map->sight = SightCreate(map->params.layerWords, &map->params);
}

int SightRowDestroy(unsigned, Map* map) {
    if (map->sight)
        SightDestroy(map->sight);
    map->sight = nullptr;
    return 1;
}

int SightRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                 const wchar_t*, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->sight, "!map->sight");
    map->sight = SightImport(map->params.layerWords, &map->params, size, data);
    return map->sight != nullptr;
}

int SightRowBloat(unsigned stage, unsigned mapType, unsigned size, const uint8_t* data, const wchar_t*,
                  MapBloatState* state, MsProgress* progress, TArray<uint8_t>* dst) {
    if (stage != MAP_STAGE_BLOAT)
        return 1;
    if (mapType == MAP_TYPE_SERVER) {
        AssertFail("Only servers can bloat server maps", __FILE__, __LINE__);
        return 0;
    }
    // Props are required, so bloating a file with sight data but no props fails. Zones are
    // optional here, and terrain is not asked for.
    if (!state->props)
        return 0;
    return SightBloat(state, state->params.flags, size, data, state->props, state->zones, progress, dst);
}

// ---- Sound (18) ----

void SoundRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    // Without an environment the slot is left empty and creation still counts as done, so users of
    // the map must expect a null sound. The environment stands before the sounds in the lists that
    // hold both.
    map->sound = map->environment ? MapSoundCreate(&map->params, map->environment) : nullptr;
}

int SoundRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->sound)
        MapSoundDestroy(map->sound);
    map->sound = nullptr;
    return 1;
}

int SoundRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                 const wchar_t* deps, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    // An import that fails is an error for the whole map, unlike the empty slot the create handler
    // may leave.
    map->sound = MapSoundImport(&map->params, size, data, deps);
    return map->sound != nullptr;
}

// ---- CubeMap (19) ----

void CubeMapRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    // Created without the map parameters, so this row depends on no earlier layer.
    map->cubeMap = CubeMapCreate();
}

int CubeMapRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->cubeMap)
        CubeMapDestroy(map->cubeMap);
    map->cubeMap = nullptr;
    return 1;
}

int CubeMapRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                   const wchar_t* deps, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    // Data and names go to the import together; a null result is reported as a corrupt chunk.
    map->cubeMap = CubeMapImport(size, data, deps);
    return map->cubeMap != nullptr;
}

// ---- VisData (20) ----

void VisDataRowCreate(const float*, unsigned, unsigned, MsProgress*, Map*) {}

int VisDataRowDestroy(unsigned, Map* map) {
    // An empty slot is ordinary here: the create handler makes nothing and the load handler
    // accepts a null result.
    if (map->visData)
        MapVisDataFree(map->visData);
    map->visData = nullptr;
    return 1;
}

int VisDataRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                   const wchar_t*, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    // The slot may end up null after a successful load, so code that uses visData has to test it
    // first.
    map->visData = MapVisDataLoad(&map->params, size, data);
    return 1;       // unusable data only leave the map without VisData
}

// ---- Occluders (21) ----

void OccludersRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    // As with the cube map, the empty form needs nothing from the rest of the map.
    map->occluders = OccludersCreate();
}

int OccludersRowDestroy(unsigned stage, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    if (map->occluders)
        OccludersDestroy(map->occluders);
    map->occluders = nullptr;
    return 1;
}

int OccludersRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
                     const wchar_t* deps, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    // Unlike VisData, occluders that cannot be imported make the load fail.
    map->occluders = OccludersImport(size, data, deps);
    return map->occluders != nullptr;
}

// ---- PathEngine (22) ----

void PeRowCreate(const float*, unsigned, unsigned, MsProgress*, Map* map) {
    ASSERT_MSG(!map->pathEngine, "!map->pathEngine");
    // An empty object stands in when the file has no chunk for this layer, so the slot is filled
    // either way after a successful load.
    map->pathEngine = PeCreate();
}

int PeRowDestroy(unsigned, Map* map) {
    if (map->pathEngine)
        PeDestroy(map->pathEngine);
    map->pathEngine = nullptr;
    return 1;
}

int PeRowLoad(unsigned stage, const wchar_t*, unsigned, uintptr_t, unsigned size, const uint8_t* data,
              const wchar_t*, MsProgress*, Map* map) {
    if (!BloatedOnly(stage))
        return 0;
    ASSERT_MSG(!map->pathEngine, "!map->pathEngine");
    // The chunk alone is enough: no parameters, names or other layers are used.
    map->pathEngine = PeLoad(size, data);
    return map->pathEngine != nullptr;
}

int PeRowBloat(unsigned, unsigned, unsigned size, const uint8_t* data, const wchar_t*, MapBloatState*, MsProgress*,
               TArray<uint8_t>* dst) {
    // A plain copy is right for every target stage, so the stage is not tested. An empty or absent
    // source leaves the buffer as it was.
    if (size && data)
        dst->Append(data, size);
    return 1;
}

// The order carries the dependencies. Parameters (12) follow the header because most later layers
// read them; props (4), zones (3), collision (14) and terrain (2) precede path (8) and sight (17),
// which need them while bloating; terrain and water (6) precede the environment (9), and that
// precedes the sounds (18). Move an entry only if these still hold.
const MapTypeLayer s_clientLayers[] = {{0, 0},  {12, 0}, {4, 0},  {3, 0},  {14, 0}, {19, 0}, {2, 0},
                                       {7, 0},  {6, 0},  {8, 0},  {9, 0},  {10, 0}, {15, 0}, {16, 0},
                                       {17, 0}, {18, 0}, {20, 0}, {21, 0}, {22, 0}};
// The client order with layer 1 added after the parameters and layer 13 at the end, 21 entries in
// all. The edit and full types share it, so a change here affects both.
const MapTypeLayer s_editLayers[] = {{0, 0},  {12, 0}, {1, 0},  {4, 0},  {3, 0},  {14, 0}, {19, 0},
                                     {2, 0},  {7, 0},  {6, 0},  {8, 0},  {9, 0},  {10, 0}, {15, 0},
                                     {16, 0}, {17, 0}, {18, 0}, {20, 0}, {21, 0}, {22, 0}, {13, 0}};
// Nine layers, with no zones, collision or environment. The flag 1 on props (4) and terrain (2)
// makes MapDataBloat ignore their dependency lists.
const MapTypeLayer s_serverLayers[] = {{0, 0}, {12, 0}, {4, 1}, {2, 1}, {7, 0}, {8, 0}, {10, 0}, {17, 0}, {22, 0}};

}  // namespace

// A row's position is its layer id and so part of the chunk ids in files. The rows without
// handlers keep later ids in place: dropping row 5 would make Water answer to 5 instead of 6. A
// null create makes an absent chunk an error, and a null bloat means the chunk is copied. The
// weights add up to 1: 0.5 + 0.05 + 0.15 + 0.15 + 0.1 + 0.03 + 0.02.
const ChunkInfo s_chunkInfo[MAP_LAYERS] = {
    {nullptr, nullptr, HeaderLoad, nullptr, HeaderWrite, nullptr, nullptr, nullptr, 0.0f, L"Header"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Editor (old)"},
    {TerrainRowCreate, TerrainRowDestroy, TerrainRowLoad, nullptr, nullptr, nullptr, TerrainRowBloat, nullptr, 0.5f,
     L"Terrain"},
    {ZonesRowCreate, ZonesRowDestroy, ZonesRowLoad, nullptr, nullptr, nullptr, ZonesRowBloat, nullptr, 0.05f,
     L"Zones"},
    {PropsRowCreate, PropsRowDestroy, PropsRowLoad, nullptr, nullptr, nullptr, PropsRowBloat, nullptr, 0.15f,
     L"Props"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Obsolete (1)"},
    {WaterRowCreate, WaterRowDestroy, WaterRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Water"},
    {MissionRowCreate, nullptr, MissionRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Mission"},
    {PathRowCreate, PathRowDestroy, PathRowLoad, nullptr, nullptr, nullptr, PathRowBloat, nullptr, 0.15f, L"Path"},
    {EnvRowCreate, EnvRowDestroy, EnvRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Environment"},
    {LocationsRowCreate, LocationsRowDestroy, LocationsRowLoad, nullptr, nullptr, nullptr, LocationsRowBloat,
     nullptr, 0.0f, L"Locations"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Obsolete (2)"},
    {ParamsRowCreate, nullptr, ParamsRowLoad, nullptr, nullptr, nullptr, ParamsRowBloat, nullptr, 0.0f,
     L"Map Parameters"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Editor"},
    {CollisionRowCreate, CollisionRowDestroy, CollisionRowLoad, nullptr, nullptr, nullptr, CollisionRowBloat,
     nullptr, 0.0f, L"Collision"},
    {LightRowCreate, LightRowDestroy, LightRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Light"},
    {ShoreRowCreate, ShoreRowDestroy, ShoreRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Shore"},
    {SightRowCreate, SightRowDestroy, SightRowLoad, nullptr, nullptr, nullptr, SightRowBloat, nullptr, 0.1f,
     L"Sight"},
    {SoundRowCreate, SoundRowDestroy, SoundRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, L"Sound"},
    {CubeMapRowCreate, CubeMapRowDestroy, CubeMapRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f,
     L"CubeMap"},
    {VisDataRowCreate, VisDataRowDestroy, VisDataRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.03f,
     L"VisData"},
    {OccludersRowCreate, OccludersRowDestroy, OccludersRowLoad, nullptr, nullptr, nullptr, nullptr, nullptr, 0.02f,
     L"Occluders"},
    {PeRowCreate, PeRowDestroy, PeRowLoad, nullptr, nullptr, nullptr, PeRowBloat, nullptr, 0.0f, L"PathEngine"},
};

// Indexed by MAP_TYPE_CLIENT, EDIT, SERVER and FULL, so the order is fixed. Counts are computed
// from the lists and follow any change to them. Edit and full maps differ only in load stage, Raw
// against Bloated, and the last column is the container type a bloated file is written with: 3 for
// client maps, 1 for the rest.
const MapTypeInfo s_mapTypes[MAP_TYPES] = {
    {sizeof(s_clientLayers) / sizeof(s_clientLayers[0]), s_clientLayers, MAP_STAGE_BLOAT, 3},
    {sizeof(s_editLayers) / sizeof(s_editLayers[0]), s_editLayers, MAP_STAGE_RAW, 1},
    {sizeof(s_serverLayers) / sizeof(s_serverLayers[0]), s_serverLayers, MAP_STAGE_BLOAT, 1},
    {sizeof(s_editLayers) / sizeof(s_editLayers[0]), s_editLayers, MAP_STAGE_BLOAT, 1},
};
