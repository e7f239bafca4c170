// Model combination.
//
// The parts' geosets are sorted into combos, one per material identity and
// visibility track; each combo becomes one geoset of the target.  Vertices
// that carry a seam key are welded across parts, every group's transform
// set is shared inside its combo, and the skeleton is cut down to the bones
// the parts use and their ancestors.
//
// What the combination meets in a part's content that it cannot use leaves
// that part (or that geoset) out with a log line; what would make the whole
// result wrong keeps the target empty, so the model is drawn as its
// placeholder.
//
// Particle clouds and cloths join the combo of their material and track
// like geosets; they are copied whole with their transforms, materials and
// attachment points renumbered.  Every cloud emitter gets an attachment
// point of its own on its bone, sorted in with the skeleton's points.
#include "engine/model/mdlcombine.h"

#include <string.h>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/os/win32/ospath.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grfvf.h"
#include "engine/model/intern.h"
#include "engine/model/mdldecompcloth.h"
#include "engine/model/mdlfvf.h"

namespace {

// Bounds the fixed arrays that hold a transform set. CheckPart refuses a part with a larger group
// before CollectRuns copies the numbers into such an array.
const unsigned MAX_TRANSFORM_IDS = 4;
const unsigned MAX_GROUPS = 256;
// Vertex numbers of a full combo run from 0 to 0xFFFF, which is what the uint16_t index lists made
// by Write can hold.
const unsigned MAX_COMBO_VERTICES = 0x10000;
const unsigned MAX_COMBINED_LAYERS = 15;
const unsigned MAX_BONE_POINTS = 31;
const unsigned MAX_POP = 255;
const unsigned NUM_BLIT_SLOTS = 6;
const unsigned MAX_TEX_PATHS = 0x80;     // 7 bits of a texture index byte
const unsigned MAX_MTL_PATHS = 0x100;    // one byte per binary material
const uint32_t GEOMETRY_FLAG_BLIT_FILLED = 0x10;
const uint32_t LAYER_NO_TEXTURE = 0x200000;
const uint32_t LAYER_TRANSFORM = 0x800;
const uint32_t COMBINE_BONE_POP_MASK = 0xFF;
const unsigned COMBINE_BONE_ATTACH_SHIFT = 8;
const uint32_t COMBINE_BONE_NO_MATRIX = 0x10000000;
const uint32_t BONE_BILLBOARD_FLAGS = 0xC0000000;
// Stands for "none" wherever an index is stored: a layer without a texture, a group without a
// number, a dropped bone, a bone without a matrix, or a source vertex not yet written.
const uint32_t NO_INDEX = 0xFFFFFFFFu;
const unsigned GROUP_OFFSET = 12;        // after the position
const unsigned NORMAL_OFFSET = 16;       // after the position and group
const unsigned MAX_EMITTER_POINT = 0xFF;    // emitters find their point by the low byte
// The material word follows the group count and the matrix count, two words of 4 bytes each.
const unsigned CLOTH_MTL_OFFSET = 8;

// Object kinds a visibility action can name. CheckPart reads them from the parts and Write puts
// them into the new lists.
enum : uint32_t { VIS_GEOSET = 0, VIS_LIGHT = 1, VIS_CLOUD = 2, VIS_ATTACHMENT = 3, VIS_CLOTH = 4 };
// BONE_USED bones get a matrix number. BONE_ANCESTOR bones are kept only for the hierarchy or an
// attachment point and get none. BONE_UNUSED must stay zero, since RemapBones tests the state as a
// truth value.
enum : uint8_t { BONE_UNUSED = 0, BONE_USED = 1, BONE_ANCESTOR = 2 };

// Mixes a hash so that the order of the values counts. The top three bits come back in at the
// bottom: 0x80000001 becomes 0xC.
uint32_t Rotl3(uint32_t h) {
    return (h << 3) | (h >> 29);
}

// Cloth records and vertices are plain bytes in which a word may lie at an odd address, so words
// are copied out instead of being read through a cast pointer.
uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

void CombinePut32(uint8_t* p, uint32_t v) {
    memcpy(p, &v, 4);
}

// Paths in order of registration, equal when equal ignoring case.
struct PathTable {
    std::vector<std::wstring> paths;
    // Maps a path's hash to positions in paths. It is a multimap because two different paths may
    // share one hash; Register settles that by comparing the text.
    std::unordered_multimap<unsigned, unsigned> byHash;

    // Returns the position of the path, adding it when new. The first spelling is the one kept:
    // after "Stone" at position 0, "STONE" also gives 0. This needs StrHashI to give one hash for
    // spellings that differ only in case.
    unsigned Register(const wchar_t* path) {
        unsigned h = StrHashI(path);
        auto range = byHash.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (!StrCmpI(paths[it->second].c_str(), path))
                return it->second;
        paths.emplace_back(path);
        byHash.emplace(h, (unsigned)paths.size() - 1);
        return (unsigned)paths.size() - 1;
    }
};

// Consecutive source vertices of one geoset that belong to the same combo group and are not seam
// vertices. Vertices 5, 6 and 7 of geoset 2 are {2, 5, 3}.
struct Run {
    unsigned geoset, first, count;
};

// One distinct transform set of a combo. The transforms are old bone numbers in ascending order,
// as FindGroup sorts them. The number stays NO_INDEX until NumberGroups, and after it for a group
// that no output vertex uses.
struct Group {
    uint32_t transforms[MAX_TRANSFORM_IDS];
    unsigned count = 0;
    unsigned number = NO_INDEX;
    bool hasSeam = false;
    std::vector<Run> runs;
};

// One output vertex of a seam within one combo. The source vertex named by geoset and vertex
// supplies the texture coordinates, and those in merged are mapped onto the same output vertex.
// The group is provisional until WeldSeams replaces it.
struct SeamCmd {
    unsigned combo, group, seam;
    unsigned geoset, vertex;                          // the first run
    std::vector<std::pair<unsigned, unsigned>> merged;    // the other runs (geoset, vertex)
};

// One seam key across the whole model. Position and normal come from the first source vertex met
// with the key and are written to each output vertex of the seam, so the sides coincide exactly
// even when they lie in different combos.
struct SeamVertex {
    float position[3], normal[3];
    std::vector<unsigned> cmds;
    std::vector<std::pair<unsigned, unsigned>> groups;    // (combo, group)
};

// A source geoset within a combo. It points into the part, so the part must stay alive until
// Combine returns. The remap entries are NO_INDEX until Write places the vertices.
struct ComboGeoset {
    const MdlGeoset* g;
    std::vector<unsigned> groupOf;    // source group -> combo group
    std::vector<uint32_t> remap;      // source vertex -> output vertex
};

// Where the renumbered words of an expanded cloth record lie, and its
// collision shapes, which name groups of the cloth itself.
struct ClothLayout {
    size_t bytes = 0;                // the whole record
    uint32_t groupCount = 0;         // A
    uint32_t matrixCount = 0;        // B
    // Offset from the start of the record, as is shapeAt, so both hold for the source record and
    // for the copy WriteEffects makes of it.
    size_t matrixAt = 0;             // the group matrix-number list
    uint32_t shapeCount = 0;
    size_t shapeAt = 0;              // 36-byte shapes, matrix number first
};

// Refers to the part's own bytes; nothing is copied until WriteEffects.
struct ComboCloth {
    const uint8_t* data;
    ClothLayout layout;
};

struct ComboCloud {
    MdlCloudRecord rec;
    std::vector<MdlEmitterRecord> emitters;    // in the cloud's own order
    std::vector<MdlPlane> planes;
    std::vector<float> drags;
    std::vector<uint32_t> types;
    std::vector<unsigned> points;              // per emitter, its attachment point (new list)
};

// Everything that is drawn with one material under one visibility track. Material data is copied
// out of the first part that asked for it, while geosets and cloths still point into their parts.
struct Combo {
    bool binary = false;
    uint32_t hash = 0;
    unsigned track = 0;
    MdlLayeredMtl lmtl = {};
    std::vector<MdlLayer> layers;    // texIndex: bit 7 kept, bits 0-6 unused
    MdlBinaryMtl bmtl = {};
    std::vector<MdlBinaryTex> texs;
    std::vector<MdlBinaryConst> consts;
    std::vector<MdlTexTransform> transforms;
    // Registered path numbers, which mean the same thing for all parts, unlike a part's own
    // texture index. There must be exactly one entry per layer or texture, because Write reads
    // this list with the same index.
    std::vector<uint32_t> texPath;    // per layer or texture entry; NO_INDEX without a texture
    unsigned mtlFilePath = 0;

