// Lights, light zones and the light-slot table.
//
// Placing a light: an enabled omni light of finite range in a partitioned
// zone lives in the zone's partition as a circle of its far distance around
// its position; every other enabled light lives in the zone's list
// (directional at the front, omni at the end); a disabled light is in
// neither.  Choosing the lights of a submodel walks the list, then, for omni
// lights, the partition's chunks under the submodel's bound, and gives each
// light that reaches the bound a slot.
//
// The slot table is program-wide: GR_LIGHT_SLOTS entries in least recently
// used order.  A light remembers the slot it last had, so an unchanged light
// finds its entry still holding it and costs no record; a released entry
// goes to the front and is reused first.  The global and default zone
// pointers hold no reference: the global zone lives as long as its lights
// (and whatever else holds it), and a destroyed zone takes itself out of
// both.
#include "engine/gr/grlight.h"
#include <math.h>
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grint.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtrans.h"
#include "engine/services/partition.h"

const float UNATTENUATING_NEAR_DIST = INFINITY;

namespace {

const unsigned GRLT_KEY = HandleKey("grlt");
const unsigned GRLZ_KEY = HandleKey("grlz");

}  // namespace

class GrLight : public CRefObject {
public:
    GrLight();
    ~GrLight() override;
    bool IsOmni() const { return m_type != GR_LIGHT_DIRECTIONAL; }
    float GetFarDist() const { return m_farDist; }

    GrLightZone* m_zone;
    unsigned m_type;
    float m_color[3];                 // blue, green, red
    float m_ambient[3];
    MathVec3 m_vector;                // direction or position
    float m_nearDist;
    float m_farDist;
    uint32_t m_enabled;
    unsigned m_slot;
    TLink<GrLight> m_zoneLink;
    IPartition::Entry m_entry;        // tags, covered chunks and query stamps
};

class GrLightZone : public CRefObject {
public:
    explicit GrLightZone(unsigned flags);
    ~GrLightZone() override;
    void DiscardPartition();

    TList<GrLight> m_lights;
    uint32_t m_flags;
    IPartition* m_partition;
    uint32_t m_queryStamp;
};

