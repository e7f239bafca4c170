// Path data: the layer's stored format, its import and its bloat.
//
// The Bloated layer is a 12-byte header and the sub-chunks 7 (start
// points), 8 (the planes), 12 (plane props), 13 (obstacles), 14 (checksum)
// and 255.  Each plane inside sub-chunk 8 is ten sub-chunks in the order
// 0, 11, 1, 2, 3, 4, 5, 6, 10, 9: its counts, anchors, points, trapezoids,
// root kind, X, Y and sink nodes, portal trapezoids and portals.  The
// counts of sub-chunk 0 size one block per plane before anything else is
// read, so a node or trapezoid reference can be turned into a pointer as
// soon as it is read, whatever it points to.
//
// Every byte is data from a file: a count that the rest of the layer could
// not hold, a reference past its count, an unknown root kind, a portal
// whose partner is paired already or a cell past the obstacles fails the
// import (the loader then reports the layer as corrupt) instead of
// reaching an assertion.  Anchors are written with a length of 16 bytes
// each although 8 follow; the reader takes the 8 that are there.
#include <math.h>
#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/map/path/path.h"
#include "engine/map/path/pathinput.h"
#include "engine/map/path/pathint.h"

namespace {

// A read cursor over [p, end).
struct PathReader {
    const uint8_t* p;
    const uint8_t* end;