    std::vector<ComboGeoset> geosets;
    std::vector<ComboCloud> clouds;
    std::vector<ComboCloth> cloths;
    // Taken from the first geoset accepted into the combo and meaningless while geosets is empty,
    // as in a combo of clouds only.
    unsigned fvf = 0, stride = 0, fileFvf = 0, headFlags = 0;
    // Counts source vertices before welding, so the output can only have as many or fewer. Being
    // 64 bits wide, the sum cannot wrap before it is compared with the limit.
    uint64_t vertexSum = 0;
    std::vector<Group> groups;
    std::unordered_multimap<uint32_t, unsigned> groupHash;
    // Positions in Combiner::m_cmds of the seam vertices that belong to this combo.
    std::vector<unsigned> cmds;
    // Valid only after Write has ordered the materials; geoset heads, clouds and cloths all read
    // it from here.
    unsigned mtlIndex = 0;
};

// What becomes of one old bone; m_bones is indexed by the old number. The bone and transform
// fields are the new bone number and the matrix number, and parent is again an old number, -1 for
// a root.
struct BoneRemap {
    uint8_t state = BONE_UNUSED;
    uint32_t transform = NO_INDEX;
    uint32_t bone = NO_INDEX;
    unsigned points = 0;
    int parent = -1;
};

// Gives an empty string for a missing record or name, so that log calls and path functions get a
// valid string.
const wchar_t* NameOf(const ModelFileData* rec) {
    return rec && rec->m_name ? rec->m_name : L"";
}

// The low seven bits of texIndex are left out because they only have meaning within one part;
// ComboEqual compares the registered paths instead. Of the slot code the low five bits count, so
// 0x21 equals 0x01.
bool LayerEqual(const MdlLayer& a, const MdlLayer& b) {
    return (a.slotCode & 0x1F) == (b.slotCode & 0x1F) && a.flags == b.flags && a.texCoordSource == b.texCoordSource &&
           a.texTransformHash == b.texTransformHash && a.value == b.value && a.texOp == b.texOp &&
           (a.texIndex & 0x80) == (b.texIndex & 0x80);
}

// Decides whether two material uses can share one combo. The offsets firstLayer, firstTex,
// firstConst and firstTransform are not compared, since they are positions in one part's tables
// and would keep equal materials of two parts apart.
bool ComboEqual(const Combo& a, const Combo& b) {
    if (a.binary != b.binary || a.track != b.track || a.texPath != b.texPath)
        return false;
    if (!a.binary) {
        const MdlLayeredMtl &x = a.lmtl, &y = b.lmtl;
        if (x.flags != y.flags || x.flags2 != y.flags2 || x.fileFlags != y.fileFlags || x.sortOrder != y.sortOrder ||
            x.value != y.value || x.pixelShaderId != y.pixelShaderId || x.shaderCount != y.shaderCount)
            return false;
        // The shader counts were found equal above and ComboSet copies exactly that many layers,
        // so b has a layer for each index of a.
        for (size_t i = 0; i < a.layers.size(); ++i)
            if (!LayerEqual(a.layers[i], b.layers[i]))
                return false;
        return true;
    }
    const MdlBinaryMtl &x = a.bmtl, &y = b.bmtl;
    if (a.mtlFilePath != b.mtlFilePath || x.flags != y.flags || x.flags2 != y.flags2 || x.fileFlags != y.fileFlags ||
        x.value != y.value || x.texCount != y.texCount || x.transformCount != y.transformCount ||
        a.consts.size() != b.consts.size())
        return false;
    for (size_t i = 0; i < a.texs.size(); ++i)
        if (a.texs[i].flags != b.texs[i].flags || (a.texs[i].slotCode & 0x1F) != (b.texs[i].slotCode & 0x1F) ||
            (a.texs[i].texIndex & 0x80) != (b.texs[i].texIndex & 0x80))
            return false;
    // constIndex is not compared, and Write stores 0 there. A null name counts as an empty one,
    // which is also how Write copies it.
    for (size_t i = 0; i < a.consts.size(); ++i)
        if (a.consts[i].kind != b.consts[i].kind || a.consts[i].value2 != b.consts[i].value2 ||
            strcmp(a.consts[i].name ? a.consts[i].name : "", b.consts[i].name ? b.consts[i].name : ""))
            return false;
    for (size_t i = 0; i < a.transforms.size(); ++i)
        if (a.transforms[i].first != b.transforms[i].first || a.transforms[i].slot != b.transforms[i].slot ||
            a.transforms[i].second != b.transforms[i].second)
            return false;
    return true;
}

// What the check of a part finds for its gathering.
struct PartInfo {
    // Tracks are numbered from 1, and 0 means the object has no track. Entry i belongs to the
    // part's object i.
    std::vector<unsigned> geosets, clouds, cloths;    // visibility track numbers
    std::vector<ClothLayout> clothLayouts;
};

class Combiner {
public:
    // The blit flag is read from the target here, before MdlCombine adds the parts' flags to it,
    // so a part cannot turn this mode on. The slotFlags array is kept by pointer and read for
    // slots 0 to 5.
    Combiner(ModelGeometry* target, ModelSkeleton* skel, const uint32_t* slotFlags)
        : m_target(target), m_skel(skel), m_slotFlags(slotFlags), m_blitFilled(target->m_geometryFlags &
                                                                                 GEOMETRY_FLAG_BLIT_FILLED) {
        for (unsigned s = 0; s < NUM_BLIT_SLOTS; ++s)
            m_slotPath[s] = NO_INDEX;
    }

    // The calls go in this order: for each part CheckPart, then GatherPart with the same info if
    // the check returned null, and at the end Combine once. GatherPart and the later steps index
    // tables without further checks and rely on what CheckPart proved.
    const char* CheckPart(const ModelGeometry* part, PartInfo* info) const;
    void GatherPart(const ModelGeometry* part, const PartInfo& info);
    bool Combine();

private:
    int ComboSet(const ModelGeometry* part, unsigned mtlIndex, unsigned track);
    bool ResolvePath(const ModelGeometry* part, unsigned texIndex, std::wstring* out) const;
    unsigned FindGroup(Combo& combo, uint32_t* transforms, unsigned count);
    void CollectRuns(unsigned comboIndex);
    void WeldSeams();
    void MarkEffectBones();
    bool NumberGroups();
    bool RemapBones();
    bool WriteEffects(MdlParticles* particles, MdlCloths* cloths);
    bool Write();

