// Zone definitions and the model catalogue.
//
// A definition says what grows in the zones that name it: layers, each with
// its slice of the definition's model arrays, a level chosen from its
// radius and a view distance from the level distance and its fade class.
// Definitions are stored by id in m_defArray (entry 0 always empty) and
// referenced by the zones; ids freed by a purge are reused last-freed first.
//
// The catalogue answers what population needs of a model file of levels 1
// to 4 (collision radius and height from the model's collision cylinders,
// a drawing distance, the collision flag bit 6), reading each file once on
// first use, and keeps the texture list of the level-0 models that the
// clusters draw.
//
// The arrays come from the layer data: a definition they cannot make (m
// unlike the layers' model counts, 256 models or more in a layer, a scale
// range outside 0..0.5, a pattern above 4, an id taken or beyond
// ZONE_MAX_DEF_ID) is refused with a log line, and the import fails.
#include "engine/map/zones/zonesint.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/model/mdlchunk.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlquery.h"

namespace {

const int kLevelDistance[ZONE_LEVEL_COUNT] = {1920, 4416, 7296, 12288, 15360};
const int kLevelDivisor[ZONE_LEVEL_COUNT] = {96, 192, 384, 768, 1536};
const int kLevelExtra[ZONE_LEVEL_COUNT] = {4, 1, 1, 1, 1};
const int kFadeDistance[3] = {500, 1000, 2000};

unsigned LevelOfRadius(float radius) {
    for (unsigned level = 0; level < ZONE_LEVEL_COUNT; ++level)
        if (radius < (float)(96 << level) * 0.1f)
            return level;
    return ZONE_LEVEL_COUNT - 1;
}

bool DefFails(const char* why, uint32_t id) {
    LogMsg(LOG_SEVERITY_WARNING, "Zones: zone definition #%u refused: %s\n", (unsigned)id, why);
    return false;
}

bool ArraysUsable(uint32_t id, const ZoneDefArrays& a) {
    uint64_t sum = 0;
    for (unsigned i = 0; i < a.n; ++i) {
        if (a.modelCount[i] >= ZONE_MAX_LAYER_MODELS)
            return DefFails("a layer of 256 models or more", id);
        sum += a.modelCount[i];
        if (!(a.scaleRange[i] >= 0.0f && a.scaleRange[i] <= 0.5f))
            return DefFails("scale range outside 0 to 0.5", id);
        if (a.pattern[i] > 4)
            return DefFails("scatter pattern above 4", id);
    }
    if (sum != a.m)
        return DefFails("model count unlike the layers' sum", id);
    return true;
}

}  // namespace

int ZoneLevelDistance(unsigned detail, unsigned level) {
    if (level >= ZONE_LEVEL_COUNT)
        return 0;
    if (level == 0 && detail >= 2)
        return (int)detail * 3840;
    return (int)detail * kLevelDistance[level];
}

int ZoneWindowHalf(unsigned detail, unsigned level) {
    if (level >= ZONE_LEVEL_COUNT)
        return 0;
    return ZoneLevelDistance(detail, level) / kLevelDivisor[level] + kLevelExtra[level];
}

// ---- definitions ----

void ZoneDefsInit(IZones* zones) {
    zones->m_defArray.Add(nullptr);
    zones->defNames.Init();
    zones->modelInfos.Init();
    zones->textureEntries.Init();
    zones->parts = new TArray<MdlCylinder>(16);
    zones->parts->Reserve(3);
}

IZones::Def* ZoneDefFind(IZones* zones, uint32_t id) {
    if (!zones || id == 0 || id >= zones->m_defArray.Count())
        return nullptr;
    return zones->m_defArray[id];
}