    size_t Left() const { return (size_t)(end - p); }
    bool Bytes(void* out, size_t n) {
        // The size is compared with what is left rather than by forming p + n, so a huge n cannot
        // push the pointer past the data. On failure neither p nor out is touched.
        if (Left() < n)
            return false;
        memcpy(out, p, n);
        p += n;
        return true;
    }
    bool U8(uint8_t* v) { return Bytes(v, 1); }
    // The value is put together from bytes, low byte first, so the result does not depend on the
    // byte order of the machine or on the alignment of p.
    bool U16(uint16_t* v) {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        *v = (uint16_t)(b[0] | b[1] << 8);
        return true;
    }
    bool U32(uint32_t* v) {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        *v = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
        return true;
    }
    // The bits are taken as they are, so an infinity or a NaN in the data comes through as read; a
    // caller that needs finite numbers tests for them itself, as the trapezoid loop does.
    bool F32(float* v) {
        uint32_t bits;
        if (!U32(&bits))
            return false;
        memcpy(v, &bits, 4);
        return true;
    }
    // A Bloated sub-chunk header with this tag; length the payload's.
    bool Chunk(unsigned tag, uint32_t* length) {
        uint8_t t;
        // A wrong tag has already used up its byte when this returns false. Callers give up the
        // import at that point, so nothing steps back to try another tag.
        return U8(&t) && t == tag && U32(length);
    }
    // A sub-chunk whose payload is exactly bytes long and lies in the data.
    bool ChunkOf(unsigned tag, uint64_t bytes) {
        // Once this returns true the whole payload is known to be there. The reads of that payload
        // in ReadPlane rely on it and ignore their own results. The size is 64 bits wide so that a
        // count times its record size cannot wrap before it is compared.
        uint32_t length = 0;
        return Chunk(tag, &length) && length == bytes && Left() >= bytes;
    }
};

// Rounds up to a multiple of 16: 0 stays 0, 20 becomes 32 and 32 stays 32.
size_t AlignUp(size_t n) { return (n + 15) & ~(size_t)15; }

// Reads one plane into path->staticData->map[index].
bool ReadPlane(IPath* path, unsigned index, PathReader& r, uint32_t* nodeId, uint32_t* trapezoidId,
               THashTable<IPath::PlaneRecord, THashKeyVal<uint32_t>>* pairs, TArray<IPath::PlaneRecord*>* keys) {
    // Node and trapezoid ids continue from plane to plane through nodeId and trapezoidId. pairs
    // and keys are shared by the planes as well, because a portal can find its partner in a plane
    // read earlier. On false the plane is left half filled, and its block is still released by
    // PathFreeStaticData.
    IPath::StaticData* data = path->staticData;
    IPath::PathMap& m = data->map[index];
    uint32_t counts[8];
    // The payload is eight 32-bit counts, 32 bytes, so the unchecked reads below cannot run short.
    if (!r.ChunkOf(0, 32))
        return false;
    for (uint32_t& c : counts)
        r.U32(&c);
    const uint32_t anchorCount = counts[0], pointCount = counts[1], trapezoidCount = counts[2];
    const uint32_t xCount = counts[3], yCount = counts[4], sinkCount = counts[5], portalCount = counts[6];
    const uint32_t portalTrapezoidCount = counts[7];
    // The counts must fit the bytes left before anything is sized by them.
    const uint64_t need = (uint64_t)anchorCount * 8 + (uint64_t)pointCount * 8 + (uint64_t)trapezoidCount * 44 +
                          (uint64_t)xCount * 16 + (uint64_t)yCount * 12 + (uint64_t)sinkCount * 4 +
                          (uint64_t)portalTrapezoidCount * 4 + (uint64_t)portalCount * 9 + 9 * 5 + 1;
    // Trapezoids name portals by index and use PATH_NO_PORTAL for none, so the count may not grow
    // to where a real index equals that marker.
    if (need > r.Left() || portalCount > PATH_NO_PORTAL) {
        LogMsg(LOG_SEVERITY_NOTE, "Path: plane %u counts exceed its data", index);
        return false;
    }
    // The plane's arrays share one allocation, each starting on a 16-byte boundary: 24 bytes of
    // anchors put the trapezoids at offset 32. The offsets must follow the same order as the
    // pointers set below.
    const size_t anchorsAt = 0;
    const size_t trapsAt = AlignUp(anchorsAt + (size_t)anchorCount * sizeof(MathVec2));
    const size_t sinksAt = AlignUp(trapsAt + (size_t)trapezoidCount * sizeof(IPath::Trapezoid));
    const size_t xAt = AlignUp(sinksAt + (size_t)sinkCount * sizeof(IPath::SinkNode));
    const size_t yAt = AlignUp(xAt + (size_t)xCount * sizeof(IPath::XNode));
    const size_t ptAt = AlignUp(yAt + (size_t)yCount * sizeof(IPath::YNode));
    const size_t portalsAt = AlignUp(ptAt + (size_t)portalTrapezoidCount * sizeof(IPath::Trapezoid*));
    const size_t total = AlignUp(portalsAt + (size_t)portalCount * sizeof(IPath::Portal));
    // The block is stored in the plane at once, so a failure further down needs no cleanup here. A
    // plane whose counts are all zero still gets 16 bytes, which keeps a null result meaning that
    // the allocation failed.
    m.block = (uint8_t*)MemAlloc(total ? total : 16, 0, __FILE__, __LINE__);
    if (!m.block)
        return false;
    // Zeroing matters for the portals: a null pair means not paired yet, both in the pairing below
    // and in the path search.
    memset(m.block, 0, total);
    m.anchorCount = anchorCount;
    m.anchors = (MathVec2*)(m.block + anchorsAt);
    m.trapezoidCount = trapezoidCount;
    m.trapezoids = (IPath::Trapezoid*)(m.block + trapsAt);
    m.sinkNodeCount = sinkCount;
    m.sinkNodes = (IPath::SinkNode*)(m.block + sinksAt);
    m.xNodeCount = xCount;
    m.xNodes = (IPath::XNode*)(m.block + xAt);
    m.yNodeCount = yCount;
    m.yNodes = (IPath::YNode*)(m.block + yAt);
    m.portalTrapezoidCount = portalTrapezoidCount;
    m.portalTrapezoids = (IPath::Trapezoid**)(m.block + ptAt);
    m.portalCount = portalCount;
    m.portals = (IPath::Portal*)(m.block + portalsAt);

    // 11: anchors; the length says 16 bytes each, 8 follow.
    uint32_t length;
    if (!r.Chunk(11, &length) || r.Left() < (uint64_t)anchorCount * 8)
        return false;
    for (uint32_t i = 0; i < anchorCount; ++i) {
        r.F32(&m.anchors[i].x);
        r.F32(&m.anchors[i].y);
    }
    // 1: points, kept only while the plane is read.
    if (!r.ChunkOf(1, (uint64_t)pointCount * 8))
        return false;
    // X and Y nodes copy the coordinates they need out of this array, so it can go away when the
    // plane is done.
    TArray<MathVec2> points;
    if (!points.SetCount(pointCount))
        return false;
    for (uint32_t i = 0; i < pointCount; ++i) {
        r.F32(&points[i].x);
        r.F32(&points[i].y);
    }
    // PATH_NONE is a valid reference and gives null. False is kept for an index outside the
    // plane's trapezoids.
    auto trapezoidRef = [&](uint32_t ref, IPath::Trapezoid** out) {
        if (ref == PATH_NONE) {
            *out = nullptr;
            return true;
        }
        if (ref >= trapezoidCount)
            return false;
        *out = &m.trapezoids[ref];
        return true;
    };
    // 2: trapezoids.
    if (!r.ChunkOf(2, (uint64_t)trapezoidCount * 44))
        return false;
    // A record is four references (16 bytes), two portal indices (4) and six floats (24), which
    // makes the 44 bytes checked above.
    for (uint32_t i = 0; i < trapezoidCount; ++i) {
        IPath::Trapezoid& t = m.trapezoids[i];
        uint32_t refs[4];
        for (uint32_t& ref : refs)
            r.U32(&ref);
        r.U16(&t.portalLeft);
        r.U16(&t.portalRight);
        r.F32(&t.upperEdge.y);
        r.F32(&t.lowerEdge.y);
        r.F32(&t.upperEdge.xLeft);
        r.F32(&t.upperEdge.xRight);
        r.F32(&t.lowerEdge.xLeft);
        r.F32(&t.lowerEdge.xRight);
        // Ids run on over the planes without gaps, so an id can index a table that covers the
        // trapezoids of the whole path, as nodeOfTrapezoid does in the search.
        t.id = (*trapezoidId)++;
        // Edges run left to right and the upper one lies higher; anything
        // else (or a coordinate that is no number) is not a trapezoid.
        if (!(t.upperEdge.xLeft <= t.upperEdge.xRight && t.lowerEdge.xLeft <= t.lowerEdge.xRight &&
              t.upperEdge.y >= t.lowerEdge.y) ||
            !isfinite(t.upperEdge.xLeft) || !isfinite(t.upperEdge.xRight) || !isfinite(t.lowerEdge.xLeft) ||
            !isfinite(t.lowerEdge.xRight) || !isfinite(t.upperEdge.y) || !isfinite(t.lowerEdge.y))
            return false;
        if (!trapezoidRef(refs[0], &t.upper[0]) || !trapezoidRef(refs[1], &t.upper[1]) ||
            !trapezoidRef(refs[2], &t.lower[0]) || !trapezoidRef(refs[3], &t.lower[1]))
            return false;
        // The portals themselves are read last, but their count is known from sub-chunk 0, so the
        // indices can be checked here.
        if ((t.portalLeft != PATH_NO_PORTAL && t.portalLeft >= portalCount) ||
            (t.portalRight != PATH_NO_PORTAL && t.portalRight >= portalCount))
            return false;
    }
    // 3: the root's kind.
    uint8_t rootType;
    // The comparison depends on SINK_NODE being the largest of the node kinds.
    if (!r.ChunkOf(3, 1) || !r.U8(&rootType) || rootType > IPath::SINK_NODE)
        return false;
    // The root is the first node of its kind. When the plane has no node of that kind the root is
    // null, and point location then finds no trapezoid.
    m.root = rootType == IPath::X_NODE   ? (xCount ? &m.xNodes[0] : nullptr)
             : rootType == IPath::Y_NODE ? (yCount ? static_cast<IPath::Node*>(&m.yNodes[0]) : nullptr)
                                         : (sinkCount ? static_cast<IPath::Node*>(&m.sinkNodes[0]) : nullptr);
    // The three kinds of node share one number range, split at the FIRST constants, and the range
    // a reference falls in gives its array. PATH_NONE is tested before the ranges so that it
    // becomes a null child.
    auto nodeRef = [&](uint32_t ref, IPath::Node** out) {
        if (ref == PATH_NONE) {
            *out = nullptr;
        } else if (ref < FIRST_Y_NODE_INDEX) {
            if (ref - FIRST_X_NODE_INDEX >= xCount)
                return false;
            *out = &m.xNodes[ref - FIRST_X_NODE_INDEX];
        } else if (ref < FIRST_SINK_NODE_INDEX) {
            if (ref - FIRST_Y_NODE_INDEX >= yCount)
                return false;
            *out = &m.yNodes[ref - FIRST_Y_NODE_INDEX];
        } else {
            if (ref - FIRST_SINK_NODE_INDEX >= sinkCount)
                return false;
            *out = &m.sinkNodes[ref - FIRST_SINK_NODE_INDEX];
        }
        return true;
    };
    // 4: X nodes.
    if (!r.ChunkOf(4, (uint64_t)xCount * 16))
        return false;
    for (uint32_t i = 0; i < xCount; ++i) {
        IPath::XNode& n = m.xNodes[i];
        uint32_t a, b, c0, c1;
        r.U32(&a);
        r.U32(&b);
        r.U32(&c0);
        r.U32(&c1);
        if (a >= pointCount || b >= pointCount || !nodeRef(c0, &n.child[0]) || !nodeRef(c1, &n.child[1]))
            return false;
        // The node keeps its first point and the direction to the second. Points (10, 20) and (30,
        // 25) give dx 20 and dy 5, which point location puts into a cross product to tell the two
        // sides apart.
        n.type = IPath::X_NODE;
        // Ids are handed out over X, Y and sink nodes in turn, so no two nodes share one. The
        // buffer search marks visited nodes by id and would skip an unvisited node if ids
        // repeated.
        n.id = (*nodeId)++;
        n.x = points[a].x;
        n.y = points[a].y;
        n.dx = points[b].x - points[a].x;
        n.dy = points[b].y - points[a].y;
    }
    // 5: Y nodes.
    if (!r.ChunkOf(5, (uint64_t)yCount * 12))
        return false;
    for (uint32_t i = 0; i < yCount; ++i) {
        IPath::YNode& n = m.yNodes[i];
        uint32_t a, c0, c1;
        r.U32(&a);
        r.U32(&c0);
        r.U32(&c1);
        if (a >= pointCount || !nodeRef(c0, &n.child[0]) || !nodeRef(c1, &n.child[1]))
            return false;
        n.type = IPath::Y_NODE;
        n.id = (*nodeId)++;
        n.x = points[a].x;
        n.y = points[a].y;
    }
    // 6: sink nodes.
    if (!r.ChunkOf(6, (uint64_t)sinkCount * 4))
        return false;
    for (uint32_t i = 0; i < sinkCount; ++i) {
        IPath::SinkNode& n = m.sinkNodes[i];
        uint32_t ref;
        r.U32(&ref);
        // There is no case for a missing trapezoid here, so a sink node that was read holds a
        // pointer into the plane's trapezoids. The buffer search uses that pointer without a null
        // test.
        if (ref >= trapezoidCount)
            return false;
        n.type = IPath::SINK_NODE;
        n.id = (*nodeId)++;
        n.trapezoid = &m.trapezoids[ref];
    }
    // 10: the trapezoids along portals.
    if (!r.ChunkOf(10, (uint64_t)portalTrapezoidCount * 4))
        return false;
    for (uint32_t i = 0; i < portalTrapezoidCount; ++i) {
        uint32_t ref;
        r.U32(&ref);
        if (ref >= trapezoidCount)
            return false;
        m.portalTrapezoids[i] = &m.trapezoids[ref];
    }
    // 9: portals, paired through the table keyed map << 16 | pairId.
    if (!r.ChunkOf(9, (uint64_t)portalCount * 9))
        return false;
    for (uint32_t i = 0; i < portalCount; ++i) {
        IPath::Portal& portal = m.portals[i];
        uint16_t count, first, otherMap, pairId;
        r.U16(&count);
        r.U16(&first);
        r.U16(&otherMap);
        r.U16(&pairId);
        r.U8(&portal.flags);
        // The run is a slice of the portal trapezoids: first 10 with count 3 needs at least 13 of
        // them. otherMap is tested against mapCount, which ReadPlanes sets before the first plane
        // is read.
        if ((uint32_t)first + count > portalTrapezoidCount || otherMap >= data->mapCount)
            return false;
        portal.map = (uint16_t)index;
        portal.otherMap = otherMap;
        portal.trapezoidCount = count;
        portal.trapezoids = count ? &m.portalTrapezoids[first] : nullptr;
        // A portal looks for its partner under the other plane's number and registers itself under
        // its own. Plane 2, pair 7, leading to plane 5 registers 0x00020007. When plane 5 reads
        // its portal to plane 2 with pair 7, it looks up that same key and the two are joined. The
        // first of a pair finds nothing, and a portal whose partner does not turn up keeps a null
        // pair.
        const uint32_t partnerKey = (uint32_t)otherMap << 16 | pairId;
        if (IPath::PlaneRecord* found = pairs->Find(partnerKey)) {
            IPath::Portal* partner = &data->map[found->mapIndex >> 16].portals[found->mapIndex & 0xFFFF];
            // A portal stays in the table after it is paired, so a third one naming the same
            // partner ends here instead of taking the link over.
            if (partner->pair) {
                LogMsg(LOG_SEVERITY_NOTE, "Path: portal %u of plane %u pairs with a paired portal", i, index);
                return false;
            }
            partner->pair = &portal;
            portal.pair = partner;
        }
        // The table works on the record itself, so each one is allocated separately and listed in
        // keys, from which ReadPlanes deletes them.
        IPath::PlaneRecord* key = new IPath::PlaneRecord;
        key->SetValue((uint32_t)index << 16 | pairId);
        key->mapIndex = index << 16 | i;     // plane and portal of the entry
        keys->Add(key);
        pairs->Add(key);
    }
    return true;
}

bool ReadPlanes(IPath* path, PathReader& r) {
    uint32_t length;
    if (!r.Chunk(8, &length) || r.Left() < length)
        return false;
    // The planes get a cursor of their own that ends with the sub-chunk, so a bad count in a plane
    // cannot read into the sub-chunks behind it. r moves on by the full length, however much the
    // planes use.
    PathReader planes = {r.p, r.p + length};
    r.p += length;
    uint32_t count;
    if (!planes.U32(&count))
        return false;
    // Each plane takes at least its ten sub-chunk headers and its counts.
    if ((uint64_t)count * (10 * 5 + 32 + 1) > planes.Left() || count > 0x10000) {
        LogMsg(LOG_SEVERITY_NOTE, "Path: %u planes exceed the data", count);
        return false;
    }
    IPath::StaticData* data = path->staticData;
    // The array and its count are set before any plane is read. Portals need the count, and
    // PathFreeStaticData walks the array even if reading stops at the first plane.
    data->map = new IPath::PathMap[count ? count : 1]();
    data->mapCount = count;
    THashTable<IPath::PlaneRecord, THashKeyVal<uint32_t>> pairs;
    TArray<IPath::PlaneRecord*> keys;
    uint32_t nodeId = 1, trapezoidId = 0;
    bool ok = true;
    for (unsigned i = 0; ok && i < count; ++i) {
        data->map[i].propIndex = data->map[i].propLayer = 0;
        ok = ReadPlane(path, i, planes, &nodeId, &trapezoidId, &pairs, &keys);
    }
    // The table is taken down before the records it links are deleted. Success and failure both
    // pass through here, so the records are freed either way.
    pairs.Destroy();
    for (IPath::PlaneRecord* key : keys)
        delete key;
    if (!ok) {
        LogMsg(LOG_SEVERITY_NOTE, "Path: the planes cannot be read");
        return false;
    }
    // Ids started at 0, so the next free id is also the number of trapezoids.
    data->totalTrapezoidCount = trapezoidId;
    return true;
}

bool ReadPlaneProps(IPath* path, PathReader& r) {
    IPath::StaticData* data = path->staticData;
    uint32_t length;
    uint16_t propCount;
    // The payload is the 16-bit count and one 16-bit value per plane, so three props take exactly
    // 8 bytes. The reads below rely on this and are not checked.
    if (!r.Chunk(12, &length) || r.Left() < length || !r.U16(&propCount) || length != 2u + propCount * 2u)
        return false;
    if (propCount > data->mapCount) {
        LogMsg(LOG_SEVERITY_NOTE, "Path: %u plane props for %u planes", propCount, data->mapCount);
        return false;
    }
    TArray<uint16_t> props;
    props.SetCount(propCount);
    for (uint16_t& p : props)
        r.U16(&p);
    // Plane 0 is marked as belonging to no prop. It also gets no record in the table, since the
    // loop below starts at 1.
    if (data->mapCount) {
        data->map[0].propIndex = PATH_NONE;
        data->map[0].propLayer = PATH_NONE;
    }
    data->planeRecords = new IPath::PlaneRecord[propCount ? propCount : 1];
    uint32_t run = 0;
    for (unsigned i = 1; i < propCount; ++i) {
        // Neighbouring planes with the same prop are numbered as its layers: props 4, 4, 4, 7 on
        // planes 1 to 4 give layers 0, 1, 2, 0. The test i > 1 keeps plane 1 from continuing a run
        // with plane 0.
        run = (i > 1 && props[i] == props[i - 1]) ? run + 1 : 0;
        IPath::PathMap& m = data->map[i];
        m.propIndex = props[i];
        m.propLayer = run;
        IPath::PlaneRecord& rec = data->planeRecords[i];
        // The key holds the prop in the upper half and the layer in the lower, so a lookup by both
        // leads to the plane. The layer fits because propCount has 16 bits.
        rec.SetValue(m.propIndex << 16 | m.propLayer);
        rec.mapIndex = i;
        data->planeTable.Add(&rec);
    }
    return true;
}

}  // namespace

