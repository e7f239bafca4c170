// Props (the Props layer, layer 4): the models that a map's author placed.
//
// The layer object IProps holds every prop of a map in propArray, in the
// order of the layer data; that index names a prop everywhere (path
// planes, sight placements, the map interface).  A prop keeps its model
// file's shared record (PropModelData), its place, turn and scale, its
// outline points (one run of the layer's outline pool), flags, and the
// tint, painter and sequence that game code gave it.  Keyed props are the
// ones game code addresses by a 16-bit key.
//
// Data: the layer's Stripped form (20-byte records, angles and a scale
// code) is bloated once into the Bloated form (48-byte records with
// vectors, and the collision points, plane-to-prop table and portal points
// that the path builder needs: propscollision.cpp); the import reads only
// the Bloated form.  Drawing (propsdraw.cpp) makes a prop's model the first
// time the prop is seen and fades props that stand between the camera and
// its target.
//
// Every byte of the layer is data: a damaged layer fails its import or its
// bloat with a result and never reaches an assertion.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/mathutil.h"
#include "engine/map/mapdata.h"
#include "engine/services/partition.h"

struct HModel__;
typedef HModel__* HModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

enum : unsigned {
    PROPS_SIGNATURE = 0x39583392,
    PROPS_VERSION = 17,
    PROPS_VERSION_ALT = 18,
    PROPS_STRIPPED_RECORD_BYTES = 20,
    PROPS_BLOATED_RECORD_BYTES = 48,
    PROPS_COLLISION_POINT_BYTES = 24,
    PROPS_PORTAL_POINT_BYTES = 8,

    // Prop flags (the record's flag byte; 0x10 added at import).
    PROP_FLAG_NO_COLLIDE = 0x01,        // display modes 0 and 2 mark it; contributes no collision points
    PROP_FLAG_ALWAYS = 0x02,            // not in the partition: drawn in both lists every frame
    PROP_FLAG_KEY_KEEP = 0x04,          // a keyed prop that does not get 0x10
    PROP_FLAG_MODEL_40 = 0x08,          // model created with creation flag 0x40
    PROP_FLAG_KEYED = 0x10,             // keyed: drawn at any distance
    PROP_FLAG_CUBE_MAP = 0x20,          // blit slot 4 is the nearest cube map
    PROP_FLAG_SCREEN = 0x40,            // blit slot 5 is post-processing target 3; also in the screen list
    PROP_FLAG_MARK_80 = 0x80,           // display modes 1 and 2 mark it

    // PropModelData::flags.
    PROP_MODEL_SIZE_READ = 0x1,
    PROP_MODEL_NO_FADE = 0x2,

    PROPS_VIS_MODES = 7,
    PROPS_VIS_NORMAL = 6,
};

// One per distinct model file name, owned by the layer's table.
struct PropModelData : THashTableNode<PropModelData, CHashKeyStrI> {
    float radius = 0, height = 0, base = 0;
    uint32_t flags = 0;
    const wchar_t* FileName() const { return GetString(); }
};

struct PropKeyEntry : THashTableNode<PropKeyEntry, THashKeyVal<uint32_t>> {
    uint32_t propIndex = 0;
};

struct PropTint {
    uint32_t hash;
    float values[5];        // brightness, contrast, hue, saturation, luminance
};

// Called as painter(texture, parameter, isSecondSlot) on a prop's texture.
typedef void (*PropPainterProc)(HGrTexture texture, uint32_t parameter, bool secondSlot);
struct PropPainter {
    uint32_t parameter;
    PropPainterProc painter;
};

struct PropOutlineRun {
    uint32_t first, count;
};

// Entry of PropsGetPlacements.
struct PropPlacement {
    const wchar_t* fileName;
    MathVec3 position, forward, up;
    float scale;
    uint32_t key;           // 0xFFFFFFFF: not keyed
    uint32_t flags;
    uint32_t propIndex;
};

// A prop's collision point as the Bloated layer stores it (24 bytes).
struct PropCollisionPoint {
    float x, y, z;
    uint32_t plane;
    uint32_t flags;         // the model point's flags; 0x4 a portal point
    uint16_t portal;
    uint16_t portalPlane;
};
static_assert(sizeof(PropCollisionPoint) == PROPS_COLLISION_POINT_BYTES, "collision points are 24 bytes");

struct PropPortalPoint {
    float x, y;
};
static_assert(sizeof(PropPortalPoint) == PROPS_PORTAL_POINT_BYTES, "portal points are 8 bytes");

struct IProps {
    struct Prop {
        uint16_t tintIndex, painterIndex;
        IPartition::Entry entry;            // partition tags and chunk bounds
        int32_t mainStamp, secondStamp;
        uint32_t index;
        MathVec3 position, forward, up;
        float scale;
        PropModelData* modelData;
        HModel model;
        uint32_t lastFrameId, frameCounter, grIndex, grCount;
        uint32_t sequenceId, sequenceFlags;
        uint32_t flags;
        float opacity, fadeDelay;
        uint32_t outlineCount, outlineFirst;
        PropKeyEntry* key;
        wchar_t* textureName;
    };