IZones::Def* ZoneDefCreate(IZones* zones, uint32_t id, const wchar_t* name, const ZoneDefArrays& a) {
    ASSERT_MSG(zones, "zones");
    if (!zones)
        return nullptr;
    if (id >= ZONE_MAX_DEF_ID) {
        DefFails("id too large", id);
        return nullptr;
    }
    if (id && id < zones->m_defArray.Count() && zones->m_defArray[id]) {
        DefFails("id already taken", id);
        return nullptr;
    }
    if (!ArraysUsable(id, a))
        return nullptr;
    if (a.m == 0) {
        if (name)
            LogMsg(LOG_SEVERITY_NOTE, "Zones: Zone definition %ls has zero models\n", name);
        else
            LogMsg(LOG_SEVERITY_NOTE, "Zones: Zone id #%d has zero models\n", (int)id);
    }
    if (id == 0) {
        if (zones->freeIds.Count())
            id = zones->freeIds.Pop();
        else
            id = zones->m_defArray.Count();
    }
    while (zones->m_defArray.Count() <= id)
        zones->m_defArray.Add(nullptr);

    IZones::Def* def = new IZones::Def;
    def->id = id;
    def->weights.Set(a.weights, a.m);
    def->flags.Set(a.flags, a.m);
    // The names copied into one block; the pointers set once it is whole.
    TArray<unsigned> starts(8);
    for (unsigned i = 0; i < a.m; ++i) {
        starts.Add(def->nameChars.Count());
        const wchar_t* s = a.names[i] ? a.names[i] : L"";
        def->nameChars.Append(s, (unsigned)StrLen(s) + 1);
    }
    for (unsigned i = 0; i < a.m; ++i)
        def->names.Add(def->nameChars.Ptr() + starts[i]);
    def->models.SetCount(a.m);
    def->textures.SetCount(a.m);
    def->drawDistances.SetCount(a.m);
    for (unsigned i = 0; i < a.m; ++i) {
        def->models[i] = nullptr;
        def->textures[i] = nullptr;
        def->drawDistances[i] = 0.0f;
    }
    const unsigned detail = zones->map.detail;
    unsigned first = 0;
    for (unsigned i = 0; i < a.n; ++i) {
        IZones::Layer layer;
        layer.level = LevelOfRadius(a.radius[i]);
        layer.fadeClass = a.fadeClass[i];
        const int d = ZoneLevelDistance(detail, layer.level);
        const int fade = kFadeDistance[layer.fadeClass < 3 ? layer.fadeClass : 1];
        layer.viewDistance = (float)(d - fade > d / 2 ? d - fade : d / 2);
        layer.radius = a.radius[i];
        layer.exclusion = a.exclusion[i];
        layer.density = a.density[i];
        layer.scale = a.scaleRange[i];
        layer.pattern = a.pattern[i];
        layer.modelCount = a.modelCount[i];
        layer.weights = def->weights.Ptr() + first;
        layer.flags = def->flags.Ptr() + first;
        layer.names = def->names.Ptr() + first;
        layer.models = def->models.Ptr() + first;
        layer.textures = def->textures.Ptr() + first;
        layer.drawDistances = def->drawDistances.Ptr() + first;
        first += layer.modelCount;
        def->layers.Add(layer);
    }
    zones->m_defArray[id] = def;
    if (name) {
        def->named = true;
        def->SetString(name);
        zones->defNames.Add(def);
    }
    return def;
}

void ZoneDefAddRef(IZones::Def* def) {
    if (def)
        ++def->refCount;
}

void ZoneDefRelease(IZones::Def* def) {
    ASSERT_MSG(def && def->refCount, "def->refCount");
    if (def && def->refCount)
        --def->refCount;
}

void ZoneDefsPurge(IZones* zones) {
    ASSERT_MSG(zones->m_defArray.Count(), "m_defArray.Count()");
    for (unsigned id = 1; id < zones->m_defArray.Count(); ++id) {
        IZones::Def* def = zones->m_defArray[id];
        if (def && def->refCount == 0) {
            delete def;
            zones->m_defArray[id] = nullptr;
            zones->freeIds.Add(id);
        }
    }
}