    ModelGeometry* m_target;
    ModelSkeleton* m_skel;
    const uint32_t* m_slotFlags;
    bool m_blitFilled;
    PathTable m_texPaths, m_mtlPaths;
    // The path that each blit slot got from the first material to name it; later materials using
    // the slot take the same path.
    unsigned m_slotPath[NUM_BLIT_SLOTS];
    std::vector<Combo> m_combos;
    std::unordered_multimap<uint32_t, unsigned> m_comboHash;
    // Seam key to position in m_seams. It spans all combos, which is how sides of different
    // materials find each other.
    std::unordered_map<uint64_t, unsigned> m_seamIndex;
    std::vector<SeamVertex> m_seams;
    std::vector<SeamCmd> m_cmds;
    std::vector<BoneRemap> m_bones;
    std::vector<MdlAttachment> m_allPoints;    // the skeleton's points, then one per emitter
    std::vector<unsigned> m_attachOrder;    // new attachment list: positions in m_allPoints
    std::vector<unsigned> m_attachNewPos;   // position in m_allPoints -> new position
    std::vector<uint32_t> m_boneFlags;      // per new bone
    std::vector<unsigned> m_boneOld;        // per new bone, its old number
    // m_finalDepth is the number of kept bones still on the hierarchy stack after the last one,
    // and m_transformCount the number of bones that got a matrix.
    unsigned m_finalDepth = 0, m_transformCount = 0;
    unsigned m_layeredSlotCodes = 0, m_binarySlotCodes = 0;    // the parts' slot code words
};

// The layout of the expanded cloth record at p, with the block sizes the
// build reads it with; false when the record does not fit in left bytes.
bool ReadClothLayout(const uint8_t* p, size_t left, ClothLayout* out) {
    // in.left shrinks as the record is read, so left - in.left is the offset reached so far. The
    // fields have to be read in exactly this order, because each later block's place follows from
    // the sizes before it.
    MdlClothReader in = {p, left, p != nullptr};
    const uint32_t a = in.U(4), b = in.U(4);
    in.U(4);                               // material
    const uint32_t flags = in.U(1);
    in.U(4);                               // weight
    in.U(2);                               // rigidness, bend constraints
    // The counts are widened to 64 bits so that the block sizes below cannot wrap: an index count
    // of 0x80000000 times 2 would be 0 in 32 bits and the block would seem to fit.
    const uint64_t texSets = in.U(1), vertexCount = in.U(2);
    const uint64_t indexCount = in.U(4), lockCount = in.U(4), shapeCount = in.U(4);
    const uint64_t softLockCount = in.U(2), e0 = in.U(2), e1 = in.U(2), reduced = in.U(2), i1 = in.U(4);
    // Soft locks come either not at all or one per unlocked vertex: with 10 vertices and 3 locked
    // ones the count must be 0 or 7. The other two tests keep the subtractions here and below from
    // wrapping under zero.
    if (!in.ok || lockCount > vertexCount || (softLockCount && softLockCount != vertexCount - lockCount) ||
        reduced > vertexCount)
        return false;
    // With the flag each vertex has a group word, otherwise only the locked ones do. For 10
    // vertices with 3 locked that is 40 bytes against 12.
    const uint64_t groups = (flags & MDL_CLOTH_FLAG_ALL_GROUPED) ? vertexCount : lockCount;
    // Each vertex beyond the reduced mesh has an 18-byte record: 10 vertices reduced to 6 give 4
    // records, 72 bytes.
    const uint64_t transitions = (flags & MDL_CLOTH_FLAG_NOT_REDUCED) ? 0 : vertexCount - reduced;
    // The group counts skipped here are read by CheckPart at MDL_CLOTH_EXPANDED_HEAD_BYTES, so
    // that constant must equal the size of the fields read above.
    in.Take(4 * (uint64_t)a);
    out->matrixAt = left - in.left;
    in.Take(4 * (uint64_t)b);
    in.Take(4 * groups);
    in.Take(vertexCount * (12 + 8 * texSets));
    in.Take(2 * indexCount);
    out->shapeAt = left - in.left;
    in.Take(MDL_CLOTH_SHAPE_BYTES * shapeCount);
    in.Take(4 * softLockCount);
    in.Take(8 * e0);                       // vertex pairs and rest lengths
    in.Take(8 * e1);
    in.Take(2 * i1);
    in.Take(18 * transitions);             // barycentric records and their vertices
    // One test after the last block covers the whole chain of reads. On failure matrixAt and
    // shapeAt may already be set while bytes is not, so the caller must drop the layout, as
    // CheckPart does by refusing the part.
    if (!in.ok)
        return false;
    out->bytes = left - in.left;
    out->groupCount = a;
    out->matrixCount = b;
    out->shapeCount = (uint32_t)shapeCount;
    return true;
}

// What a material of the part holds that the combination cannot use; null
// when it can be combined.
const char* CheckMaterial(const ModelGeometry* part, unsigned mtlIndex) {
    // Material numbers run through the layered materials first and then the binary ones: with 3
    // layered materials, number 4 is binary material 1. Write keeps the same numbering for the
    // target.
    const MdlLayeredMtls& lt = part->m_layeredMtls;
    const MdlBinaryMtls& bt = part->m_binaryMtls;
    if (mtlIndex < lt.mtlCount) {
        const MdlLayeredMtl& m = lt.mtls[mtlIndex];
        // The sum is taken in 64 bits, since a first layer near 0xFFFFFFFF would otherwise wrap to
        // a small number and pass.
        if (m.shaderCount > MAX_COMBINED_LAYERS || (uint64_t)m.firstLayer + m.shaderCount > lt.layerCount)
            return "a material has too many layers";
        for (unsigned l = 0; l < m.shaderCount; ++l) {
            const MdlLayer& layer = lt.layers[m.firstLayer + l];
            if (layer.texTransformHash && !(layer.flags & LAYER_TRANSFORM))
                return "a layer animates its texture without a transform";
            // Only the low seven bits are the texture number; bit 7 is carried through to the
            // output separately. A layer flagged as having no texture may hold any number here.
            if (!(layer.flags & LAYER_NO_TEXTURE) && (layer.texIndex & 0x7Fu) >= part->m_texFileCount)
                return "a layer names a missing texture";
        }
        return nullptr;
    }
    // mtlIndex is at least lt.mtlCount at this point, so the difference does not go below zero.
    if ((uint64_t)mtlIndex - lt.mtlCount >= bt.mtlCount)
        return "a missing material is named";
    const MdlBinaryMtl& m = bt.mtls[mtlIndex - lt.mtlCount];
    // Constants are given as a first and an end position instead of a count, so a reversed range
    // is refused too; ComboSet copies the range by its two ends.
    if ((uint64_t)m.firstTex + m.texCount > bt.texCount ||
        (uint64_t)m.firstTransform + m.transformCount > bt.transformCount || m.endConst > bt.constCount ||
        m.firstConst > m.endConst)
        return "a material's entries lie outside its tables";
    if (m.mtlFileIndex >= part->m_mtlFileCount)
        return "a material names a missing material file";
    for (unsigned t = 0; t < m.texCount; ++t) {
        const MdlBinaryTex& tex = bt.texs[m.firstTex + t];
        if (!(tex.flags & LAYER_NO_TEXTURE) && (tex.texIndex & 0x7Fu) >= part->m_texFileCount)
            return "a material names a missing texture";
    }
    return nullptr;
}

// Content the combination cannot use; null when the part can be combined.
// info receives the visibility track number of every geoset, cloud and
// cloth, and the layout of every cloth record.
const char* Combiner::CheckPart(const ModelGeometry* part, PartInfo* info) const {
    if (part->m_lightCount || part->m_lightningCount || part->m_streakCount)
        return "lights, lightnings or streaks";
    const MdlParticles& pc = part->m_sClouds;
    const MdlCloths& pk = part->m_cloths;
    // MdlCombine passes the same info for one part after another, so each list is reset here and
    // nothing of the previous part remains.
    info->geosets.assign(part->m_geosetCount, 0);
    info->clouds.assign(pc.cloudCount, 0);
    info->cloths.assign(pk.count, 0);
    info->clothLayouts.assign(pk.count, ClothLayout{});
    // List k of a part is track k + 1. When several lists name one object the last one wins: a
    // geoset named by lists 0 and 4 ends up with track 5.
    for (unsigned k = 0; k < part->m_visActionCount; ++k) {
        const MdlVisActionList& list = part->m_visActions[k];
        for (uint32_t a = 0; a < list.count; ++a) {
            const MdlVisAction& act = list.actions[a];
            std::vector<unsigned>* objects = nullptr;
            if (act.type == VIS_GEOSET) {
                objects = &info->geosets;
            } else if (act.type == VIS_CLOUD) {
                objects = &info->clouds;
            } else if (act.type == VIS_CLOTH) {
                objects = &info->cloths;
            } else if (act.type == VIS_LIGHT) {
                LogMsg(LOG_SEVERITY_WARNING, "unsupported visobject");
                return "a visibility action names a light";
            } else if (act.type != VIS_ATTACHMENT) {
                return "a visibility action of an unknown type";
            }
            // An action on an attachment point is accepted but not recorded. Write takes the
            // tracks of attachment points from the skeleton instead.
            if (!objects)
                continue;
            // The size of the list is the part's number of objects of that kind, so this also
            // refuses an action on a kind the part does not have.
            if (act.index >= objects->size())
                return "a visibility action names a missing object";
            (*objects)[act.index] = k + 1;
        }
    }

    // Clouds: a bone or the root, a scale, emitters on bones; the emitters
    // and obstacles each cloud counts must be there.
    uint64_t obstacles = 0;
    // Counts the emitters that name each cloud, to be held against the count in the cloud's own
    // record.
    std::vector<unsigned> emittersOf(pc.cloudCount, 0);
    for (unsigned e = 0; e < pc.emitterCount; ++e) {
        const MdlEmitter& em = pc.emitters[e];
        if (em.cloudIndex >= pc.cloudCount)
            return "an emitter of a missing cloud";
        if (em.rec.bone >= m_skel->m_boneCount)
            return "an emitter names a bone the skeleton lacks";
        ++emittersOf[em.cloudIndex];
    }
    for (unsigned i = 0; i < pc.cloudCount; ++i) {
        const MdlCloudRecord& c = pc.clouds[i];
        // Written as a negated comparison so that a scale that is not a number is refused as well.
        if (!(c.scale >= 0))
            return "a particle cloud of negative scale";
        // -1 binds the cloud to the root and is the only negative value allowed; others index the
        // skeleton's bones.
        if (c.transformIndex < -1 || (c.transformIndex >= 0 && (uint32_t)c.transformIndex >= m_skel->m_boneCount))
            return "a particle cloud names a bone the skeleton lacks";
        // The obstacles of the clouds lie one after another in shared arrays, so the running sum
        // must stay within them. GatherPart cuts out the same slices without checking again.
        obstacles += c.obstacleCount;
        if (obstacles > pc.obstacleCount || emittersOf[i] != c.emitterCount)
            return "a particle cloud's emitters or obstacles are missing";
        if (const char* why = CheckMaterial(part, c.mtlIndex))
            return why;
    }

    // Cloths: whole records whose groups, matrices and shapes name bones.
    size_t at = 0;
    for (unsigned i = 0; i < pk.count; ++i) {
        ClothLayout& layout = info->clothLayouts[i];
        // The records are packed back to back and each one's size is known only after reading it.
        // The first test keeps pk.bytes - at from wrapping when the subtraction is made.
        if (at > pk.bytes || !ReadClothLayout(pk.data ? pk.data + at : nullptr, pk.bytes - at, &layout))
            return "a cloth record is damaged";
        const uint8_t* rec = pk.data + at;
        uint64_t matrixSum = 0;
        for (uint32_t g = 0; g < layout.groupCount; ++g) {
            uint32_t n = Get32(rec + MDL_CLOTH_EXPANDED_HEAD_BYTES + 4 * (size_t)g);
            if (n > MAX_TRANSFORM_IDS)
                return "a cloth group of more than four transforms";
            matrixSum += n;
        }
        // The matrix list is cut up by the group counts alone, so both must describe the same
        // number of entries: groups of 2, 1 and 3 need a list of 6.
        if (matrixSum != layout.matrixCount)
            return "cloth group transforms do not add up";
        for (uint32_t k = 0; k < layout.matrixCount; ++k)
            if (Get32(rec + layout.matrixAt + 4 * (size_t)k) >= m_skel->m_boneCount)
                return "a cloth group names a bone the skeleton lacks";
        // A shape moves with one of the cloth's own groups (none counts as
        // one); the renderer refuses any other.
        for (uint32_t k = 0; k < layout.shapeCount; ++k)
            if (Get32(rec + layout.shapeAt + (size_t)MDL_CLOTH_SHAPE_BYTES * k) >= std::max(layout.groupCount, 1u))
                return "a cloth shape names a missing group";
        // The cloth's material word is checked like a geoset's, since ComboSet later uses it as an
        // index.
        if (const char* why = CheckMaterial(part, Get32(rec + CLOTH_MTL_OFFSET)))
            return why;
        at += layout.bytes;
    }

    for (unsigned i = 0; i < part->m_geosetCount; ++i) {
        const MdlGeoset& g = part->m_geosets[i];
        const MdlGeosetHead& h = g.head;
        // Welding and group renumbering write at fixed offsets, the group at 12 and the normal at
        // 16. This holds only for a format that begins with position, group and normal and is at
        // least 16 + 12 = 28 bytes long.
        if (!(g.fvf & GR_FVF_POSITION) || !(g.fvf & GR_FVF_GROUP) || !(g.fvf & GR_FVF_NORMAL) ||
            (g.fvf & GR_FVF_DIFFUSE) || g.stride < NORMAL_OFFSET + 12)
            return "a geoset's vertex format cannot be combined";
        if (const char* why = CheckMaterial(part, h.mtlIndex))
            return why;
        uint64_t matrixSum = 0;
        for (uint32_t k = 0; k < h.groupCount; ++k) {
            if (g.matrixCounts[k] > MAX_TRANSFORM_IDS)
                return "a group of more than four transforms";
            matrixSum += g.matrixCounts[k];
        }
        // CollectRuns walks the matrix list with a running position moved on by each group's
        // count, so the counts must use up the list exactly.
        if (matrixSum != h.matrixIndexCount)
            return "group transforms do not add up";
        for (uint32_t k = 0; k < h.matrixIndexCount; ++k)
            if (g.matrixIndices[k] >= m_skel->m_boneCount)
                return "a group names a bone the skeleton lacks";
        // CollectRuns uses this word as an index into groupOf for each vertex.
        for (uint32_t v = 0; v < h.vertexCount; ++v)
            if (Get32(g.vertices + (size_t)v * g.stride + GROUP_OFFSET) >= h.groupCount)
                return "a vertex names a missing group";
        // The vertices must rise strictly, because CollectRuns goes through the vertices once with
        // a single position in this list. With an order such as 7, 3 it would wait for 7 and never
        // treat 3 as a seam vertex.
        for (uint32_t k = 0; k < h.lockedCount; ++k)
            if (g.locked[k].vertex >= h.vertexCount || (k && g.locked[k].vertex <= g.locked[k - 1].vertex))
                return "seam vertices out of order";
        for (int level = 0; level < 3; ++level)
            if (h.indexCount[level] && !g.indices[level])
                return "a detail level without indices";
    }
    return nullptr;
}

bool Combiner::ResolvePath(const ModelGeometry* part, unsigned texIndex, std::wstring* out) const {
    // CheckMaterial has compared the masked index with the texture count, so only a null entry is
    // left to handle. The result is the full path that decides whether textures of two parts are
    // the same.
    const wchar_t* name = part->m_texFiles[texIndex & 0x7F];
    if (!name)
        name = L"";
    // Relative names of a disk file are relative to its folder; archive
    // names are whole.
    if (name[0] && (part->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE) && PathIsRelative(name)) {
        wchar_t folder[520], full[520];
        PathRemoveFilename(folder, NameOf(part), 520);
        PathAppend(full, folder, name, 520);
        *out = full;
    } else {
        *out = name;
    }
    return true;
}

// Finds or creates the combo for a part's material and track and returns its position, or -1 when
// the asker must be left out. Positions are returned instead of references because a later call
// may move m_combos in memory.
int Combiner::ComboSet(const ModelGeometry* part, unsigned mtlIndex, unsigned track) {
    const MdlLayeredMtls& lt = part->m_layeredMtls;
    const MdlBinaryMtls& bt = part->m_binaryMtls;
    Combo c;
    c.track = track;
    c.binary = mtlIndex >= lt.mtlCount;

    // The slot codes first: a blit slot the model does not fill leaves the
    // asker out.
    std::vector<std::pair<uint8_t, uint8_t>> entries;    // (slot code, texture index)
    // Runs parallel to entries, so that layered and binary materials share the code below.
    std::vector<uint32_t> entryFlags;
    if (!c.binary) {
        c.lmtl = lt.mtls[mtlIndex];
        for (unsigned l = 0; l < c.lmtl.shaderCount; ++l) {
            const MdlLayer& layer = lt.layers[c.lmtl.firstLayer + l];
            entries.emplace_back(layer.slotCode, layer.texIndex);
            entryFlags.push_back(layer.flags);
        }
    } else {
        c.bmtl = bt.mtls[mtlIndex - lt.mtlCount];
        for (unsigned t = 0; t < c.bmtl.texCount; ++t) {
            const MdlBinaryTex& tex = bt.texs[c.bmtl.firstTex + t];
            entries.emplace_back(tex.slotCode, tex.texIndex);
            entryFlags.push_back(tex.flags);
        }
    }
    // Done before any path is registered, so an asker that is left out adds nothing to the path
    // table and claims no slot.
    if (m_blitFilled)
        for (const auto& e : entries)
            if (e.first < NUM_BLIT_SLOTS && !m_slotFlags[e.first])
                return -1;

    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t slot = entries[i].first;
        if (entryFlags[i] & LAYER_NO_TEXTURE) {
            c.texPath.push_back(NO_INDEX);
            continue;
        }
        // The first material to use a slot decides its texture. If one part brings path 0 for slot
        // 2, another part's slot 2 also gets 0 and its own path is never registered, so the two
        // materials can fall into one combo.
        if (slot < NUM_BLIT_SLOTS && m_slotPath[slot] != NO_INDEX) {
            c.texPath.push_back(m_slotPath[slot]);
            continue;
        }
        std::wstring path;
        ResolvePath(part, entries[i].second, &path);
        unsigned index = m_texPaths.Register(path.c_str());
        if (slot < NUM_BLIT_SLOTS)
            m_slotPath[slot] = index;
        c.texPath.push_back(index);
    }