void PathFreeStaticData(IPath::StaticData* data) {
    if (!data)
        return;
    // The table links the records of planeRecords, so it goes first. The map is null when the
    // import stopped before the planes.
    data->planeTable.Destroy();
    delete[] data->planeRecords;
    if (data->map)
        for (unsigned i = 0; i < data->mapCount; ++i)
            MemFree(data->map[i].block);
    delete[] data->map;
    PathObstaclesClear(&data->obstacles);
    delete data;
}

IPath* PathLoad(const uint32_t guid[4], unsigned size, const uint8_t* data, MsProgress* progress) {
    if (!data && size) {
        AssertFail("bloatData || !bloatDataLength", __FILE__, __LINE__);
        return nullptr;
    }
    IPath* path = PathNewObject(guid);
    PathReader r = {data, data + size};
    // The planes take nine tenths of the progress and the plane props the rest; the other steps
    // count as nothing.
    static const float WEIGHTS[7] = {0.0f, 0.0f, 0.9f, 0.1f, 0.0f, 0.0f, 0.0f};
    bool ok = true;
    // Each step reads one part, in the order in which the layer stores them. A failure leaves the
    // switch with ok false and ends the loop after the pop, so each push is matched.
    for (unsigned step = 0; ok && step < 7; ++step) {
        if (progress)
            MsProgressPush(progress, WEIGHTS[step]);
        uint32_t length = 0;
        switch (step) {
        case 0: {
            uint32_t magic, version, sequence;
            ok = r.U32(&magic) && r.U32(&version) && r.U32(&sequence) && magic == PATH_MAGIC &&
                 version == PATH_VERSION;
            if (ok && sequence == PATH_SEQUENCE_FAST_SAVE) {
                LogMsg(LOG_SEVERITY_NOTE, "Path: data of a fast save cannot be loaded");
                ok = false;
            }
            break;
        }
        case 1:
            // Loading has no use for the start points, so their payload is stepped over.
            ok = r.Chunk(7, &length) && r.Left() >= length;
            if (ok)
                r.p += length;
            break;
        case 2:
            ok = ReadPlanes(path, r);
            break;
        case 3:
            ok = ReadPlaneProps(path, r);
            break;
        case 4: {
            ok = r.Chunk(13, &length) && r.Left() >= length;
            if (ok) {
                // The obstacles are read through a separate cursor, and r then moves by the stated
                // length, so the next header is found however much was consumed.
                const uint8_t* cursor = r.p;
                ok = PathObstaclesRead(&path->staticData->obstacles, &cursor, r.p + length);
                r.p += length;
            }
            break;
        }
        case 5: {
            uint32_t checksum;
            uint8_t changed;
            // The checksum is read but not compared here; the flag beside it already holds the
            // result of the comparison PathBloat made.
            ok = r.ChunkOf(14, 5) && r.U32(&checksum) && r.U8(&changed);
            if (ok && changed)
                path->staticData->dataChanged = 1;
            break;
        }
        case 6:
            ok = r.ChunkOf(MS_CHUNK_END_TAG, 0);
            break;
        }
        if (progress)
            MsProgressPop(progress);
    }
    // What was read so far goes with the path, so a caller gets a complete path or null.
    if (!ok) {
        PathDestroy(path);
        return nullptr;
    }
    PathSizeState(path);
    return path;
}

