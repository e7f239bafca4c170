// Textures.
//
// A 2-D texture is a pixel format, power-of-two dimensions, a chain of mip
// levels and the pixels ("bits") held in system memory and mirrored on every
// device by the back end.  The content lives in a texture data object with
// a device-dependent id of type DDI_TYPE_TEXTURE; handles (HGrTexture, key
// 'grtx') name a texture object (CIGrTexture) that points at its data.
// Textures loaded from files are shared per (name, mip variant) and read
// lazily, a little every frame.  Modifiable textures take blits, colour
// adjustments, level removal and unpacking; a modification runs at once
// when its textures are loaded and idle and the frame's budget allows, and
// is queued behind the earlier modifications of its textures otherwise.
//
// Everything here runs on the thread that steps the interactive context.
// Closing a handle (HandleClose) drops its reference.
#pragma once
#include <stdint.h>
#include "engine/gr/grdev.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgsample.h"

// Texture flags (one word per texture).
enum : unsigned {
    GR_TEXTURE_TRANSFER_OWNERSHIP = 0x1,    // the caller hands its image block over; never kept
    GR_TEXTURE_BLIT_SOURCE = 0x2,           // bits stay in memory for blits; implied by 0x40
    GR_TEXTURE_CURSOR = 0x4,                // 32 x 32 only; implies 0x20
    GR_TEXTURE_HIGH_DETAIL = 0x8,
    GR_TEXTURE_FULL_DETAIL = 0x10,          // implied by 0x20
    GR_TEXTURE_NO_MIPMAPS = 0x20,           // one level; a file table entry of its own
    GR_TEXTURE_ENABLE_MODIFICATION = 0x40,  // modifiable; each handle its own texture object
    GR_TEXTURE_DXT1_ALPHA = 0x80,
    GR_TEXTURE_FORCE_MIP_LEVELS = 0x100,    // the caller's level count stands
    GR_TEXTURE_HIGH_PRIORITY = 0x200,
    DDI_TEXTURE_RENDER_TARGET = 0x10000,    // no bits, one level; implies 0x20
    DDI_TEXTURE_TRANSFER_DEVICE = 0x20000,  // bits dropped after upload, reloaded from the file
};

// Texture kinds.
enum : unsigned {
    DDI_TEXTURE_2D = 0,
    DDI_TEXTURE_CUBE = 2,
};

// Modifications a frame may run at once (GrTextureSetModifyLimit).
enum : unsigned { GR_TEXTURE_MODIFY_LIMIT = 60 };

// ---------------------------------------------------------------------------
// Public functions

// A texture of the given levels (a level table; with
// GR_TEXTURE_TRANSFER_OWNERSHIP the image block itself, which the texture
// adopts or copies and frees).  levels: the levels provided.
HGrTexture GrTextureCreate(void* const* bits, unsigned format, const Coord2u& dims, unsigned levels, unsigned flags);
// A modifiable texture without bits; a non-zero level count needs
// GR_TEXTURE_FORCE_MIP_LEVELS.
HGrTexture GrTextureCreateEmpty(unsigned format, const Coord2u& dims, unsigned levels, unsigned flags);
HGrTexture GrTextureCreateRenderTarget(const Coord2u& dims, bool withAlpha);
HGrTexture GrTextureCreateRenderTargetFormat(const Coord2u& dims, unsigned format, bool highPriority);
void GrTextureSetRenderTargetSize(HGrTexture texture, const Coord2u& dims, unsigned format);
// A texture of an image file (disk path or archive pseudo-path), loaded
// over the next frames.
HGrTexture GrTextureCreateFromFile(const wchar_t* name, unsigned flags);
HGrTexture GrTextureDuplicate(HGrTexture texture);
// The alpha (0-255) of a DXT5 texture at (u, v) in [0, 1]; waits for the
// texture.
unsigned GrTextureSampleAlpha(HGrTexture texture, const Coord2f& point, unsigned level);

// Cube textures (handles of type "HGrTextureCube", key 'grtx'): six square
// faces of one format, size and chain, never modified.
struct HGrTextureCube__;
typedef HGrTextureCube__* HGrTextureCube;
// faces: six level tables (with GR_TEXTURE_TRANSFER_OWNERSHIP the cube
// image block itself, adopted or copied and freed).  levels: the levels
// provided per face.
HGrTextureCube GrTextureCubeCreate(void** const* faces, unsigned format, const Coord2u& dims, unsigned levels,
                                   unsigned flags);