    // Only values that ComboEqual also compares may go into the hash. If another one did, two
    // equal materials could land under different hashes and never be joined.
    uint32_t h;
    if (!c.binary) {
        for (unsigned l = 0; l < c.lmtl.shaderCount; ++l)
            c.layers.push_back(lt.layers[c.lmtl.firstLayer + l]);
        h = c.lmtl.flags;
        for (size_t l = 0; l < c.layers.size(); ++l)
            h = Rotl3(h ^ c.texPath[l] ^ c.layers[l].texOp);
    } else {
        // The copies make the combo independent of the part's tables; only the names of the
        // constants still point into the part until Write copies them.
        c.texs.assign(bt.texs + c.bmtl.firstTex, bt.texs + c.bmtl.firstTex + c.bmtl.texCount);
        c.consts.assign(bt.consts + c.bmtl.firstConst, bt.consts + c.bmtl.endConst);
        c.transforms.assign(bt.transforms + c.bmtl.firstTransform,
                            bt.transforms + c.bmtl.firstTransform + c.bmtl.transformCount);
        std::wstring path = part->m_mtlFiles[c.bmtl.mtlFileIndex] ? part->m_mtlFiles[c.bmtl.mtlFileIndex] : L"";
        if (!path.empty() && (part->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE) && PathIsRelative(path.c_str())) {
            wchar_t folder[520], full[520];
            PathRemoveFilename(folder, NameOf(part), 520);
            PathAppend(full, folder, path.c_str(), 520);
            path = full;
        }
        c.mtlFilePath = m_mtlPaths.Register(path.c_str());
        h = c.mtlFilePath;
        for (uint32_t p : c.texPath)
            h = Rotl3(h ^ p);
    }
    c.hash = h;

    // Equal hashes only narrow the search, and ComboEqual decides. An existing combo keeps its own
    // material data and the new copy is dropped.
    auto range = m_comboHash.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        if (ComboEqual(m_combos[it->second], c))
            return (int)it->second;
    m_combos.push_back(std::move(c));
    m_comboHash.emplace(h, (unsigned)m_combos.size() - 1);
    return (int)m_combos.size() - 1;
}

// Sorts one checked part's clouds, cloths and geosets into combos. The part's vertices and cloth
// records are only pointed at, so the part must outlive Combine.
void Combiner::GatherPart(const ModelGeometry* part, const PartInfo& info) {
    // The target ends up with the largest slot code word found in an accepted part, separately for
    // layered and binary materials.
    m_layeredSlotCodes = std::max(m_layeredSlotCodes, part->m_layeredMtls.slotCodes);
    m_binarySlotCodes = std::max(m_binarySlotCodes, part->m_binaryMtls.slotCodes);

    // Clouds with their emitters (in the cloud's own order) and obstacles.
    const MdlParticles& pc = part->m_sClouds;
    // Start of the current cloud's obstacles. It moves on before a cloud can be skipped, or the
    // next cloud would take the skipped one's obstacles: counts of 2, 0 and 3 give the slices 0 to
    // 2, 2 to 2 and 2 to 5.
    unsigned obstacle = 0;
    for (unsigned i = 0; i < pc.cloudCount; ++i) {
        const MdlCloudRecord& rec = pc.clouds[i];
        const unsigned first = obstacle;
        obstacle += rec.obstacleCount;
        int ci = ComboSet(part, rec.mtlIndex, info.clouds[i]);
        if (ci < 0)
            continue;
        ComboCloud cloud;
        cloud.rec = rec;
        cloud.emitters.resize(rec.emitterCount);
        // Emitters may be stored in any order across clouds; cloudIndex and indexInCloud put each
        // in its place within its own cloud.
        for (unsigned e = 0; e < pc.emitterCount; ++e)
            if (pc.emitters[e].cloudIndex == i && pc.emitters[e].indexInCloud < rec.emitterCount)
                cloud.emitters[pc.emitters[e].indexInCloud] = pc.emitters[e].rec;
        cloud.planes.assign(pc.obPlanes + first, pc.obPlanes + obstacle);
        cloud.drags.assign(pc.obDrags + first, pc.obDrags + obstacle);
        cloud.types.assign(pc.obTypes + first, pc.obTypes + obstacle);
        m_combos[(unsigned)ci].clouds.push_back(std::move(cloud));
    }

    // Cloths, whole records.
    size_t at = 0;
    for (unsigned i = 0; i < part->m_cloths.count; ++i) {
        const ClothLayout& layout = info.clothLayouts[i];
        const uint8_t* rec = part->m_cloths.data + at;
        // Advanced before the cloth can be left out, because the next record starts where this one
        // ends in either case.
        at += layout.bytes;
        int ci = ComboSet(part, Get32(rec + CLOTH_MTL_OFFSET), info.cloths[i]);
        if (ci >= 0)
            m_combos[(unsigned)ci].cloths.push_back(ComboCloth{rec, layout});
    }

    for (unsigned i = 0; i < part->m_geosetCount; ++i) {
        const MdlGeoset& g = part->m_geosets[i];
        int ci = ComboSet(part, g.head.mtlIndex, info.geosets[i]);
        if (ci < 0)
            continue;
        // The reference is taken only after ComboSet, which may add a combo and so move the array.
        Combo& c = m_combos[(unsigned)ci];
        // The first accepted geoset sets the format and head flags for the whole combo. A later
        // one must have the same vertex format, since all vertices of a combo go into one array
        // with one stride.
        if (c.geosets.empty()) {
            c.fvf = g.fvf;
            c.stride = g.stride;
            c.fileFvf = g.head.fileFvf;
            c.headFlags = g.head.flags;
        } else if (c.fvf != g.fvf) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' geoset %u left out: its vertex format differs",
                    NameOf(part), i);
            continue;
        }
        // Output indices are 16-bit.
        if (c.vertexSum + g.head.vertexCount > MAX_COMBO_VERTICES) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' geoset %u left out: more than %u vertices in one geoset",
                    NameOf(part), i, MAX_COMBO_VERTICES);
            continue;
        }
        c.vertexSum += g.head.vertexCount;
        ComboGeoset cg;
        cg.g = &g;
        c.geosets.push_back(std::move(cg));
    }
}

// Returns the combo's group for a transform set, adding it when new. The caller's array is sorted
// in place so that {5, 3} and {3, 5} meet: both hash as 3, 24, 24 ^ 5 = 29, 232. Adding a group
// may move combo.groups, so no reference into it may be held across the call.
unsigned Combiner::FindGroup(Combo& combo, uint32_t* transforms, unsigned count) {
    std::sort(transforms, transforms + count);
    uint32_t h = 0;
    for (unsigned i = 0; i < count; ++i)
        h = Rotl3(h ^ transforms[i]);
    auto range = combo.groupHash.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        const Group& g = combo.groups[it->second];
        if (g.count == count && std::equal(transforms, transforms + count, g.transforms))
            return it->second;
    }
    // A new group has neither runs nor a seam yet; it gets a number only if one of them is added
    // later.
    Group g;
    g.count = count;
    std::copy(transforms, transforms + count, g.transforms);
    combo.groups.push_back(std::move(g));
    combo.groupHash.emplace(h, (unsigned)combo.groups.size() - 1);
    return (unsigned)combo.groups.size() - 1;
}

