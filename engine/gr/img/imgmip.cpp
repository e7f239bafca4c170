// Mip-map generation: the filter registry and the level loop.
//
// Each level is made from the one above by a two-to-one reduction in every
// direction that still halves: reduce-both, or reduce-width / reduce-height
// once a side has reached 1.  The filter of each format comes from the mip
// registry, a function-local static so that it exists before the first
// entry of any file registers.
#include "engine/gr/img/imgmip.h"
#include "base/os/win32/exe/errdump/ederror.h"

namespace {

typedef THashTable<ImgMipEntry, THashKeyVal<unsigned>> ImgMipTable;

ImgMipTable& MipTable() {
    static ImgMipTable s_mipTable;
    return s_mipTable;
}

} // namespace

ImgMipEntry::~ImgMipEntry() {
    Unlink();
}

void ImgMipRegisterEntry(ImgMipEntry* entry, unsigned format) {
    entry->m_format = format;
    entry->SetValue(format);
    MipTable().Add(entry, format);
}

const ImgMipEntry* ImgMipFindEntry(unsigned format) {
    return MipTable().Find(format, format);
}

void ImgMipGenerate(void* const* levelTable, unsigned format, const Coord2u& dims, const unsigned* pitches,
                    unsigned levelsProvided, unsigned levelsRequested) {
    if (ImgFmtClassify(format) & IMG_FMT_PALETTED) {
        AssertFail("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    if (!levelsProvided) {
        AssertFail("levelsProvided", __FILE__, __LINE__);
        return;
    }
    if (!(levelsProvided <= levelsRequested)) {
        AssertFail("levelsProvided <= levelsRequested", __FILE__, __LINE__);
        return;
    }
    const ImgMipEntry* shrink = ImgMipFindEntry(format);
    if (!shrink) {
        AssertFail("shrink", __FILE__, __LINE__);
        return;
    }
    unsigned shift = levelsProvided - 1;
    Coord2u prevDims = {shift < 32 && dims.x >> shift ? dims.x >> shift : 1,
                        shift < 32 && dims.y >> shift ? dims.y >> shift : 1};
    unsigned sourcePitch = pitches ? pitches[levelsProvided - 1] : 0;
    for (unsigned level = levelsProvided; level < levelsRequested; ++level) {
        if (!((prevDims.x == 1) || !(prevDims.x & 1))) {
            AssertFail("(prevDims.x == 1) || !(prevDims.x & 1)", __FILE__, __LINE__);
            return;
        }
        if (!((prevDims.y == 1) || !(prevDims.y & 1))) {
            AssertFail("(prevDims.y == 1) || !(prevDims.y & 1)", __FILE__, __LINE__);
            return;
        }
        Coord2u nextDims = {prevDims.x / 2 ? prevDims.x / 2 : 1, prevDims.y / 2 ? prevDims.y / 2 : 1};
        unsigned destPitch = pitches ? pitches[level] : 0;
        if (nextDims.x < prevDims.x) {
            if (nextDims.y < prevDims.y)
                shrink->ReduceBoth(levelTable[level], destPitch, nextDims, levelTable[level - 1], sourcePitch);
            else
                shrink->ReduceWidth(levelTable[level], destPitch, nextDims, levelTable[level - 1], sourcePitch);
        } else {
            if (!(prevDims.y > nextDims.y)) {
                AssertFail("prevDims.y > nextDims.y", __FILE__, __LINE__);
                return;
            }
            shrink->ReduceHeight(levelTable[level], destPitch, nextDims, levelTable[level - 1], sourcePitch);
        }
        prevDims = nextDims;
        sourcePitch = destPitch;
    }
}