// A cube texture of a DDS cube-map file (disk path or archive pseudo-path),
// loaded over the next frames; a missing or unreadable file gives a
// transparent cube.
HGrTextureCube GrTextureCubeCreateFromFile(const wchar_t* name, unsigned flags);

// Modifications (modifiable 2-D textures; render targets excluded).
void GrTextureSetModifyLimit(bool on);
void GrTextureAdjustColors(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                           float luminance);
void GrTextureBltTexture(HGrTexture dest, const Coord2u& destPos, HGrTexture source, const Rect2u& sourceRect,
                         unsigned levelOffset, unsigned bltFlags);
void GrTextureBlt(HGrTexture dest, const Coord2u& destPos, HGrTexture source, unsigned bltFlags);
void GrTextureRemoveLevel(HGrTexture texture, bool markChanged);
void GrTextureUnpack(HGrTexture texture, unsigned key);

// ---------------------------------------------------------------------------
// Renderer internals

class CIGrTexture;
typedef void (*GrTextureReleaseProc)(CIGrTexture* texture, void* userData);

// The texture object of a handle (asserts "texturePtr" and gives null for
// a null or foreign handle).
CIGrTexture* IGrTextureFromHandle(HGrTexture texture);
// A new handle on a texture object (one more reference).
HGrTexture IGrTextureCreateHandle(CIGrTexture* texture);
// Reference counting of texture objects (the last release frees it).
void IGrTextureAddRef(CIGrTexture* texture);
void IGrTextureRelease(CIGrTexture* texture);

// GrTextureCreate without a handle: the texture object with one reference.
CIGrTexture* IGrTextureCreate(void* const* bits, unsigned format, const Coord2u& dims, unsigned levels,
                              unsigned flags);
// GrTextureCreateFromFile without a handle: the texture object with one
// reference, null when the name is empty.
CIGrTexture* IGrTextureCreateFromFile(const wchar_t* name, unsigned flags);
unsigned IGrTextureGetType(CIGrTexture* texture);
// The data's device-dependent id (what command records carry).
unsigned IGrTextureGetId(CIGrTexture* texture);
// Loaded, and no modification queued.
bool IGrTextureIsReady(CIGrTexture* texture);
// Completes a pending load and every queued modification now.
void IGrTextureFinish(CIGrTexture* texture);
void IGrTextureSetReleaseCallback(CIGrTexture* texture, GrTextureReleaseProc callback, void* userData);
// Copy on write: gives the object data of its own when others share it.
void IGrTextureMakeUnique(CIGrTexture* texture);
// Times a texture object got its own copy of shared data.
unsigned IGrTextureGetCopyCount();
// Grows whenever a texture object's data (and so its id) is replaced;
// holders of ids compare it to refresh them.
unsigned IGrTextureGetChangeCount();

// Frame end and flush steps of the device.
void IGrTextureResetModifyCount();
void IGrTextureProcessFrame();
// The cube files' frame step, after IGrTextureProcessFrame.
void IGrTextureCubeProcessFrame();
void IGrTextureFlushUpdates();

// Back-end callbacks by texture id.
bool DdiTextureIsValid(unsigned id);
unsigned DdiTextureGetType(unsigned id);
void DdiTextureGetDesc(unsigned id, Coord2u* dims, unsigned* levels, unsigned* flags);
// Candidate 0 is the texture's format, higher ones its fallbacks; 0 when
// there is no such candidate.
unsigned DdiTextureGetFormat(unsigned id, unsigned index, unsigned* format, unsigned* bitsPerPixel);
void DdiTextureReleaseBits(unsigned id);
void DdiTextureBlt(unsigned id, void* destBits, unsigned destFormat, unsigned destPitch, unsigned level);
// One level of one face (0-5) of a cube texture.
void DdiTextureCubeBlt(unsigned id, unsigned face, void* destBits, unsigned destFormat, unsigned destPitch,
                       unsigned level);
void DdiTextureBltRect(unsigned id, void* const* destBits, unsigned destFormat, const unsigned* destPitches,
                       const Coord2u& destPos, const Coord2u& destDims, const Rect2u& sourceRect, unsigned levels);