// Turns one combo's source geosets into groups, runs and seam commands, and marks the bones its
// groups name. m_bones must already have its full size. Seams are only recorded here, because
// their other sides may lie in combos not yet visited.
void Combiner::CollectRuns(unsigned ci) {
    Combo& c = m_combos[ci];
    // Without texture coordinates there is nothing in which two sides of a seam within a combo
    // could differ, so they merge without a comparison.
    const unsigned texSets = GrFvfTexCoordCount(c.fvf);
    for (unsigned gi = 0; gi < c.geosets.size(); ++gi) {
        ComboGeoset& cg = c.geosets[gi];
        const MdlGeoset& g = *cg.g;
        const MdlGeosetHead& h = g.head;
        cg.groupOf.resize(h.groupCount);
        cg.remap.assign(h.vertexCount, NO_INDEX);
        // Position in the geoset's matrix list of the current group's first transform.
        unsigned next = 0;
        for (uint32_t k = 0; k < h.groupCount; ++k) {
            uint32_t set[MAX_TRANSFORM_IDS];
            unsigned n = g.matrixCounts[k];
            for (unsigned t = 0; t < n; ++t) {
                set[t] = g.matrixIndices[next + t];
                // Each transform a group names makes its bone a used one, even if no vertex picks
                // the group.
                m_bones[set[t]].state = BONE_USED;
            }
            next += n;
            cg.groupOf[k] = FindGroup(c, set, n);
        }

        uint32_t seamNext = 0;
        for (uint32_t v = 0; v < h.vertexCount; ++v) {
            const uint8_t* vert = g.vertices + (size_t)v * g.stride;
            // From here on the source's group number is replaced by the combo's, which is shared
            // with other geosets that have the same transform set.
            unsigned grp = cg.groupOf[Get32(vert + GROUP_OFFSET)];
            // The seam list is in ascending order of vertices, so comparing only its next entry is
            // enough.
            if (seamNext < h.lockedCount && g.locked[seamNext].vertex == v) {
                const MdlLockedVertex& lk = g.locked[seamNext++];
                // The second word forms the upper half: {1, 2} becomes 0x0000000200000001.
                uint64_t key = (uint64_t)lk.seamKey[1] << 32 | lk.seamKey[0];
                auto found = m_seamIndex.find(key);
                unsigned si;
                if (found == m_seamIndex.end()) {
                    si = (unsigned)m_seams.size();
                    SeamVertex sv;
                    memcpy(sv.position, vert, sizeof sv.position);
                    memcpy(sv.normal, vert + NORMAL_OFFSET, sizeof sv.normal);
                    m_seams.push_back(std::move(sv));
                    m_seamIndex.emplace(key, si);
                } else {
                    si = found->second;
                }
                // Fetched after the branch above, because adding a seam may move m_seams in
                // memory.
                SeamVertex& sv = m_seams[si];
                bool taken = false;
                // Looks for an output vertex of this seam in the same combo with equal texture
                // coordinates. Sides with different coordinates keep separate output vertices, as
                // one vertex can carry only one set of them.
                for (unsigned cmdIndex : sv.cmds) {
                    SeamCmd& cmd = m_cmds[cmdIndex];
                    if (cmd.combo != ci)
                        continue;
                    const uint8_t* first = c.geosets[cmd.geoset].g->vertices + (size_t)cmd.vertex * c.stride;
                    if (!texSets || ModelFvfTexcoordsEqual(c.fvf, c.stride, first, vert)) {
                        cmd.merged.emplace_back(gi, v);
                        taken = true;
                        break;
                    }
                }
                // The new command is recorded in two places: in the seam, to be found by later
                // sides, and in the combo, to be written by Write. Both store its position in
                // m_cmds, which stays valid as that array grows.
                if (!taken) {
                    SeamCmd cmd;
                    cmd.combo = ci;
                    cmd.group = grp;
                    cmd.seam = si;
                    cmd.geoset = gi;
                    cmd.vertex = v;
                    sv.cmds.push_back((unsigned)m_cmds.size());
                    c.cmds.push_back((unsigned)m_cmds.size());
                    m_cmds.push_back(std::move(cmd));
                }
                // Noted even when the vertex was merged, since its group may bring transforms that
                // the first side lacks and WeldSeams builds the union from this list.
                sv.groups.emplace_back(ci, grp);
                continue;
            }
            // A vertex extends the last run only if it directly follows it in the same geoset. If
            // vertices 0 to 4 share a group and 2 is a seam vertex, the runs are 0 with length 2
            // and 3 with length 2.
            std::vector<Run>& runs = c.groups[grp].runs;
            if (!runs.empty() && runs.back().geoset == gi && runs.back().first + runs.back().count == v)
                ++runs.back().count;
            else
                runs.push_back(Run{gi, v, 1});
        }
    }
}

// Runs after all combos have been collected, as only then are the sides of each seam known. With
// sides on {1, 2} and {2, 5}, each output vertex moves to the group {1, 2, 5} of its own combo, so
// the sides deform alike and no gap opens between them.
void Combiner::WeldSeams() {
    // Every side of a seam is skinned by the union of the sides' transforms.
    for (SeamVertex& sv : m_seams) {
        uint32_t set[MAX_TRANSFORM_IDS];
        unsigned n = 0;
        for (const auto& cg : sv.groups) {
            const Group& g = m_combos[cg.first].groups[cg.second];
            for (unsigned t = 0; t < g.count; ++t) {
                uint32_t tr = g.transforms[t];
                if (std::find(set, set + n, tr) != set + n)
                    continue;
                // The first four distinct transforms are kept and further ones are dropped with a
                // warning; the combination goes on.
                if (n == MAX_TRANSFORM_IDS) {
                    LogMsg(LOG_SEVERITY_WARNING, "too many seam groups for combine");
                    continue;
                }
                set[n++] = tr;
            }
        }
        // A seam whose sides have no transforms at all keeps the empty groups it was given.
        if (!n)
            continue;
        for (unsigned cmdIndex : sv.cmds) {
            SeamCmd& cmd = m_cmds[cmdIndex];
            // FindGroup sorts the array it is handed, so each lookup works on its own copy.
            uint32_t copy[MAX_TRANSFORM_IDS];
            std::copy(set, set + n, copy);
            cmd.group = FindGroup(m_combos[cmd.combo], copy, n);
        }
    }
    // Done in a second pass, when the commands have their final groups. A group that lost its seam
    // vertices to a union and has no runs stays unmarked and is dropped by NumberGroups.
    for (const SeamCmd& cmd : m_cmds)
        m_combos[cmd.combo].groups[cmd.group].hasSeam = true;
}

// The bones of cloth groups and of clouds bound to a bone get matrices.
void Combiner::MarkEffectBones() {
    // Must run before RemapBones hands out matrix numbers, or WriteEffects would store NO_INDEX
    // for these bones. Bones that carry only emitters are not marked here; RemapBones keeps them
    // through their attachment points.
    for (const Combo& c : m_combos) {
        for (const ComboCloud& cloud : c.clouds)
            if (cloud.rec.transformIndex >= 0)
                m_bones[(unsigned)cloud.rec.transformIndex].state = BONE_USED;
        for (const ComboCloth& cloth : c.cloths) {
            for (uint32_t k = 0; k < cloth.layout.matrixCount; ++k)
                m_bones[Get32(cloth.data + cloth.layout.matrixAt + 4 * (size_t)k)].state = BONE_USED;
        }
    }
}

// Numbers the groups that output vertices use, without gaps and in the order they were added.
// Write visits them in the same order, so a group's number is also its position in the matrix
// count list. Runs after WeldSeams, which can both add groups and leave some empty.
bool Combiner::NumberGroups() {
    for (Combo& c : m_combos) {
        unsigned number = 0;
        for (Group& g : c.groups)
            if (!g.runs.empty() || g.hasSeam)
                g.number = number++;
        // A vertex's group is picked by one byte.
        if (number > MAX_GROUPS) {
            LogMsg(LOG_SEVERITY_WARNING, "Too many groups for '%S'", NameOf(m_skel));
            return false;
        }
    }
    return true;
}

// Decides which bones stay and gives them new numbers, flags and matrix numbers, and builds the
// new attachment list. It changes only the combiner's own tables; the skeleton is rewritten later
// by Write.
bool Combiner::RemapBones() {
    ModelSkeleton* skel = m_skel;
    const unsigned n = skel->m_boneCount;

    // Parents from the stored pop counts: a bone climbs its count of levels
    // and is pushed onto what is left.
    std::vector<unsigned> stack;
    // Pop counts of 0, 0 and 1 give the parents -1, 0 and 0: the third bone removes the second
    // from the stack and hangs on the first. A count beyond the depth empties the stack and makes
    // the bone a root.
    for (unsigned b = 0; b < n; ++b) {
        unsigned pop = skel->m_bones[b].head.flags & COMBINE_BONE_POP_MASK;
        if (pop > stack.size())
            pop = (unsigned)stack.size();
        stack.resize(stack.size() - pop);
        m_bones[b].parent = stack.empty() ? -1 : (int)stack.back();
        stack.push_back(b);
    }

    // Attachment points keep their bones; every cloud emitter gets one of
    // its own on its bone.  The list is ordered by bone.
    const unsigned skelPoints = skel->m_attachmentCount;
    // The skeleton's points come first, so a position below skelPoints is one of them. The
    // emitters' points follow by combo, cloud and emitter, and the loop that fills cloud.points
    // must walk them in the same order.
    m_allPoints.assign(skel->m_attachments, skel->m_attachments + skelPoints);
    for (const Combo& c : m_combos)
        for (const ComboCloud& cloud : c.clouds)
            for (const MdlEmitterRecord& em : cloud.emitters)
                m_allPoints.push_back(
                    MdlAttachment{0, {em.position[0], em.position[1], em.position[2]}, em.bone, 0});
    for (unsigned a = 0; a < m_allPoints.size(); ++a) {
        // In blit mode the skeleton's own points are left out of the new list and their new
        // position stays NO_INDEX. Write skips their visibility actions under the same condition.
        if (a < skelPoints && m_blitFilled)
            continue;
        uint32_t bone = m_allPoints[a].bone;
        if (bone >= n) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' attachment point %u names a missing bone",
                    NameOf(skel), a);
            return false;
        }
        // A bone that carries a point must survive even if no vertex uses it. It is kept without a
        // matrix, and a bone already marked as used stays so.
        if (!m_bones[bone].state)
            m_bones[bone].state = BONE_ANCESTOR;
        // The count goes into the bone's flag word. The 31st point on one bone already refuses the
        // skeleton.
        if (++m_bones[bone].points >= MAX_BONE_POINTS) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' has too many attachment points on bone %u",
                    NameOf(skel), bone);
            return false;
        }
        m_attachOrder.push_back(a);
    }
    // Kept bones retain their relative order, so a list sorted by old bone number is also sorted
    // by the new one. The stable sort leaves the skeleton's points ahead of the emitters' points
    // on the same bone.
    std::stable_sort(m_attachOrder.begin(), m_attachOrder.end(), [this](unsigned x, unsigned y) {
        return m_allPoints[x].bone < m_allPoints[y].bone;
    });
    // The inverse of m_attachOrder: the order {2, 0, 1} gives the new positions {1, 2, 0}.
    m_attachNewPos.assign(m_allPoints.size(), NO_INDEX);
    for (unsigned i = 0; i < m_attachOrder.size(); ++i)
        m_attachNewPos[m_attachOrder[i]] = i;
    unsigned emitterPoint = skelPoints;
    for (Combo& c : m_combos)
        for (ComboCloud& cloud : c.clouds) {
            cloud.points.clear();
            for (size_t e = 0; e < cloud.emitters.size(); ++e) {
                // The pose finds an emitter's point by one byte.
                unsigned point = m_attachNewPos[emitterPoint++];
                if (point > MAX_EMITTER_POINT) {
                    LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' has too many attachment points for its emitters",
                            NameOf(skel));
                    return false;
                }
                cloud.points.push_back(point);
            }
        }

    // A parent always has a lower number than its children, so one pass from the last bone down
    // carries the mark up whole chains.
    for (unsigned b = n; b-- > 0;)
        if (m_bones[b].state && m_bones[b].parent >= 0 && !m_bones[m_bones[b].parent].state)
            m_bones[m_bones[b].parent].state = BONE_ANCESTOR;

    // The same stack as above, but with kept bones only, because the new pop counts must not
    // include bones that are gone.
    std::vector<unsigned> kept;    // old numbers of the kept ancestors on the stack
    for (unsigned b = 0; b < n; ++b) {
        BoneRemap& r = m_bones[b];
        if (!r.state)
            continue;
        r.bone = (uint32_t)m_boneOld.size();
        unsigned pop = 0;
        // A root clears the stack, so its pop count is the full depth reached before it.
        if (r.parent < 0) {
            pop = (unsigned)kept.size();
            kept.clear();
        } else {
            // Say bone 3 hangs on bone 0 and bones 1 and 2, a chain below 0, are dropped: its old
            // count is 2, but here bone 0 is already on top and the new count is 0.
            while (!kept.empty() && kept.back() != (unsigned)r.parent) {
                kept.pop_back();
                ++pop;
            }
            if (kept.empty())
                return false;    // the parent is always kept before its child
        }
        // The count has eight bits in the flag word; a larger one would run into the attachment
        // point count above it.
        if (pop > MAX_POP) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' bones nest too deep", NameOf(skel));
            return false;
        }
        kept.push_back(b);
        // The flag word is built anew from the pop count, the point count from bit 8 up and the
        // billboard bits of the old word. A pop of 2 with 3 points gives 0x302. Other bits of the
        // old word are not carried over.
        uint32_t flags = pop | (r.points << COMBINE_BONE_ATTACH_SHIFT) | (skel->m_bones[b].head.flags & BONE_BILLBOARD_FLAGS);
        // Matrix numbers are given only to used bones, in bone order and without gaps, so they can
        // differ from the new bone numbers.
        if (r.state == BONE_USED)
            r.transform = m_transformCount++;
        else
            flags |= COMBINE_BONE_NO_MATRIX;
        m_boneFlags.push_back(flags);
        m_boneOld.push_back(b);
    }
    if (kept.size() > MAX_POP) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' bones nest too deep", NameOf(skel));
        return false;
    }
    m_finalDepth = (unsigned)kept.size();
    // RewriteSkeleton picks the bones of each related skeleton by this skeleton's old numbers, so
    // the bone counts must agree. It is checked here, before Write changes any skeleton.
    for (unsigned i = 0; i < skel->m_lineageCount && skel->m_lineage; ++i) {
        const ModelSkeleton* kin = skel->m_lineage[i];
        if (kin && kin != skel && (kin->m_boneCount != n || (n && !kin->m_bones))) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' and its lineage '%S' differ in bones", NameOf(skel),
                    NameOf(kin));
            return false;
        }
    }
    return true;
}