namespace {

struct SlotEntry {
    unsigned slot;
    GrLight* light;
    TLink<SlotEntry> link;
};

GrLightZone* s_globalZone;
GrLightZone* s_defaultZone;
unsigned s_frameMaxLights;
uint32_t s_ambientColor;

// The slot table, least recently used first.
struct SlotTable {
    SlotTable() : lru(LINK_OFFSET(SlotEntry, link)) {
        for (unsigned i = 0; i < GR_LIGHT_SLOTS; ++i) {
            entry[i].slot = i;
            entry[i].light = nullptr;
            lru.LinkTail(&entry[i]);
        }
    }
    SlotEntry entry[GR_LIGHT_SLOTS];
    TList<SlotEntry> lru;
};
SlotTable& Slots() {
    static SlotTable s_table;
    return s_table;
}

void ReleaseSlot(GrLight* light) {
    SlotTable& table = Slots();
    SlotEntry& entry = table.entry[light->m_slot];
    if (entry.light == light) {
        entry.light = nullptr;
        table.lru.LinkHead(&entry);
    }
}

void SetColor(float out[3], const uint32_t* colour, float intensity) {
    uint32_t word = colour ? *colour : 0;
    for (unsigned i = 0; i < 3; ++i)
        out[i] = (float)((word >> (8 * i)) & 0xFF) * intensity / 255.0f;
}

GrLight* ResolveLight(HGrLight light) {
    GrLight* ptr = static_cast<GrLight*>(HandleGetObject(light, GRLT_KEY));
    if (!ptr)
        AssertFail("ptr", __FILE__, __LINE__);
    return ptr;
}

GrLightZone* ResolveZone(HGrLightZone zone, const char* nullText) {
    GrLightZone* ptr = static_cast<GrLightZone*>(HandleGetObject(zone, GRLZ_KEY));
    if (!ptr)
        AssertFail(nullText, __FILE__, __LINE__);
    return ptr;
}

// Puts the light where its state says it belongs (see the top of the file).
void Place(GrLight* light) {
    GrLightZone* zone = light->m_zone;
    IPartition* partition = zone->m_partition;
    if (!light->m_enabled) {
        zone->m_lights.Unlink(light);
        if (light->IsOmni() && partition)
            partition->Remove(light);
    } else if (light->IsOmni() && partition && isfinite(light->m_farDist)) {
        partition->InsertCircle(light, light->m_vector.x, light->m_vector.y, light->m_farDist);
        zone->m_lights.Unlink(light);
    } else {
        if (light->IsOmni() && partition)
            partition->Remove(light);
        if (light->IsOmni())
            zone->m_lights.LinkTail(light);
        else
            zone->m_lights.LinkHead(light);
    }
}

GrLightZone* GlobalZone() {
    if (!s_globalZone) {
        s_globalZone = new GrLightZone(0);
        if (!s_defaultZone)
            s_defaultZone = s_globalZone;
    }
    return s_globalZone;
}

HGrLight CreateLight(GrLightZone* zone, unsigned type, const uint32_t* colour, float intensity) {
    GrLight* light = new GrLight;
    light->AddRef();
    zone->AddRef();
    light->m_zone = zone;
    light->m_type = type;
    SetColor(light->m_color, colour, intensity);
    Place(light);
    HGrLight handle = static_cast<HGrLight>(HandleCreate(light, "HGrLight", GRLT_KEY));
    light->Release();
    return handle;
}

// A change of the light: its slot is freed so that it is sent again.
GrLight* BeginChange(HGrLight handle) {
    GrLight* light = ResolveLight(handle);
    if (light)
        ReleaseSlot(light);
    return light;
}

// ---- choosing ----

struct ChooseState {
    unsigned deviceId;
    const GrBound* bound;
    unsigned omni;
    uint32_t* submodelMask;
    uint32_t* batchMask;
};

void SendLight(unsigned deviceId, const GrLight* light) {
    GrDdiCmdLight* cmd = IGrDeviceAllocRecord<GrDdiCmdLight>(deviceId, GR_QUEUE_RENDER, DDI_CMD_LIGHT);
    if (!cmd)
        return;
    cmd->slot = light->m_slot;
    cmd->lightType = light->m_type;
    for (unsigned i = 0; i < 3; ++i) {
        cmd->colorA[i] = light->m_color[i];
        cmd->colorB[i] = light->m_ambient[i];
    }
    cmd->position[0] = light->m_vector.x;
    cmd->position[1] = light->m_vector.y;
    cmd->position[2] = light->m_vector.z;
    cmd->lightNear = light->m_nearDist;
    cmd->lightFar = light->m_farDist;
}

bool GiveSlot(const ChooseState& state, GrLight* light) {
    SlotTable& table = Slots();
    SlotEntry* entry = &table.entry[light->m_slot];
    if (entry->light == light) {
        table.lru.LinkTail(entry);
    } else {
        // An empty entry is taken as it is, unless this batch already drew
        // with its slot (the batch's records all run before its draws).
        if (entry->light || (*state.batchMask & (1u << entry->slot))) {
            entry = table.lru.Head();
            while (entry && (*state.batchMask & (1u << entry->slot)))
                entry = table.lru.Next(entry);
            if (!entry)
                return false;
        }
        entry->light = light;
        table.lru.LinkTail(entry);
        light->m_slot = entry->slot;
        SendLight(state.deviceId, light);
    }
    *state.submodelMask |= 1u << entry->slot;
    *state.batchMask |= 1u << entry->slot;
    return true;
}

// Whether the light reaches the submodel.
bool Reaches(const ChooseState& state, const GrLight* light) {
    if (light->IsOmni() && !state.omni)
        return false;
    if (isfinite(light->m_nearDist)) {
        float reach = light->m_farDist;
        MathVec3 min = {light->m_vector.x - reach, light->m_vector.y - reach, light->m_vector.z - reach};
        MathVec3 max = {light->m_vector.x + reach, light->m_vector.y + reach, light->m_vector.z + reach};
        if (!GrBoundOverlapsBox(state.bound, &min, &max))
            return false;
    }
    return true;
}

bool ZoneChoose(const ChooseState& state, GrLightZone* zone) {
    unsigned given = 0;
    IPartition* partition = zone->m_partition;
    for (GrLight* light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light)) {
        if (partition)
            ASSERT(!light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST);
        if (!Reaches(state, light))
            continue;
        if (!GiveSlot(state, light))
            return false;
        ++given;
    }
    if (partition && state.omni) {
        uint32_t stamp = ++zone->m_queryStamp;
        const GrBound* b = state.bound;
        float r = b->m_sphereRadius;
        PartitionRect rect = {b->m_center.x - r, b->m_center.y - r, b->m_center.x + r, b->m_center.y + r};
        partition->ForEachInRect(partition->GetChunkRect(rect));
        for (unsigned i = 0; i < partition->m_result.Count(); ++i) {
            TList<IPartition::Tag>& tags = partition->m_result[i]->m_tags;
            for (IPartition::Tag* tag = tags.Head(); tag; tag = tags.Next(tag)) {
                GrLight* light = static_cast<GrLight*>(tag->m_object);
                if (light->m_entry.m_queryMark[0] == stamp)
                    continue;
                light->m_entry.m_queryMark[0] = stamp;
                if (!Reaches(state, light))
                    continue;
                if (!GiveSlot(state, light))
                    return false;
                ++given;
            }
        }
    }
    if (given > s_frameMaxLights)
        s_frameMaxLights = given;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Objects

GrLight::GrLight()
    : m_zone(nullptr),
      m_type(GR_LIGHT_DIRECTIONAL),
      m_color(),
      m_ambient(),
      m_vector(),
      m_nearDist(UNATTENUATING_NEAR_DIST),
      m_farDist(INFINITY),
      m_enabled(1),
      m_slot(0) {}

GrLight::~GrLight() {
    if (m_zone) {
        m_zone->m_lights.Unlink(this);
        if (m_zone->m_partition)
            m_zone->m_partition->Remove(this);
        m_zone->Release();
    }
    // A later light at this address must not find the entry still its own.
    ReleaseSlot(this);
}

GrLightZone::GrLightZone(unsigned flags)
    : m_lights(LINK_OFFSET(GrLight, m_zoneLink)), m_flags(flags), m_partition(nullptr), m_queryStamp(0) {}

GrLightZone::~GrLightZone() {
    if (s_globalZone == this)
        s_globalZone = nullptr;
    if (s_defaultZone == this)
        s_defaultZone = s_globalZone;
    DiscardPartition();
}

void GrLightZone::DiscardPartition() {
    if (!m_partition)
        return;
    m_partition->Clear();
    m_partition->PartitionDestruct();
    delete m_partition;
    m_partition = nullptr;
}

// ---------------------------------------------------------------------------
// Lights

HGrLight GrLightCreate(unsigned type, const uint32_t* colour, float intensity) {
    ASSERT(PropIsInteractive());
    if (!(type < GR_LIGHTTYPES)) {
        AssertFail("type < GR_LIGHTTYPES", __FILE__, __LINE__);
        return nullptr;
    }
    return CreateLight(GlobalZone(), type, colour, intensity);
}

HGrLight GrLightCreateInZone(HGrLightZone zone, unsigned type, const uint32_t* colour, float intensity) {
    ASSERT(PropIsInteractive());
    GrLightZone* zonePtr = ResolveZone(zone, "zonePtr");
    if (!zonePtr)
        return nullptr;
    if (!(type < GR_LIGHTTYPES)) {
        AssertFail("type < GR_LIGHTTYPES", __FILE__, __LINE__);
        return nullptr;
    }
    return CreateLight(zonePtr, type, colour, intensity);
}

void GrLightSetColor(HGrLight light, const uint32_t* colour, float intensity) {
    if (GrLight* ptr = BeginChange(light))
        SetColor(ptr->m_color, colour, intensity);
}

void GrLightSetAmbient(HGrLight light, const uint32_t* colour, float intensity) {
    if (GrLight* ptr = BeginChange(light))
        SetColor(ptr->m_ambient, colour, intensity);
}

void GrLightSetDirection(HGrLight light, const MathVec3* vector, int useWorld) {
    GrLight* ptr = BeginChange(light);
    if (!ptr)
        return;
    if (!(ptr->m_type == GR_LIGHT_DIRECTIONAL)) {
        AssertFail("m_type == GR_LIGHT_DIRECTIONAL", __FILE__, __LINE__);
        return;
    }
    MathVec3 v = *vector;
    if (useWorld)
        GrMatrixTransformVector(&v, GrTransformGetMatrix(GR_TRANSFORM_WORLD), vector);
    MathNormalize3(&ptr->m_vector, v);
}

void GrLightSetPosition(HGrLight light, const MathVec3* point, int useWorld) {
    GrLight* ptr = ResolveLight(light);
    if (!ptr)
        return;
    if (!(ptr->m_type != GR_LIGHT_DIRECTIONAL)) {
        AssertFail("m_type != GR_LIGHT_DIRECTIONAL", __FILE__, __LINE__);
        return;
    }
    MathVec3 p = *point;
    if (useWorld)
        GrMatrixTransformPoint(&p, GrTransformGetMatrix(GR_TRANSFORM_WORLD), point);
    if (p.x == ptr->m_vector.x && p.y == ptr->m_vector.y && p.z == ptr->m_vector.z)
        return;
    ReleaseSlot(ptr);
    ptr->m_vector = p;
    Place(ptr);
}

void GrLightSetRange(HGrLight light, float nearDist, float farDist) {
    GrLight* ptr = ResolveLight(light);
    if (!ptr)
        return;
    if (!(ptr->m_type != GR_LIGHT_DIRECTIONAL)) {
        AssertFail("m_type != GR_LIGHT_DIRECTIONAL", __FILE__, __LINE__);
        return;
    }
    if (nearDist == ptr->m_nearDist && farDist == ptr->m_farDist)
        return;
    ReleaseSlot(ptr);
    ptr->m_nearDist = nearDist;
    ptr->m_farDist = farDist;
    Place(ptr);
}

void GrLightEnable(HGrLight light) {
    GrLight* ptr = BeginChange(light);
    if (ptr && !ptr->m_enabled) {
        ptr->m_enabled = 1;
        Place(ptr);
    }
}

void GrLightDisable(HGrLight light) {
    GrLight* ptr = BeginChange(light);
    if (ptr && ptr->m_enabled) {
        ptr->m_enabled = 0;
        Place(ptr);
    }
}

// ---------------------------------------------------------------------------
// Zones

HGrLightZone GrLightZoneCreate(unsigned flags) {
    ASSERT(PropIsInteractive());
    GrLightZone* zone = new GrLightZone(flags);
    zone->AddRef();
    HGrLightZone handle = static_cast<HGrLightZone>(HandleCreate(zone, "HGrLightZone", GRLZ_KEY));
    zone->Release();
    return handle;
}

void GrLightZoneSetDefault(HGrLightZone zone) {
    if (GrLightZone* ptr = ResolveZone(zone, "ptr"))
        s_defaultZone = ptr;
}

void GrLightZoneResetDefault() {
    s_defaultZone = s_globalZone;
}

void GrLightZoneUpdate(HGrLightZone zone, const GrLightZoneRect* rect, unsigned chunkTilesXy) {
    GrLightZone* ptr = zone ? ResolveZone(zone, "ptr") : GlobalZone();
    if (!ptr || !rect)
        return;
    IPartition* partition = new IPartition;
    partition->m_tagOffset = (uint32_t)LINK_OFFSET(GrLight, m_entry);
    partition->Create({rect->x0, rect->y0, rect->x1, rect->y1}, chunkTilesXy);
    if (!partition->IsCreated()) {
        LogMsg(LOG_SEVERITY_WARNING, "Light zone partition refused (%u tiles a chunk).\n", chunkTilesXy);
        delete partition;
        return;
    }

    // The lights the old partition holds go back to the list first, so
    // that they move into the new one with the others.
    if (IPartition* old = ptr->m_partition) {
        for (unsigned i = 0; i < old->m_chunks.Count(); ++i) {
            TList<IPartition::Tag>& tags = old->m_chunks[i].m_tags;
            for (IPartition::Tag* tag = tags.Head(); tag; tag = tags.Next(tag))
                ptr->m_lights.LinkTail(static_cast<GrLight*>(tag->m_object));
        }
        ptr->DiscardPartition();
    }
    ptr->m_partition = partition;
    ptr->m_queryStamp = 0;
    for (GrLight* light = ptr->m_lights.Head(); light;) {
        GrLight* next = ptr->m_lights.Next(light);
        if (light->IsOmni() && isfinite(light->m_farDist))
            Place(light);
        light = next;
    }
}

GrLightZone* IGrLightZoneResolve(HGrLightZone zone) {
    return ResolveZone(zone, "ptr");
}

GrLightZone* IGrLightZoneGetDefault() {
    return s_defaultZone;
}

void IGrLightZoneAddRef(GrLightZone* zone) {
    if (zone)
        zone->AddRef();
}

void IGrLightZoneRelease(GrLightZone* zone) {
    if (zone)
        zone->Release();
}

// ---------------------------------------------------------------------------
// Slots

bool GrLightsChoose(unsigned deviceId, GrLightZone* zone, const GrBound* bound, unsigned omni,
                    uint32_t* submodelMask, uint32_t* batchMask) {
    *submodelMask = 0;
    if (!bound) {
        AssertFail("bound", __FILE__, __LINE__);
        return false;
    }
    ChooseState state = {deviceId, bound, omni, submodelMask, batchMask};
    GrLightZone* asked = zone ? zone : s_defaultZone;
    if (!asked)
        return true;
    // A submodel that alone reaches more lights than there are slots would
    // fail in every new batch too: in a batch of its own it keeps the
    // lights that found a slot.
    bool ownBatch = !*batchMask;
    if (!ZoneChoose(state, asked))
        return ownBatch;
    if (s_globalZone && asked != s_globalZone && !(asked->m_flags & GR_LIGHTZONE_STANDALONE))
        return ZoneChoose(state, s_globalZone) || ownBatch;
    return true;
}

uint32_t GrLightsGetAmbientColor() {
    return s_ambientColor;
}

void GrLightsForgetSlots() {
    // Back to the order of start-up, so every flush begins alike.
    SlotTable& table = Slots();
    for (unsigned i = 0; i < GR_LIGHT_SLOTS; ++i) {
        table.entry[i].light = nullptr;
        table.lru.LinkTail(&table.entry[i]);
    }
}

void GrLightsEndFrame() {
    g_grCounter[GR_COUNTER_LIGHTS] += s_frameMaxLights;
    s_frameMaxLights = 0;
}