    PropKeyEntry* keys = nullptr;           // keyCount entries, linked into keyTable
    unsigned keyCount = 0;
    THashTable<PropKeyEntry, THashKeyVal<uint32_t>> keyTable;
    THashTable<PropModelData, CHashKeyStrI> modelTable;
    TArray<PropTint> tints{10};
    TArray<PropPainter> painters{32};
    TArray<MathVec2> m_vertexArray{32};     // the outline pool
    TArray<PropOutlineRun> freeRuns{8};
    unsigned rover = 0;
    float drawDistance = 0;
    bool fading = true;
    unsigned visMode = PROPS_VIS_NORMAL;
    TArray<Prop*> alwaysDrawn{64};
    IPartition partition;
    unsigned viewRange = 0;                 // in partition chunks
    unsigned visLevel = 3;
    int32_t listStamp = 0;
    TArray<Prop*> propArray{64};
    CBlockPool propPool;
    TArray<HGrModel> grModels{64};
    TArray<Prop*> secondList{64};
    uint32_t frameCounter = 1;
    TArray<Prop*> mainList{64};
    TArray<PropCollisionPoint> collisionPoints{10};
    TArray<uint16_t> planeTable{128};
    TArray<PropPortalPoint> portalPoints{32};
    HGrTexture screenTexture = nullptr;
    // The camera of the last update.
    MathVec3 eye = {0, 0, 0}, toTarget = {0, 0, 0}, unit = {0, 0, 0};
    float targetDistance = 0;
};

// ---- layer (props.cpp) ----
IProps* PropsCreate(const MapParams* params);
IProps* PropsImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps, int keepCollision);
void PropsDestroy(IProps* props);
bool PropsBloat(unsigned size, const uint8_t* data, const wchar_t* deps, MsProgress* progress, TArray<uint8_t>* dst);
unsigned PropsGetCount(IProps* props);
const wchar_t* PropsGetFileName(IProps* props, unsigned index);
// A duplicated handle (the caller closes it), or null while the prop has
// no model.
HModel PropsGetModel(IProps* props, unsigned index);
void PropsGetPlacements(IProps* props, TArray<PropPlacement>* placements);
const uint16_t* PropsGetPlaneTable(IProps* props, unsigned* count);
void PropsGetCollision(IProps* props, TArray<PropCollisionPoint>* collisionPoints,
                       TArray<PropPortalPoint>* portalPoints);
int PropsFindKey(IProps* props, unsigned key);
void PropsSetTint(IProps* props, unsigned index, const float tint[5]);
void PropsSetPainter(IProps* props, unsigned index, uint32_t parameter, PropPainterProc painter);
void PropsPlaySequence(IProps* props, unsigned index, unsigned sequenceId, unsigned flags);
void PropsRestoreBlitTexture(IProps* props, unsigned index, unsigned slot);
// Process-wide; 0 is taken as 1.  Read when a layer object is created.
void PropsSetDistanceScale(float scale);
void PropsSetFading(IProps* props, bool on);
bool PropsQueryAltitude(IProps* props, unsigned index, unsigned layer, const MathVec3* point, float tolerance,
                        float* outAltitude);
// The bytes of a Stripped record (20) converted into the fields of a
// Bloated one (outline points aside).
struct PropsBloatedRecord {
    uint16_t fileIndex;
    float position[3], up[3], forward[3];
    float scale, radius;
    uint8_t flags, outlineCount;
};
void PropsConvertStripped(const uint8_t record[PROPS_STRIPPED_RECORD_BYTES], PropsBloatedRecord* out);
// The character offset of each name of a double-NUL-terminated list.
void PropsPathPack(const wchar_t* deps, TArray<uint32_t>* offsets);
// HashMix of the key's four little-endian bytes.
uint32_t PropsKeyHash(uint32_t key);

// ---- collision (propscollision.cpp) ----
// Over count Bloated records (each followed by its outline points); on
// success the collision points (ground ones first), the plane-to-prop table
// and the portal pairs (two {x, y, z} a segment) are appended.  The records'
// radius fields (offset 42) are written in place.
bool PropsComputeCollision(unsigned count, unsigned size, uint8_t* data, const wchar_t* deps, MsProgress* progress,
                           TArray<PropCollisionPoint>* collisionPoints, TArray<uint16_t>* planeTable,
                           TArray<MathVec3>* portalPairs);
bool PropsIntersectCylinder(IProps* props, unsigned index, const MathVec3* origin, const MathVec3* dir, float* inOutT);
bool PropsIntersectDrawn(IProps* props, unsigned index, const MathVec3* origin, const MathVec3* dir, float* inOutT);
bool PropsIntersectSegment(IProps* props, const MathVec3* origin, const MathVec3* dir, float* inOutT,
                           unsigned* outIndex, unsigned* outLayer);

// ---- drawing (propsdraw.cpp) ----
void PropsUpdate(IProps* props, const MathVec3* eye, const MathVec3* target, float farDistance);
// view: MAP_VIEW_MAIN or MAP_VIEW_REFLECTION.  The number of props drawn.
unsigned PropsRender(IProps* props, unsigned view, float dt, uint32_t frameId, TArray<HGrModel>* models,
                     TArray<HGrModel>* screenModels);
void PropsCycleDisplay(IProps* props);
void PropsApplyTint(IProps* props, IProps::Prop* prop);
void PropsApplyPainter(IProps* props, IProps::Prop* prop);
// The effect overlay type of a display mode for a prop's flags, and
// whether the mode sets texture mode 2 first.
unsigned PropsEffectType(unsigned visMode, uint32_t propFlags, bool* textureMode2);
// One step of the camera-line fade (Props::UpdateOpacity).
void PropsUpdateOpacity(IProps* props, float time, IProps::Prop* prop);