// Rewrites the bones and deformers of one skeleton for the kept bones.
bool RewriteSkeleton(ModelSkeleton* s, const std::vector<unsigned>& boneOld, const std::vector<uint32_t>& boneFlags,
                     const std::vector<BoneRemap>& remap, unsigned finalDepth) {
    // At least one record is allocated even for no bones, so a null result can only mean a failed
    // allocation. The skeleton keeps its old arrays until the end of the function, since the new
    // ones are filled from them.
    MdlBone* bones = static_cast<MdlBone*>(MdlDataAlloc(s, boneOld.size() ? boneOld.size() : 1, sizeof(MdlBone)));
    MdlDeformer* deformers =
        s->m_deformerCount ? static_cast<MdlDeformer*>(MdlDataAlloc(s, s->m_deformerCount, sizeof(MdlDeformer)))
                           : nullptr;
    if (!bones || (s->m_deformerCount && !deformers))
        return false;
    for (size_t i = 0; i < boneOld.size(); ++i) {
        bones[i] = s->m_bones[boneOld[i]];
        // A related skeleton keeps its own bone data but gets the flags computed from the combined
        // one, because the hierarchy after the cut is the same for both.
        bones[i].head.flags = boneFlags[i];
    }
    for (unsigned d = 0; d < s->m_deformerCount; ++d) {
        const MdlDeformer& from = s->m_deformers[d];
        MdlDeformer& to = deformers[d];
        to = from;
        to.bones = from.head.boneCount
                       ? static_cast<uint32_t*>(MdlDataAlloc(s, from.head.boneCount, sizeof(uint32_t)))
                       : nullptr;
        if (from.head.boneCount && !to.bones)
            return false;
        uint32_t count = 0;
        for (uint32_t k = 0; k < from.head.boneCount; ++k) {
            // Deformers number bones from 1, and 0 is skipped. Dropped bones are removed and the
            // list closes up: if old bone 2 is the only one gone, {1, 3, 4} becomes {1, 3} and the
            // count 2.
            uint32_t b = from.bones ? from.bones[k] : 0;    // numbers from 1
            if (b && b <= remap.size() && remap[b - 1].bone != NO_INDEX)
                to.bones[count++] = remap[b - 1].bone + 1;
        }
        to.head.boneCount = count;
    }
    s->m_bones = bones;
    s->m_boneCount = (unsigned)boneOld.size();
    s->m_boneWord = finalDepth;
    if (s->m_deformerCount)
        s->m_deformers = deformers;
    return true;
}

// Allocates at least one element, so callers can treat null as a failure even when there is
// nothing to store.
template <class T>
T* TargetArray(ModelGeometry* target, size_t count) {
    return static_cast<T*>(MdlDataAlloc(target, count ? count : 1, sizeof(T)));
}

// Builds one block with the pointers first and the texts after them. Two paths of 3 and 5
// characters need 2 pointers and 4 + 6 characters with their terminators. The extra pointer in the
// size keeps the block from being empty when there are no paths.
wchar_t** PathList(ModelGeometry* target, const PathTable& table) {
    size_t chars = 0;
    for (const std::wstring& p : table.paths)
        chars += p.size() + 1;
    uint8_t* block = static_cast<uint8_t*>(
        MdlDataAlloc(target, 1, table.paths.size() * sizeof(wchar_t*) + chars * sizeof(wchar_t) + sizeof(wchar_t*)));
    if (!block)
        return nullptr;
    wchar_t** list = reinterpret_cast<wchar_t**>(block);
    wchar_t* text = reinterpret_cast<wchar_t*>(block + table.paths.size() * sizeof(wchar_t*));
    for (size_t i = 0; i < table.paths.size(); ++i) {
        list[i] = text;
        memcpy(text, table.paths[i].c_str(), (table.paths[i].size() + 1) * sizeof(wchar_t));
        text += table.paths[i].size() + 1;
    }
    return list;
}

// The clouds with their obstacles and emitters, and the cloths, combo by
// combo, with transforms, materials and attachment points renumbered.
bool Combiner::WriteEffects(MdlParticles* particles, MdlCloths* cloths) {
    // Needs the final c.mtlIndex of the combos, the matrix numbers and the emitters' points, so it
    // runs late in Write. The results go to the caller's two structures, not into the target.
    ModelGeometry* t = m_target;
    size_t cloudTotal = 0, emitterTotal = 0, obstacleTotal = 0, clothTotal = 0;
    uint64_t clothBytes = 0;
    for (const Combo& c : m_combos) {
        cloudTotal += c.clouds.size();
        for (const ComboCloud& cloud : c.clouds) {
            emitterTotal += cloud.emitters.size();
            obstacleTotal += cloud.planes.size();
        }
        clothTotal += c.cloths.size();
        for (const ComboCloth& cloth : c.cloths)
            clothBytes += cloth.layout.bytes;
    }
    // The total is summed in 64 bits but stored in a 32-bit field.
    if (clothBytes > 0xFFFFFFFFu) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' cloths too large", NameOf(m_skel));
        return false;
    }

    if (cloudTotal) {
        MdlParticles& p = *particles;
        p.clouds = TargetArray<MdlCloudRecord>(t, cloudTotal);
        p.emitters = TargetArray<MdlEmitter>(t, emitterTotal);
        if (obstacleTotal) {
            p.obPlanes = TargetArray<MdlPlane>(t, obstacleTotal);
            p.obDrags = TargetArray<float>(t, obstacleTotal);
            p.obTypes = TargetArray<uint32_t>(t, obstacleTotal);
        }
        if (!p.clouds || !p.emitters || (obstacleTotal && (!p.obPlanes || !p.obDrags || !p.obTypes)))
            return false;
        uint32_t number = 0;
        size_t emitter = 0, obstacle = 0;
        for (const Combo& c : m_combos)
            for (const ComboCloud& cloud : c.clouds) {
                MdlCloudRecord& rec = p.clouds[number];
                rec = cloud.rec;
                // A cloud on the root keeps its -1. For the others the stored number changes from
                // an old bone number to a matrix number, which MarkEffectBones made sure exists.
                if (rec.transformIndex >= 0)
                    rec.transformIndex = (int32_t)m_bones[(unsigned)rec.transformIndex].transform;
                rec.mtlIndex = c.mtlIndex;
                // The obstacle position runs on from cloud to cloud, so each cloud's slice again
                // starts where the previous one ended.
                for (size_t k = 0; k < cloud.planes.size(); ++k, ++obstacle) {
                    p.obPlanes[obstacle] = cloud.planes[k];
                    p.obDrags[obstacle] = cloud.drags[k];
                    p.obTypes[obstacle] = cloud.types[k];
                }
                for (size_t k = 0; k < cloud.emitters.size(); ++k) {
                    MdlEmitter& em = p.emitters[emitter++];
                    em.rec = cloud.emitters[k];
                    em.rec.attachment = cloud.points[k];
                    // Cloud numbers count through the combos in order; Write numbers its
                    // visibility actions for clouds the same way, and the two must stay in step.
                    em.cloudIndex = number;
                    em.indexInCloud = (uint32_t)k;
                }
                ++number;
            }
        // The pose meets the emitters point by point.
        std::stable_sort(p.emitters, p.emitters + emitterTotal, [](const MdlEmitter& a, const MdlEmitter& b) {
            return (a.rec.attachment & 0xFF) < (b.rec.attachment & 0xFF);
        });
        p.cloudCount = (unsigned)cloudTotal;
        p.emitterCount = (unsigned)emitterTotal;
        p.obstacleCount = (unsigned)obstacleTotal;
    }

    if (clothTotal) {
        uint8_t* out = TargetArray<uint8_t>(t, clothBytes);
        if (!out)
            return false;
        cloths->data = out;
        cloths->bytes = (unsigned)clothBytes;
        cloths->count = (unsigned)clothTotal;
        for (const Combo& c : m_combos)
            for (const ComboCloth& cloth : c.cloths) {
                const ClothLayout& l = cloth.layout;
                // The whole record is copied first and then patched at the offsets of its layout.
                // The part's own record stays as it was, and the shapes need no change because
                // they name groups of the cloth itself.
                memcpy(out, cloth.data, l.bytes);
                CombinePut32(out + CLOTH_MTL_OFFSET, c.mtlIndex);
                for (uint32_t k = 0; k < l.matrixCount; ++k) {
                    uint8_t* at = out + l.matrixAt + 4 * (size_t)k;
                    // Reads the old bone number from the copy and overwrites it with the matrix
                    // number in the same place.
                    CombinePut32(at, m_bones[Get32(at)].transform);
                }
                out += l.bytes;
            }
    }
    return true;
}

