// Frame art models and the content drawing calls.
//
// Frames draw backgrounds, borders, icons and outlines as small renderer
// models put into their content layers: flat quads with a material, quads
// cut from an art file, nine-slice panels whose corners keep their size,
// images of an image list and dashed outlines.  Every model has one
// submodel (a geoset of position and one texture-coordinate pair, 16-bit
// indices), the user value 'frme', the model flags 6 and the identity
// world transform; the content layer binds the frame's transform to it.
//
// Coordinates are frame units with y upwards, rectangles {x0, y0, x1, y1}
// (left, bottom, right, top); texture coordinates grow to the right and
// downwards, so the top edge of a quad takes the smaller v.
//
// Art textures are cached by file name (case-insensitive) until the cache
// is flushed: an art file is loaded once however many frames draw it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"
#include "engine/gr/img/imgfmt.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;

enum : unsigned { FRAME_MODEL_TAG = 0x66726D65u /* 'frme' */, FRAME_MODEL_FLAGS = 6 };

// Art material flags: 0x12 is added unless FRAME_ART_NO_DEFAULT_FLAGS is set.
enum : unsigned {
    FRAME_ART_DEFAULT_FLAGS = 0x12,
    FRAME_ART_NO_DEFAULT_FLAGS = 0x100000,
    FRAME_ART_MODEL_FLAGS = 0x180,
    FRAME_ART_TEXTURE_FLAGS = 0x30,
};

// Borders of a nine-slice, in frame units.
struct FrameBordersF {
    float left, bottom, right, top;
};

// ---- model builders ----

// A new material on the art file's cached texture (loaded on first use).
HGrMaterial FrameArtGetMaterial(const wchar_t* artFilename, unsigned texOp, unsigned flags);
// A quad over rect: texture position {uLeft, vTop} at the top-left corner,
// texture end {uRight, vBottom} at the bottom-right.  The model keeps its own
// reference of the material.
HGrModel FrameModelQuad(const FrameRectF* rect, const float texPos[2], const float texEnd[2], HGrMaterial material);
// A quad showing the source area of an art file, inset by half a texel.
HGrModel FrameModelArt(const FrameRectF* rect, const wchar_t* artFilename, const Coord2u& artDims,
                       const FramePointF& srcPos, const FramePointF& srcSize, unsigned texOp, unsigned flags);
// A nine-slice of a whole art file: corners at one unit per texel.
HGrModel FrameModelNineSlice(const FrameRectF* rect, const FrameBordersF& borders, const wchar_t* artFilename,
                             const Coord2u& artDims, unsigned texOp, unsigned flags);
// An outline of rect drawn as lines in color (ARGB); bit i of the dash
// pattern lights unit i of every 32 along each edge.
HGrModel FrameModelOutline(const FrameRectF* rect, uint32_t color, uint32_t pattern);
// FrameFlushArtCache (framesys.h) destroys every art cache entry.
// Number of art files cached.
unsigned FrameArtCacheCount();

// ---- content drawing calls ----
// Each snaps the rectangle to the pixel grid, builds the model and adds it
// to the layer, which must be being rebuilt (frame message 8).  With an out
// pointer the layer takes its own reference and the caller receives the
// model and owns one reference; without one the layer takes it over.

// An image of an image list.
void FrameAddContentModel(unsigned frameId, const FrameRectF* rect, HFrameImageList imageList,
                          unsigned imageIndex, unsigned layer, HGrModel* out);
// A quad with the caller's material (the caller keeps its handle): texture
// coordinates from texPos to texPos + texSize.
void FrameSetContentModel(unsigned frameId, const FrameRectF* rect, HGrMaterial material,
                          const FramePointF* texSize, const FramePointF* texPos, unsigned layer, HGrModel* out);
// The source area of an art file (art sides powers of two, width >=
// height); an empty rectangle draws nothing and sets *out to null.
void FrameSetContentArt(unsigned frameId, const FrameRectF* rect, const wchar_t* artFilename,
                        const Coord2u& artDims, const FramePointF& srcPos, const FramePointF& srcSize,
                        unsigned texOp, unsigned flags, unsigned layer, HGrModel* out);
// A nine-slice of an art file with the given borders.
void FrameSetContentArtRect(unsigned frameId, const FrameRectF* rect, const FrameBordersF& borders,
                            const wchar_t* artFilename, const Coord2u& artDims, unsigned texOp, unsigned flags,
                            unsigned layer, HGrModel* out);
// A nine-slice with borders of a third of the art size.
void FrameAddContentArt(unsigned frameId, const FrameRectF* rect, const wchar_t* artFilename,
                        const Coord2u& artDims, unsigned texOp, unsigned flags, unsigned layer, HGrModel* out);

// A dashed outline; a pattern of 0xFFFFFFFF is solid.
struct FrameOutlineRecord {
    unsigned frameId;
    const FrameRectF* rect;
    uint32_t color;
    uint32_t pattern;
    unsigned layer;
    HGrModel* out;
};
void FrameAddContentModelEx(const FrameOutlineRecord* record);
