// Image lists: sets of equally sized images addressed by index and kept
// side by side in texture pages.
//
// A list is made from an art file whose texture already holds the images in
// a grid, or empty, to be filled at run time by blits from other textures.
// Images fill a page left to right, then top to bottom; with nx = page
// width / image width and n = nx x (page height / image height) images per
// page, image i lies on page i / n at (image width x ((i mod n) mod nx),
// image height x ((i mod n) / nx)) texels from the page's top-left corner.
// A list may have a second texture layer whose pages line up with the
// first; both are combined in one material per page.  Page textures are
// made on the first blit that reaches them and page materials are built
// on first use and rebuilt after a page changes.  Lists are handles
// ("HFrameImageList"), shared by reference counting.
#pragma once
#include <stdint.h>

#include "engine/frame/framerect.h"
#include "engine/gr/img/imgfmt.h"

struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

enum : unsigned {
    FRAME_IMAGE_LIST_LAYERS = 2,
    FRAME_IMAGE_LIST_MAX_PAGE = 512,
    FRAME_IMAGE_BLIT_LAYER1 = 0x2,   // blit flags bit 1: into the second layer
};

// A list of the images of an art file (count images; the page is the art).
HFrameImageList FrameImageListCreate(unsigned format, unsigned texOp, unsigned texFlags, const Coord2u& imgDims,
                                     const Coord2u& artDims, const wchar_t* artFilename, unsigned imageCount);
// An empty list, one image per page; null with a log line when an image
// exceeds the largest page.
HFrameImageList FrameImageListCreateFromTexture(unsigned format, unsigned texOp, unsigned texFlags,
                                                const Coord2u& imgDims, unsigned unused);
// Adds the second texture layer.
void FrameImageListSetImage(HFrameImageList list, unsigned format, unsigned texOp, unsigned texFlags);
// Material flags and sort order of the page materials built from now on.
void FrameImageListSetImageSize(HFrameImageList list, unsigned materialFlags, unsigned sortOrder);
unsigned FrameImageListAllocImage(HFrameImageList list);
void FrameImageListRelease(HFrameImageList list, unsigned index);
FrameSizeF FrameImageListGetImageDims(HFrameImageList list);
// The page material of an image (a new handle the caller closes) with the
// image's texture rectangle inset by half a texel.
HGrMaterial FrameImageListGetImage(HFrameImageList list, unsigned index, FramePointF* texDims, FramePointF* texPos);
// A copy of the image in a texture of its own (a new handle).
HGrTexture FrameImageListGetDims(HFrameImageList list, unsigned index, FramePointF* texDims, FramePointF* texPos);
// Blits a rectangle of a texture into the image's place plus offset (flags
// bit 1: the second layer; bit 0: the renderer's blit flags).
void FrameImageListBlit(HFrameImageList list, unsigned index, const Coord2u& offset, HGrTexture source,
                        const Rect2u& sourceRect, unsigned levelOffset, unsigned flags);
// Blits an image-sized rectangle of a texture at srcPos into the image.
void FrameImageListDraw(HFrameImageList list, unsigned index, HGrTexture source, const Coord2u& srcPos,
                        unsigned levelOffset, unsigned flags);
// Blits an image of another list (same image size, its first layer).
void FrameImageListCopy(HFrameImageList dstList, unsigned dstIndex, HFrameImageList srcList, unsigned srcIndex,
                        unsigned flags);