// Builds the output in new arrays, then rewrites the skeletons, and stores the results in the
// target only after the last step that can fail. An early false therefore leaves the target
// without geosets or materials.
bool Combiner::Write() {
    ModelGeometry* t = m_target;
    ModelSkeleton* skel = m_skel;
    // 128 texture paths use the numbers 0 to 127 and leave bit 7 free. Paths registered for a
    // combo whose geosets were all left out count as well.
    if (m_texPaths.paths.size() > MAX_TEX_PATHS || m_mtlPaths.paths.size() > MAX_MTL_PATHS) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' parts name too many textures", NameOf(skel));
        return false;
    }

    // Materials: layered combos first, then binary ones; only combos that
    // kept a geoset, a cloud or a cloth.
    std::vector<unsigned> order;
    // The two passes give the target's materials the numbering CheckMaterial reads: layered ones
    // first, binary ones after them.
    for (int pass = 0; pass < 2; ++pass)
        for (unsigned i = 0; i < m_combos.size(); ++i) {
            const Combo& c = m_combos[i];
            if ((!c.geosets.empty() || !c.clouds.empty() || !c.cloths.empty()) && c.binary == (pass == 1))
                order.push_back(i);
        }
    size_t layered = 0, layers = 0, binary = 0, texs = 0, consts = 0, transforms = 0;
    for (unsigned i : order) {
        const Combo& c = m_combos[i];
        if (!c.binary) {
            ++layered;
            layers += c.layers.size();
        } else {
            ++binary;
            texs += c.texs.size();
            consts += c.consts.size();
            transforms += c.transforms.size();
        }
    }

    // Geosets, one per combo in combo order.
    std::vector<unsigned> geosetCombos;
    // Geosets follow the order of m_combos, not the material order above, so a geoset's number and
    // its material's number can differ. The visibility actions below count geosets in this same
    // order.
    for (unsigned i = 0; i < m_combos.size(); ++i)
        if (!m_combos[i].geosets.empty())
            geosetCombos.push_back(i);

    MdlLayeredMtl* lmtls = TargetArray<MdlLayeredMtl>(t, layered);
    MdlLayer* lays = TargetArray<MdlLayer>(t, layers);
    MdlBinaryMtl* bmtls = TargetArray<MdlBinaryMtl>(t, binary);
    MdlBinaryTex* btexs = TargetArray<MdlBinaryTex>(t, texs);
    MdlBinaryConst* bconsts = TargetArray<MdlBinaryConst>(t, consts);
    MdlTexTransform* bxfs = TargetArray<MdlTexTransform>(t, transforms);
    MdlGeoset* geosets = TargetArray<MdlGeoset>(t, geosetCombos.size());
    wchar_t** texFiles = PathList(t, m_texPaths);
    wchar_t** mtlFiles = PathList(t, m_mtlPaths);
    const unsigned trackCount = skel->m_visTrackCount;
    MdlVisActionList* vis = trackCount ? TargetArray<MdlVisActionList>(t, trackCount) : nullptr;
    if (!lmtls || !lays || !bmtls || !btexs || !bconsts || !bxfs || !geosets || !texFiles || !mtlFiles ||
        (trackCount && !vis))
        return false;

    unsigned mtlIndex = 0;
    // Next free positions in the shared tables: layered material, layer, binary material, texture
    // entry, constant and transform.
    size_t li = 0, layerAt = 0, bi = 0, ti = 0, ci = 0, xi = 0;
    for (unsigned i : order) {
        Combo& c = m_combos[i];
        c.mtlIndex = mtlIndex++;
        if (!c.binary) {
            MdlLayeredMtl& m = lmtls[li++];
            m = c.lmtl;
            const size_t first = layerAt;
            m.firstLayer = (uint32_t)first;
            layerAt += c.layers.size();
            for (size_t l = 0; l < c.layers.size(); ++l) {
                MdlLayer layer = c.layers[l];
                // The path number is below 128, so it cannot touch bit 7: an old index of 0x85
                // with path 3 becomes 0x83. An entry without a texture gets 0 and keeps the flag
                // that says so.
                uint8_t path = c.texPath[l] == NO_INDEX ? 0 : (uint8_t)c.texPath[l];
                layer.texIndex = (uint8_t)((layer.texIndex & 0x80) | path);
                lays[first + l] = layer;
            }
        } else {
            MdlBinaryMtl& m = bmtls[bi++];
            m = c.bmtl;
            // The limit on material paths checked at the top makes the number fit in a byte.
            m.mtlFileIndex = (uint8_t)c.mtlFilePath;
            m.firstTex = (uint32_t)ti;
            m.firstConst = (uint32_t)ci;
            m.endConst = (uint32_t)(ci + c.consts.size());
            m.firstTransform = (uint32_t)xi;
            for (size_t k = 0; k < c.texs.size(); ++k) {
                MdlBinaryTex tex = c.texs[k];
                uint8_t path = c.texPath[k] == NO_INDEX ? 0 : (uint8_t)c.texPath[k];
                tex.texIndex = (uint8_t)((tex.texIndex & 0x80) | path);
                btexs[ti++] = tex;
            }
            for (const MdlBinaryConst& k : c.consts) {
                MdlBinaryConst copy = k;
                const char* name = k.name ? k.name : "";
                // The copied constant still points at the part's string, so the target gets one of
                // its own.
                char* own = static_cast<char*>(MdlDataAlloc(t, strlen(name) + 1, 1));
                if (!own)
                    return false;
                memcpy(own, name, strlen(name) + 1);
                copy.name = own;
                copy.constIndex = 0;
                bconsts[ci++] = copy;
            }
            for (const MdlTexTransform& x : c.transforms)
                bxfs[xi++] = x;
        }
    }

    // Vertices and indices of every combo.
    for (size_t gsi = 0; gsi < geosetCombos.size(); ++gsi) {
        Combo& c = m_combos[geosetCombos[gsi]];
        // Sorted by the groups WeldSeams left, so each seam vertex is written among the other
        // vertices of its final group.
        std::vector<std::vector<unsigned>> seamsByGroup(c.groups.size());
        for (unsigned cmdIndex : c.cmds)
            seamsByGroup[m_cmds[cmdIndex].group].push_back(cmdIndex);
        // In ascending order of number, because NumberGroups numbered the groups in this same
        // order; matrixIndices is filled on that assumption.
        std::vector<unsigned> numbered;
        for (unsigned g = 0; g < c.groups.size(); ++g)
            if (c.groups[g].number != NO_INDEX)
                numbered.push_back(g);

        uint64_t outCount = 0;
        for (unsigned g : numbered) {
            for (const Run& r : c.groups[g].runs)
                outCount += r.count;
            outCount += seamsByGroup[g].size();
        }
        uint8_t* vertices = static_cast<uint8_t*>(MdlDataAlloc(t, outCount ? outCount : 1, c.stride));
        uint32_t* matrixCounts = TargetArray<uint32_t>(t, numbered.size());
        size_t matrixTotal = 0;
        for (unsigned g : numbered)
            matrixTotal += c.groups[g].count;
        uint32_t* matrixIndices = TargetArray<uint32_t>(t, matrixTotal);
        if (!vertices || !matrixCounts || !matrixIndices)
            return false;

        uint32_t out = 0;
        size_t mi = 0;
        for (unsigned g : numbered) {
            const Group& grp = c.groups[g];
            matrixCounts[grp.number] = grp.count;
            // Translates old bone numbers into matrix numbers. CollectRuns marked each of these
            // bones as used, so none is without a matrix.
            for (unsigned k = 0; k < grp.count; ++k)
                matrixIndices[mi++] = m_bones[grp.transforms[k]].transform;
            // Within a group the ordinary vertices come first and the seam vertices after them, so
            // each group's vertices form one unbroken stretch.
            for (const Run& r : grp.runs) {
                ComboGeoset& cg = c.geosets[r.geoset];
                for (unsigned k = 0; k < r.count; ++k) {
                    uint8_t* dst = vertices + (size_t)out * c.stride;
                    memcpy(dst, cg.g->vertices + (size_t)(r.first + k) * c.stride, c.stride);
                    // The source's group number meant something only within its geoset and is
                    // replaced by the one of the combo.
                    memcpy(dst + GROUP_OFFSET, &grp.number, 4);
                    cg.remap[r.first + k] = out++;
                }
            }
            for (unsigned cmdIndex : seamsByGroup[g]) {
                const SeamCmd& cmd = m_cmds[cmdIndex];
                const SeamVertex& sv = m_seams[cmd.seam];
                uint8_t* dst = vertices + (size_t)out * c.stride;
                // The first side's vertex is copied whole for its texture coordinates; then
                // position and normal are replaced by the seam's common ones.
                memcpy(dst, c.geosets[cmd.geoset].g->vertices + (size_t)cmd.vertex * c.stride, c.stride);
                memcpy(dst, sv.position, sizeof sv.position);
                memcpy(dst + GROUP_OFFSET, &grp.number, 4);
                memcpy(dst + NORMAL_OFFSET, sv.normal, sizeof sv.normal);
                c.geosets[cmd.geoset].remap[cmd.vertex] = out;
                // The merged source vertices get no copy of their own; their indices lead to the
                // vertex just written.
                for (const auto& m : cmd.merged)
                    c.geosets[m.first].remap[m.second] = out;
                ++out;
            }
        }

        MdlGeoset& tg = geosets[gsi];
        tg = MdlGeoset{};
        MdlGeosetHead& h = tg.head;
        h.mtlIndex = (uint16_t)c.mtlIndex;
        h.flags = (uint16_t)c.headFlags;
        h.vertexCount = out;
        h.fileFvf = c.fileFvf;
        h.groupCount = (uint32_t)numbered.size();
        h.matrixIndexCount = (uint32_t)matrixTotal;
        tg.fvf = c.fvf;
        tg.stride = c.stride;
        tg.vertices = vertices;
        tg.matrixCounts = matrixCounts;
        tg.matrixIndices = matrixIndices;

        // A geoset's list for a level: its own when its count differs from
        // the level above, else the one it gave there.
        std::vector<const uint16_t*> given(c.geosets.size());
        std::vector<uint32_t> givenCount(c.geosets.size());
        for (int level = 0; level < 3; ++level) {
            uint64_t total = 0;
            for (size_t k = 0; k < c.geosets.size(); ++k) {
                const MdlGeoset& sg = *c.geosets[k].g;
                // Counts of 300, 300 and 120 mean that level 1 repeats the list of level 0 and
                // level 2 has its own. The given entries therefore have to carry over from one
                // level to the next.
                if (!level || sg.head.indexCount[level] != sg.head.indexCount[level - 1]) {
                    given[k] = sg.indices[level];
                    givenCount[k] = sg.head.indexCount[level];
                }
                total += givenCount[k];
            }
            if (level && total == h.indexCount[level - 1]) {
                // Same length as the level above: the lists are the same.
                bool same = true;
                // An equal total alone proves nothing: two geosets with 300 and 60 indices on one
                // level and 60 and 300 on the next both add up to 360.
                for (size_t k = 0; k < c.geosets.size() && same; ++k)
                    same = c.geosets[k].g->head.indexCount[level] == c.geosets[k].g->head.indexCount[level - 1];
                if (same) {
                    h.indexCount[level] = h.indexCount[level - 1];
                    // The level shares the list of the level above instead of holding a second
                    // copy.
                    tg.indices[level] = tg.indices[level - 1];
                    continue;
                }
            }
            uint16_t* list = TargetArray<uint16_t>(t, total);
            if (!list)
                return false;
            size_t at = 0;
            for (size_t k = 0; k < c.geosets.size(); ++k)
                for (uint32_t x = 0; x < givenCount[k]; ++x) {
                    uint32_t v = given[k][x];
                    // An index beyond the source's vertices has no mapping and fails the whole
                    // combination, since dropping it would shift the triangles that follow.
                    uint32_t mapped = v < c.geosets[k].remap.size() ? c.geosets[k].remap[v] : NO_INDEX;
                    if (mapped == NO_INDEX)
                        return false;
                    list[at++] = (uint16_t)mapped;
                }
            h.indexCount[level] = (uint32_t)total;
            tg.indices[level] = list;
        }
    }

    // Visibility actions: the skeleton's attachment points, then the combos.
    std::vector<std::vector<MdlVisAction>> lists(trackCount);
    // Skeleton points exist in the new list only outside blit mode; their actions use the new
    // positions.
    if (!m_blitFilled)
        for (unsigned a = 0; a < skel->m_attachmentCount; ++a) {
            uint32_t track = skel->m_attachments[a].visTrack;
            if (!track)
                continue;
            // Tracks count from 1, so trackCount itself is still valid. An action on a missing
            // track is dropped and the point stays.
            if (track > trackCount) {
                LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' attachment point %u names a missing track",
                        NameOf(skel), a);
                continue;
            }
            lists[track - 1].push_back(MdlVisAction{VIS_ATTACHMENT, m_attachNewPos[a]});
        }
    // Per combo its geoset, then its cloths, then its clouds; geosets are
    // numbered over the combos that have one, cloths and clouds over all.
    uint32_t geosetNumber = 0, clothNumber = 0, cloudNumber = 0;
    for (const Combo& c : m_combos) {
        std::vector<MdlVisAction> actions;
        // Numbers are taken even when the combo has no track and its actions are dropped
        // afterwards. Otherwise the numbers of later combos would no longer match the geosets,
        // cloths and clouds written.
        if (!c.geosets.empty())
            actions.push_back(MdlVisAction{VIS_GEOSET, geosetNumber++});
        for (size_t k = 0; k < c.cloths.size(); ++k)
            actions.push_back(MdlVisAction{VIS_CLOTH, clothNumber++});
        for (size_t k = 0; k < c.clouds.size(); ++k)
            actions.push_back(MdlVisAction{VIS_CLOUD, cloudNumber++});
        if (!c.track || actions.empty())
            continue;
        if (c.track > trackCount) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' has no visibility track %u", NameOf(skel), c.track);
            continue;
        }
        lists[c.track - 1].insert(lists[c.track - 1].end(), actions.begin(), actions.end());
    }
    // A track without actions gets a null list and a count of 0, but it keeps its place so that
    // list k still belongs to track k + 1.
    for (unsigned k = 0; k < trackCount; ++k) {
        vis[k].count = (uint32_t)lists[k].size();
        vis[k].actions = nullptr;
        if (lists[k].empty())
            continue;
        vis[k].actions = TargetArray<MdlVisAction>(t, lists[k].size());
        if (!vis[k].actions)
            return false;
        std::copy(lists[k].begin(), lists[k].end(), vis[k].actions);
    }

    MdlParticles particles = {};
    MdlCloths cloths = {};
    if (!WriteEffects(&particles, &cloths))
        return false;

    // The skeleton and its lineage.
    MdlAttachment* points = nullptr;
    if (!m_attachOrder.empty()) {
        points = static_cast<MdlAttachment*>(MdlDataAlloc(skel, m_attachOrder.size(), sizeof(MdlAttachment)));
        if (!points)
            return false;
        // m_allPoints holds copies, emitter points included, whose bones are still old numbers;
        // they are renumbered here for the kept bones.
        for (size_t i = 0; i < m_attachOrder.size(); ++i) {
            points[i] = m_allPoints[m_attachOrder[i]];
            points[i].bone = m_bones[points[i].bone].bone;
        }
    }
    // Related skeletons share the bone numbering and are cut down by the same tables.
    for (unsigned i = 0; i < skel->m_lineageCount && skel->m_lineage; ++i) {
        ModelSkeleton* kin = skel->m_lineage[i];
        if (kin && kin != skel && !RewriteSkeleton(kin, m_boneOld, m_boneFlags, m_bones, m_finalDepth))
            return false;
    }
    if (!RewriteSkeleton(skel, m_boneOld, m_boneFlags, m_bones, m_finalDepth))
        return false;
    skel->m_attachments = points;
    skel->m_attachmentCount = (unsigned)m_attachOrder.size();

    t->m_layeredMtls.mtlCount = (unsigned)layered;
    t->m_layeredMtls.mtls = lmtls;
    t->m_layeredMtls.layerCount = (unsigned)layers;
    t->m_layeredMtls.layers = lays;
    t->m_layeredMtls.slotCodes = m_layeredSlotCodes;
    t->m_binaryMtls.slotCodes = m_binarySlotCodes;
    t->m_binaryMtls.mtlCount = (unsigned)binary;
    t->m_binaryMtls.mtls = bmtls;
    t->m_binaryMtls.texCount = (unsigned)texs;
    t->m_binaryMtls.texs = btexs;
    t->m_binaryMtls.constCount = (unsigned)consts;
    t->m_binaryMtls.consts = bconsts;
    t->m_binaryMtls.transformCount = (unsigned)transforms;
    t->m_binaryMtls.transforms = bxfs;
    t->m_texFileCount = (unsigned)m_texPaths.paths.size();
    t->m_texFiles = texFiles;
    t->m_mtlFileCount = (unsigned)m_mtlPaths.paths.size();
    t->m_mtlFiles = mtlFiles;
    t->m_geosetCount = (unsigned)geosetCombos.size();
    t->m_geosets = geosets;
    t->m_visActionCount = trackCount;
    t->m_visActions = vis;
    t->m_sClouds = particles;
    t->m_cloths = cloths;
    // The number of matrices a pose must supply: used bones only, without the ancestors that are
    // kept for the hierarchy.
    t->m_groupCount = m_transformCount;
    return true;
}