// ---- bloat ----

namespace {

void PathDataPutU32(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    out->Append(b, 4);
}

void PutU16(TArray<uint8_t>* out, uint16_t v) {
    const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    out->Append(b, 2);
}

// Appends a sub-chunk's header; returns the offset of its payload.
unsigned BeginChunk(TArray<uint8_t>* out, uint8_t tag) {
    // The length is written as 0 and filled in by EndChunk. With 12 bytes in the buffer the tag
    // lands at 12, the length at 13 to 16, and 17 is returned; if the buffer has grown to 27 bytes
    // by EndChunk, a length of 10 goes to 13. An offset is returned because a pointer would not
    // survive the array growing.
    out->Append(&tag, 1);
    PathDataPutU32(out, 0);
    return out->Count();
}

void EndChunk(TArray<uint8_t>* out, unsigned payloadAt) {
    const uint32_t length = out->Count() - payloadAt;
    uint8_t* slot = out->Ptr() + payloadAt - 4;
    slot[0] = (uint8_t)length;
    slot[1] = (uint8_t)(length >> 8);
    slot[2] = (uint8_t)(length >> 16);
    slot[3] = (uint8_t)(length >> 24);
}

}  // namespace

// Turns the stored layer into the Bloated one that PathLoad reads, appending to dst as it goes. A
// false return leaves the parts written so far in dst.
bool PathBloat(unsigned contentLevel, MapBloatState* state, uint32_t mapFlags, unsigned size, const uint8_t* data,
               ITerrain* terrain, IProps* props, IZones* zones, ICollision* collision, MsProgress* progress,
               TArray<uint8_t>* dst) {
    ASSERT_MSG(data || !size, "stripData || !stripDataLength");
    ASSERT_MSG(dst, "buffer");
    if ((!data && size) || !dst || !state)
        return false;
    PathReader r = {data, data + size};
    uint32_t checksum = 0;
    // 1. Header: 9 bytes stored, 12 written.
    uint32_t magic, sequence;
    uint8_t version;
    if (!r.U32(&magic) || !r.U8(&version) || !r.U32(&sequence) || magic != PATH_MAGIC || version != PATH_VERSION)
        return false;
    PathDataPutU32(dst, PATH_MAGIC);
    PathDataPutU32(dst, PATH_VERSION);
    PathDataPutU32(dst, sequence);
    // 2. Start points, unchanged.
    uint8_t tag;
    uint16_t startCount;
    if (!r.U8(&tag) || tag != 7 || !r.U16(&startCount) || r.Left() < startCount * 8u)
        return false;
    TArray<MathVec2> starts;
    starts.SetCount(startCount);
    for (MathVec2& s : starts) {
        r.F32(&s.x);
        r.F32(&s.y);
    }
    unsigned at = BeginChunk(dst, 7);
    PutU16(dst, startCount);
    // r.p already stands behind the points, so this steps back and copies the source bytes. The
    // floats parsed into starts serve PathWritePlanes and are not written out again.
    dst->Append(r.p - startCount * 8u, startCount * 8u);
    EndChunk(dst, at);
    // 3. The planes, rebuilt from the other layers.
    TArray<uint16_t> planeProps;
    at = BeginChunk(dst, 8);
    if (!PathWritePlanes(contentLevel, state, mapFlags, startCount, starts.Ptr(), terrain, props, collision,
                         progress, dst, &planeProps))
        return false;
    EndChunk(dst, at);
    // The checksum is the exclusive or of the CRCs of two payloads, the planes here and the
    // obstacles below; plane props are not part of it. It must be taken before the next sub-chunk
    // begins, since the end of the payload is the end of the buffer.
    checksum ^= Crc32(0, dst->Ptr() + at, dst->Count() - at);
    // 4. Plane props.
    at = BeginChunk(dst, 12);
    PutU16(dst, (uint16_t)planeProps.Count());
    for (uint16_t p : planeProps)
        PutU16(dst, p);
    EndChunk(dst, at);
    // 5. Obstacles from the groundcover.
    at = BeginChunk(dst, 13);
    const MapRect rect = {state->params.rect.x0, state->params.rect.y0, state->params.rect.x1,
                          state->params.rect.y1};
    if (!PathObstaclesBloat(rect, zones, dst))
        return false;
    EndChunk(dst, at);
    checksum ^= Crc32(0, dst->Ptr() + at, dst->Count() - at);
    // 6. The stored checksum and whether the rebuilt data differ from it.
    uint32_t stored;
    uint8_t ignored;
    if (!r.U8(&tag) || tag != 14 || !r.U32(&stored) || !r.U8(&ignored))
        return false;
    // The stored value is passed on, not the computed one, and the flag tells whether they differ.
    // The payload comes to the 5 bytes PathLoad insists on.
    at = BeginChunk(dst, 14);
    PathDataPutU32(dst, stored);
    const uint8_t changed = stored != checksum ? 1 : 0;
    dst->Append(&changed, 1);
    EndChunk(dst, at);
    // 7. The end.
    if (!r.U8(&tag) || tag != MS_CHUNK_END_TAG)
        return false;
    // The end has no payload, so the zero length BeginChunk writes is already right.
    BeginChunk(dst, MS_CHUNK_END_TAG);
    return true;
}