void ZoneDefsDestroy(IZones* zones) {
    if (zones->m_defArray.Count()) {
        ZoneDefsPurge(zones);
        for (unsigned id = 1; id < zones->m_defArray.Count(); ++id)
            if (zones->m_defArray[id]) {
                AssertFail("!*ptr", __FILE__, __LINE__);
                delete zones->m_defArray[id];
                zones->m_defArray[id] = nullptr;
            }
    }
    zones->freeIds.Clear();
    zones->defNames.Destroy();
    zones->m_defArray.Clear();
}

void ZoneDefsCollectLevel0Names(IZones* zones, bool onlyReferenced, TArray<const wchar_t*>* out) {
    TArray<const wchar_t*> all(16);
    for (unsigned id = 1; id < zones->m_defArray.Count(); ++id) {
        IZones::Def* def = zones->m_defArray[id];
        if (!def || (onlyReferenced && def->refCount == 0))
            continue;
        for (const IZones::Layer& layer : def->layers)
            if (layer.level == 0)
                for (unsigned i = 0; i < layer.modelCount; ++i)
                    all.Add(layer.names[i]);
    }
    for (unsigned i = 0; i < all.Count(); ++i) {
        bool seen = false;
        for (unsigned j = 0; j < i && !seen; ++j)
            seen = StrCmpI(all[i], all[j]) == 0;
        if (!seen)
            out->Add(all[i]);
    }
}

// ---- model catalogue ----

IZones::ModelInfo* ZoneModelFind(IZones* zones, const wchar_t* fileName) {
    IZones::ModelInfo* info = HashTableFindStrI(&zones->modelInfos, fileName);
    if (info)
        return info;
    info = new IZones::ModelInfo;
    info->SetString(fileName);
    zones->modelInfos.Add(info);
    HFile file = ModelOpenCollisionFile(fileName, nullptr);
    if (!file)
        return info;
    uint32_t skelFlags = 0, geomFlags = 0;
    ModelReadCollisionData(file, &skelFlags, &geomFlags, nullptr, zones->parts);
    HandleClose(file);
    for (const MdlCylinder& part : *zones->parts) {
        const float a = part.values[0], b = part.values[1];
        if (part.slot == 0) {
            if (info->height == 0.0f)
                info->height = b;
            float d = (b > 2.0f * a ? b : 2.0f * a) * 5.2083335f / 0.767327f;
            d = d < 3000.0f ? 3000.0f : d;
            // NaN and beyond: the largest distance.
            info->drawDistance = d <= 16000.0f ? d : 16000.0f;
        } else if (part.slot == 1) {
            info->radius = a;
            info->height = b;
        }
    }
    zones->parts->Truncate(0);
    info->flag = (geomFlags >> 6) & 1;
    return info;
}

void ZoneTextureListSet(IZones* zones, unsigned count, const wchar_t* const* names, const ZoneTextureSize* sizes) {
    while (IZones::TextureEntry* entry = zones->textureEntries.Head())
        delete entry;
    unsigned number = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (HashTableFindStrI(&zones->textureEntries, names[i]))
            continue;
        IZones::TextureEntry* entry = new IZones::TextureEntry;
        entry->SetString(names[i]);
        entry->number = ++number;
        entry->width = sizes[i].width;
        entry->height = sizes[i].height;
        zones->textureEntries.Add(entry);
    }
}

IZones::TextureEntry* ZoneTextureFind(IZones* zones, const wchar_t* fileName) {
    return HashTableFindStrI(&zones->textureEntries, fileName);
}

void ZoneCatalogueDestroy(IZones* zones) {
    while (IZones::TextureEntry* entry = zones->textureEntries.Head())
        delete entry;
    while (IZones::ModelInfo* info = zones->modelInfos.Head())
        delete info;
    zones->textureEntries.Destroy();
    zones->modelInfos.Destroy();
    delete zones->parts;
    zones->parts = nullptr;
}