// Runs the steps after gathering, each of which needs the one before: groups and seams, the welded
// groups, the effect bones, group numbers, bone numbers, and then the output. The last three stop
// at the first failure.
bool Combiner::Combine() {
    bool any = false;
    for (const Combo& c : m_combos)
        any = any || !c.geosets.empty() || !c.clouds.empty() || !c.cloths.empty();
    if (!any) {
        // Nothing to draw: the skeleton stays as it is.
        LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' has no part to combine", NameOf(m_skel));
        return false;
    }
    // Starts with all bones unused. The size matches the skeleton that CheckPart tested the bone
    // numbers against.
    m_bones.assign(m_skel->m_boneCount, BoneRemap{});
    for (unsigned i = 0; i < m_combos.size(); ++i)
        CollectRuns(i);
    WeldSeams();
    MarkEffectBones();
    return NumberGroups() && RemapBones() && Write();
}

// MdlCombine refuses a target that already holds geometry or materials, since Write would replace
// its tables without looking at them.
bool TargetEmpty(const ModelGeometry* t) {
    return !t->m_geosetCount && !t->m_geosets && !t->m_cloths.count && !t->m_lightningCount && !t->m_lightnings &&
           !t->m_lightningSourceCount && !t->m_lightningEndCount && !t->m_sClouds.cloudCount &&
           !t->m_layeredMtls.mtlCount && !t->m_binaryMtls.mtlCount;
}

} // namespace

// Combines the parts that suit the skeleton into the target. False means the target got no
// geometry. classFlags is optional; its entries are set to 0 at once and receive the flags of the
// accepted parts only on success.
bool MdlCombine(ModelGeometry* target, unsigned count, ModelGeometry* const* parts, ModelSkeleton* skel,
                const uint32_t* slotFlags, uint32_t* classFlags) {
    if (classFlags)
        for (unsigned i = 0; i < count; ++i)
            classFlags[i] = 0;
    if (!target || !skel || !slotFlags || (count && !parts) || !TargetEmpty(target) ||
        (skel->m_boneCount && !skel->m_bones) || (skel->m_attachmentCount && !skel->m_attachments)) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: no empty target or no skeleton");
        return false;
    }
    target->m_skelSignature = skel->m_skelSignature;
    target->m_visSignature = skel->m_visSignature;
    Combiner combiner(target, skel, slotFlags);
    std::vector<uint32_t> flagsOut(count, 0);
    PartInfo info;
    // Kept so that a failed combination can take back the flags the parts added in the loop below.
    const uint32_t classBefore = target->m_classFlags, geometryBefore = target->m_geometryFlags;
    for (unsigned i = 0; i < count; ++i) {
        const ModelGeometry* p = parts[i];
        // A null part, or one made for another skeleton or set of visibility tracks, is passed
        // over without a log line. Its bone and track numbers would not mean the same things here.
        if (!p || p->m_skelSignature != skel->m_skelSignature || p->m_visSignature != skel->m_visSignature)
            continue;
        if (const char* why = combiner.CheckPart(p, &info)) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' left out: %s", NameOf(p), why);
            continue;
        }
        // Stays 0 for a part that was passed over or left out, so the caller can see which flags
        // came from which part.
        flagsOut[i] = p->m_classFlags;
        target->m_classFlags |= p->m_classFlags;
        target->m_geometryFlags |= p->m_geometryFlags;
        combiner.GatherPart(p, info);
    }
    // No accepted part at all also counts as failure here.
    if (!combiner.Combine()) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlCombine: '%S' kept as its placeholder", NameOf(skel));
        target->m_classFlags = classBefore;
        target->m_geometryFlags = geometryBefore;
        return false;
    }
    if (classFlags)
        std::copy(flagsOut.begin(), flagsOut.end(), classFlags);
    return true;
}
