// Sight data build: at the bloat, every placed model whose file has
// collision planes becomes a placement of convex solids, and the
// placements are sorted into a 2-D k-d tree over the map rectangle.
//
// Props come first (those flagged 0x80 left out), then the groundcover of
// levels 1 to 4 with a radius (forward (0, 1, 0)).  A model's solids are
// its collision plane sets; its vertex cache (the corners where three
// planes meet inside the solid) gives each placement its bounds.  A
// placement at most a quarter of a node's area goes down the tree once the
// node holds five or has children; larger ones stay.  The three payloads
// are then written in one node order (a node, then child 1's subtree, then
// child 0's): models, placements with the inverse of their basis, and the
// tree with child offsets patched in a second pass.
#include "engine/map/sight/sight.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <wctype.h>
#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/props/props.h"
#include "engine/map/mapparams.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/zones/zones.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"

namespace {

// Collects model placements from the props and zones, sorts them into a tree and writes the tree,
// placement and model payloads, which SightBloat wraps in sub-chunks behind the copied header. One
// SightBuilder serves a single Build and owns its models, placements and nodes; they point at one
// another freely and are freed together. The writing stages depend on their order: placement
// records take offsets that the model stage sets, and tree records take indices that the placement
// stage sets. kNone in those fields means not yet written.
const uint32_t kSightSignature = 0x53474854;
const uint32_t kSightVersion = 2;
const uint32_t kNone = 0xFFFFFFFF;
const unsigned kLeafSize = 5;
// A node is not split below one tile a child: placements of no area would
// otherwise split it without end.
const float kSmallestChild = 96.0f;

// A model's name for a log line: an archive file by its id, a disk file by
// its path (the archive's pseudo-paths are not text).
struct LogName {
    // Valid to the end of the statement that makes the temporary, long enough for a log call. A
    // path too long for the buffer gives an empty text.
    char text[300];
    explicit LogName(const wchar_t* name) {
        const unsigned fileId = name ? ExtractArchiveFileId(name, nullptr) : 0;
        if (fileId)
            snprintf(text, sizeof(text), "%#08x", fileId);
        else if (!name || !WideCharToMultiByte(CP_UTF8, 0, name, -1, text, (int)sizeof(text), nullptr, nullptr))
            text[0] = 0;
    }
};

struct BuildSolid {
    uint32_t flags;
    std::vector<MdlPlane> planes;
};

// One record per model name, shared by its placements. cached and rejected keep the result of the
// corner search, so it runs and logs once per model.
struct BuildModel {
    std::wstring name;
    uint32_t offset = kNone;
    std::vector<BuildSolid> solids;
    bool cached = false, rejected = false;
    std::vector<MathVec3> vertices;
};

// basis takes model to world space, three rows of four, and is unset until Add fills it. bounds is
// the x, y box in world space.
struct BuildPlacement {
    uint32_t index = kNone;
    BuildModel* model = nullptr;
    float bounds[4] = {0, 0, 0, 0};
    float basis[3][4];
    uint32_t key = kNone;
};

// Children are set in pairs: either both are null or both exist.
struct BuildNode {
    BuildNode* children[2] = {nullptr, nullptr};
    uint32_t offset = kNone;
    int axis = 0;                   // 0 x, 1 y
    float split = 0;
    float rect[4];
    std::vector<BuildPlacement*> list;
};

class SightBuilder {
public:
    ~SightBuilder() {
        // A placement can stand in several nodes' lists, so it is freed through m_placements
        // alone, where it occurs once; nodes likewise do not delete their children.
        for (BuildNode* n : m_nodes)
            delete n;
        for (BuildPlacement* p : m_placements)
            delete p;
        for (auto& m : m_models)
            delete m.second;
    }
    void Build(IProps* props, IZones* zones, const MapRect& rect, TArray<uint8_t>* tree, TArray<uint8_t>* placements,
               TArray<uint8_t>* models);

private:
    BuildModel* ModelFor(const wchar_t* name);
    void Add(const wchar_t* name, const MathVec3& position, const MathVec3& forward, const MathVec3& up, float scale,
             uint32_t key);
    bool Cache(BuildModel* model);
    bool Bounds(BuildPlacement* p);
    BuildNode* NewNode(const float rect[4], int axis);
    void Insert(BuildNode* node, BuildPlacement* p);
    void Split(BuildNode* node);
    void PushDown(BuildNode* node, BuildPlacement* p);

    std::unordered_map<std::wstring, BuildModel*> m_models;
    std::vector<BuildPlacement*> m_placements;
    std::vector<BuildNode*> m_nodes;
};

float RectArea(const float r[4]) {
    return (r[2] - r[0]) * (r[3] - r[1]);
}

void PutU32(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    out->Append(b, 4);
}

void PutF32(TArray<uint8_t>* out, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

void SetU32(TArray<uint8_t>* out, unsigned at, uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    memcpy(out->Ptr() + at, b, 4);
}

MathVec3 Cross(const float a[3], const float b[3]) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

BuildModel* SightBuilder::ModelFor(const wchar_t* name) {
    std::wstring key(name);
    for (wchar_t& c : key)
        c = (wchar_t)towlower(c);
    auto it = m_models.find(key);
    if (it != m_models.end())
        return it->second;
    BuildModel* model = new BuildModel;
    model->name = name;
    // Stored before the file is read, so a file that does not open is not tried again; its model
    // stays without solids and Build passes over its placements.
    m_models[key] = model;
    if (HFile file = ModelOpenCollisionFile(name, nullptr)) {
        TArray<uint32_t> flags, counts;
        TArray<MdlPlane> planes;
        ModelReadPlanes(file, &flags, &counts, &planes);
        HandleClose(file);
        ASSERT_MSG(flags.Count() == counts.Count(), "flags.Count() == planeCounts.Count()");
        unsigned next = 0;
        for (unsigned i = 0; i < flags.Count() && i < counts.Count(); ++i) {
            // Holding the count against what is left cannot wrap, since next never passes
            // planes.Count(). With 10 planes and next at 6, a count of 5 exceeds the 4 left, and
            // the solids already read are dropped too.
            if (counts[i] > planes.Count() - next) {
                LogMsg(LOG_SEVERITY_WARNING, "Sight: the collision planes of %s end early", LogName(name).text);
                model->solids.clear();
                break;
            }
            BuildSolid solid;
            solid.flags = flags[i] & 0xF;
            solid.planes.assign(planes.Ptr() + next, planes.Ptr() + next + counts[i]);
            next += counts[i];
            model->solids.push_back(solid);
        }
    }
    return model;
}

void SightBuilder::Add(const wchar_t* name, const MathVec3& position, const MathVec3& forward, const MathVec3& up,
                       float scale, uint32_t key) {
    if (!name)
        return;
    BuildPlacement* p = new BuildPlacement;
    p->model = ModelFor(name);
    ModelBuildBasis(&position, &forward, &up, scale, p->basis);
    p->key = key;
    m_placements.push_back(p);
}

// The corners of every solid where three planes meet inside it; false (the
// model rejected) when a solid has none.
bool SightBuilder::Cache(BuildModel* model) {
    if (model->cached)
        return !model->rejected;
    model->cached = true;
    for (const BuildSolid& solid : model->solids) {
        bool any = false;
        const size_t n = solid.planes.size();
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                for (size_t k = j + 1; k < n; ++k) {
                    const MdlPlane &pi = solid.planes[i], &pj = solid.planes[j], &pk = solid.planes[k];
                    const MathVec3 jk = Cross(pj.normal, pk.normal), ki = Cross(pk.normal, pi.normal),
                                   ij = Cross(pi.normal, pj.normal);
                    // The triple product is near 0 when two of the planes are parallel or all
                    // three run along a common direction; such a set has no single meeting point
                    // and is skipped.
                    const float det = pi.normal[0] * jk.x + pi.normal[1] * jk.y + pi.normal[2] * jk.z;
                    if (det >= -0.01f && det <= 0.01f)
                        continue;
                    // For planes x = 2, y = 3 and z = 4 (distances -2, -3 and -4) det is 1, the
                    // cross products are the axes, and p is (2, 3, 4).
                    const MathVec3 p = {
                        -(pi.distance * jk.x + pj.distance * ki.x + pk.distance * ij.x) / det,
                        -(pi.distance * jk.y + pj.distance * ki.y + pk.distance * ij.y) / det,
                        -(pi.distance * jk.z + pj.distance * ki.z + pk.distance * ij.z) / det,
                    };
                    bool inside = true;
                    // The tolerance lets a corner pass the three planes it was made from despite
                    // rounding. The negated test also counts a NaN as outside.
                    for (const MdlPlane& q : solid.planes)
                        if (!(q.normal[0] * p.x + q.normal[1] * p.y + q.normal[2] * p.z + q.distance <= 0.01f)) {
                            inside = false;
                            break;
                        }
                    if (inside) {
                        model->vertices.push_back(p);
                        any = true;
                    }
                }
        // One solid without corners, such as one with fewer than three planes, drops the whole
        // model, with the corners of its other solids.
        if (!any) {
            model->rejected = true;
            model->vertices.clear();
            LogMsg(LOG_SEVERITY_NOTE, "Sight: a solid of %s has no corners; the model is left out",
                   LogName(model->name.c_str()).text);
            return false;
        }
    }
    return true;
}

float Det3(const float b[3][4]) {
    return b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
           b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
}

bool SightBuilder::Bounds(BuildPlacement* p) {
    if (!Cache(p->model))
        return false;
    const float det = Det3(p->basis);
    // Build later divides by this determinant, and only placements that pass here reach it. With
    // unit axes at right angles it is the scale cubed: 0.002 gives 8e-9 and is left out, 0.003
    // gives 2.7e-8 and stays. The negated test also catches a NaN.
    if (!(fabsf(det) > 1e-8f)) {
        LogMsg(LOG_SEVERITY_NOTE, "Sight: a placement of %s has a singular basis and is left out",
               LogName(p->model->name.c_str()).text);
        return false;
    }
    float* b = p->bounds;
    b[0] = b[1] = INFINITY;
    b[2] = b[3] = -INFINITY;
    for (const MathVec3& v : p->model->vertices) {
        const float x = p->basis[0][0] * v.x + p->basis[0][1] * v.y + p->basis[0][2] * v.z + p->basis[0][3];
        const float y = p->basis[1][0] * v.x + p->basis[1][1] * v.y + p->basis[1][2] * v.z + p->basis[1][3];
        b[0] = fminf(b[0], x);
        b[1] = fminf(b[1], y);
        b[2] = fmaxf(b[2], x);
        b[3] = fmaxf(b[3], y);
    }
    // fminf and fmaxf skip a NaN operand, so when no corner gives a number the starting infinities
    // survive and are caught here.
    if (!(isfinite(b[0]) && isfinite(b[1]) && isfinite(b[2]) && isfinite(b[3]))) {
        LogMsg(LOG_SEVERITY_NOTE, "Sight: a placement of %s has no finite bounds and is left out",
               LogName(p->model->name.c_str()).text);
        return false;
    }
    return true;
}

BuildNode* SightBuilder::NewNode(const float rect[4], int axis) {
    BuildNode* n = new BuildNode;
    memcpy(n->rect, rect, sizeof(n->rect));
    n->axis = axis;
    n->split = axis == 0 ? (rect[0] + rect[2]) / 2 : (rect[1] + rect[3]) / 2;
    m_nodes.push_back(n);
    return n;
}

void SightBuilder::Split(BuildNode* node) {
    const float* r = node->rect;
    const float s = node->split;
    const float low[4] = {r[0], r[1], node->axis == 0 ? s : r[2], node->axis == 0 ? r[3] : s};
    const float high[4] = {node->axis == 0 ? s : r[0], node->axis == 0 ? r[1] : s, r[2], r[3]};
    // The axes alternate because the query takes the axis from the depth, x at even depth. Both
    // children must exist before the loop below, since PushDown asserts them.
    node->children[0] = NewNode(low, 1 - node->axis);
    node->children[1] = NewNode(high, 1 - node->axis);
    std::vector<BuildPlacement*> list;
    // Everything held so far goes down, large placements included; the area test of Insert applies
    // at this node to arriving placements only.
    list.swap(node->list);
    for (BuildPlacement* p : list)
        PushDown(node, p);
}

void SightBuilder::PushDown(BuildNode* node, BuildPlacement* p) {
    ASSERT_MSG(node->children[0] && node->children[1], "node->children[0] && node->children[1]");
    const float lo = node->axis == 0 ? p->bounds[0] : p->bounds[1];
    const float hi = node->axis == 0 ? p->bounds[2] : p->bounds[3];
    // A box touching the split only at its edge goes to one side. With a split at 1536, 1536 to
    // 1600 goes to child 1, 1500 to 1536 to child 0, and 1500 to 1600 to both.
    if (node->split <= lo) {
        Insert(node->children[1], p);
    } else if (node->split >= hi) {
        Insert(node->children[0], p);
    } else {
        Insert(node->children[0], p);
        Insert(node->children[1], p);
    }
}

void SightBuilder::Insert(BuildNode* node, BuildPlacement* p) {
    const float aN = RectArea(node->rect), aP = RectArea(p->bounds);
    const float extent = node->axis == 0 ? node->rect[2] - node->rect[0] : node->rect[3] - node->rect[1];
    const bool splittable = node->children[0] || extent >= 2.0f * kSmallestChild;
    // In a 400 x 400 node the limit is 40000, so a 200 x 200 box may go down and a 201 x 200 box
    // stays. Split and PushDown call back into Insert; the recursion ends because each level
    // halves one side and a node needs an extent of 192 or more to split.
    if (aP <= aN * 0.25f && splittable && (node->children[0] || node->list.size() >= kLeafSize)) {
        if (!node->children[0])
            Split(node);
        PushDown(node, p);
        return;
    }
    node->list.push_back(p);
}

void SightBuilder::Build(IProps* props, IZones* zones, const MapRect& rect, TArray<uint8_t>* tree,
                         TArray<uint8_t>* placementBytes, TArray<uint8_t>* modelBytes) {
    // 1. Placements: props, then groundcover.
    if (props) {
        TArray<PropPlacement> list;
        PropsGetPlacements(props, &list);
        for (const PropPlacement& p : list)
            if (!(p.flags & 0x80))
                Add(p.fileName, p.position, p.forward, p.up, p.scale, p.key);
    }
    if (zones) {
        TArray<IZones::Placement> list;
        ZonesGetPlacements(zones, 1, 1, &list);
        const MathVec3 forward = {0, 1, 0};
        // With kNone as its key, groundcover is out of reach of SightSetValue, so its solids bound
        // to a state value never count.
        for (const IZones::Placement& p : list)
            Add(p.fileName, p.position, forward, p.up, p.scale, kNone);
    }
    // 2-3. Solids (read with the model records), bounds, the tree.
    const float root[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    // The root splits on x and is written even with no placements, giving a tree of one 16-byte
    // record.
    BuildNode* top = NewNode(root, 0);
    for (BuildPlacement* p : m_placements)
        if (!p->model->solids.empty() && Bounds(p))
            Insert(top, p);
    // The node order: a node, then child 1's subtree, then child 0's.
    std::vector<BuildNode*> order, stack(1, top);
    while (!stack.empty()) {
        BuildNode* n = stack.back();
        stack.pop_back();
        // Parents come out before their children, which the import requires: it refuses a child
        // offset that lies before the end of the parent's record.
        order.push_back(n);
        if (n->children[0]) {
            stack.push_back(n->children[0]);
            stack.push_back(n->children[1]);
        }
    }
    // 4. Models.
    for (BuildNode* n : order)
        for (BuildPlacement* p : n->list) {
            BuildModel* m = p->model;
            if (m->offset != kNone)
                continue;
            m->offset = modelBytes->Count();
            PutU32(modelBytes, (uint32_t)m->solids.size());
            // Reserves the table, to be patched as each solid's position becomes known. In a first
            // model of two solids, the first with six planes, the table fills bytes 4 to 11, solid
            // 0 starts at 12 and takes 8 + 96 bytes, and solid 1 starts at 116.
            const unsigned table = modelBytes->Count();
            for (size_t i = 0; i < m->solids.size(); ++i)
                PutU32(modelBytes, 0);
            for (size_t i = 0; i < m->solids.size(); ++i) {
                const BuildSolid& s = m->solids[i];
                SetU32(modelBytes, table + 4 * (unsigned)i, modelBytes->Count());
                PutU32(modelBytes, s.flags);
                PutU32(modelBytes, (uint32_t)s.planes.size());
                for (const MdlPlane& q : s.planes) {
                    PutF32(modelBytes, q.normal[0]);
                    PutF32(modelBytes, q.normal[1]);
                    PutF32(modelBytes, q.normal[2]);
                    PutF32(modelBytes, q.distance);
                }
            }
        }
    // Placements, with the inverse of the basis by cofactors.
    for (BuildNode* n : order)
        for (BuildPlacement* p : n->list) {
            // A placement listed in several nodes gets one record, and the nodes share its index;
            // the query's once-only test relies on that.
            if (p->index != kNone)
                continue;
            p->index = placementBytes->Count() / 56;
            const float(*b)[4] = p->basis;
            const float det = Det3(b);
            float m[12];
            const float inv = 1.0f / det;
            m[0] = (b[1][1] * b[2][2] - b[1][2] * b[2][1]) * inv;
            m[1] = (b[0][2] * b[2][1] - b[0][1] * b[2][2]) * inv;
            m[2] = (b[0][1] * b[1][2] - b[0][2] * b[1][1]) * inv;
            m[4] = (b[1][2] * b[2][0] - b[1][0] * b[2][2]) * inv;
            m[5] = (b[0][0] * b[2][2] - b[0][2] * b[2][0]) * inv;
            m[6] = (b[0][2] * b[1][0] - b[0][0] * b[1][2]) * inv;
            m[8] = (b[1][0] * b[2][1] - b[1][1] * b[2][0]) * inv;
            m[9] = (b[0][1] * b[2][0] - b[0][0] * b[2][1]) * inv;
            m[10] = (b[0][0] * b[1][1] - b[0][1] * b[1][0]) * inv;
            // The translation column is the inverse times the negated position. For scale 2 at x =
            // 100, m[0] is 0.5 and m[3] is -50, so world x = 102 maps to 1.
            for (int r = 0; r < 3; ++r)
                m[4 * r + 3] = -(m[4 * r] * b[0][3] + m[4 * r + 1] * b[1][3] + m[4 * r + 2] * b[2][3]);
            PutU32(placementBytes, p->model->offset);
            for (float f : m)
                PutF32(placementBytes, f);
            PutU32(placementBytes, p->key);
        }
    // The tree: records, then the child offsets.
    for (BuildNode* n : order) {
        n->offset = tree->Count();
        // Placeholders for the child offsets; a leaf keeps them, and the query reads 0 as no
        // child.
        PutU32(tree, 0);
        PutU32(tree, 0);
        PutF32(tree, n->split);
        PutU32(tree, (uint32_t)n->list.size());
        for (BuildPlacement* p : n->list)
            PutU32(tree, p->index);
    }
    for (BuildNode* n : order)
        if (n->children[0]) {
            SetU32(tree, n->offset, n->children[0]->offset);
            SetU32(tree, n->offset + 4, n->children[1]->offset);
        }
}

uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

// Offsets and indices are taken from the arrays' lengths, so the three arrays must be empty on
// entry. Either source may be null and then adds nothing.
void SightBuild(IProps* props, IZones* zones, const MapRect& rect, TArray<uint8_t>* treeBytes,
                TArray<uint8_t>* placementBytes, TArray<uint8_t>* modelBytes) {
    SightBuilder builder;
    builder.Build(props, zones, rect, treeBytes, placementBytes, modelBytes);
}

// Each failure returns before dst is written, so false leaves it unchanged.
bool SightBloat(MapBloatState* state, uint32_t, unsigned size, const uint8_t* data, IProps* props, IZones* zones,
                MsProgress*, TArray<uint8_t>* dst) {
    ASSERT_MSG(data || !size, "stripData || !stripDataLength");
    ASSERT_MSG(dst, "buffer");
    if ((!data && size) || !dst || !state)
        return false;
    if (size < 8 || ReadU32(data) != kSightSignature || ReadU32(data + 4) != kSightVersion) {
        LogMsg(LOG_SEVERITY_WARNING, "Sight: the Stripped data has no header of version 2");
        return false;
    }
    const uint8_t* cursor = data + 8;
    const uint8_t* end = data + size;
    if (!MsChunkRead(MAP_STAGE_STRIP, &cursor, end, MS_CHUNK_END_TAG, nullptr)) {
        LogMsg(LOG_SEVERITY_WARNING, "Sight: the Stripped data does not end");
        return false;
    }
    TArray<uint8_t> parts[3];
    const MapRect rect = {state->params.rect.x0, state->params.rect.y0, state->params.rect.x1,
                          state->params.rect.y1};
    SightBuild(props, zones, rect, &parts[0], &parts[1], &parts[2]);
    // The same signature and version serve both stages, so the header is copied as it is;
    // SightImport checks these eight bytes again.
    dst->Append(data, 8);
    // SightImport reads the tags in this order: 0, 1, 2 and then the end.
    for (unsigned tag = 0; tag < 3; ++tag) {
        MsChunkWrite(MAP_STAGE_BLOAT, tag, parts[tag].Count(), nullptr, dst);
        dst->Append(parts[tag].Ptr(), parts[tag].Count());
    }
    MsChunkWrite(MAP_STAGE_BLOAT, MS_CHUNK_END_TAG, 0, nullptr, dst);
    return true;
}
