// Direct3D 9 back end: textures and render targets.
//
// Every renderer texture a device draws with, lists as used, reads back or
// renders into gets a device copy (Dx9Texture) under its texture id, made
// lazily from what the core's texture callbacks hand out: description,
// format candidates and bits.  The first candidate the device supports is
// taken; when none fits the texture becomes a blank 4 x 4 A4R4G4B4 one and
// stops being a render target, so drawing goes on.  Ordinary textures live
// in the managed pool and survive a device loss; render targets live in the
// default pool, lose their surfaces at a loss and are made again, first and
// under their ids, after the reset.
//
// Data flow: used-id records (33) and draw bindings create and touch
// textures; rectangle records (34) refill a part of every level; release
// records (28) destroy a copy, which the next use makes again from the
// core's new data.  A changed texture is never refilled in place.
//
// Detail management: the textures used in a frame are kept within the
// video-memory budget by raising their LOD (at most four a frame, the
// least important first) and restored one level at a time, at most one a
// frame and only after 601 quiet frames with 1 MiB of headroom, so that the
// level of detail does not oscillate.
//
// Sampler bindings are remembered per sampler; a binding that does not
// change sends nothing to the device.
#include "engine/gr/dx9/dx9tex.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grid.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"

namespace {

// The index is the core's GR_FORMAT_ number, so the entries must keep that order. D3DFMT_UNKNOWN
// marks a format with no Direct3D counterpart in this table: the probe skips it, its bit in the
// support masks stays clear, and no texture is made in it.
const D3DFORMAT FORMAT_MAP[GR_FORMATS] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,
    D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_R32F,     D3DFMT_A8L8,     D3DFMT_A4L4,
    D3DFMT_UNKNOWN,  D3DFMT_L8,       D3DFMT_A8,       D3DFMT_UNKNOWN,  D3DFMT_V8U8,
    D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
    D3DFMT_UNKNOWN,  D3DFMT_DXT5,     D3DFMT_DXT5,
};

// Bits are numbered by core format, as in the support masks. The probe uses them to decide whether
// a usable render-target format also earns DX9_CAP_RENDER_TARGET_ALPHA.
const unsigned ALPHA_FORMATS = (1u << GR_FORMAT_ARGB_8888) | (1u << GR_FORMAT_ARGB_4444) |
                               (1u << GR_FORMAT_ARGB_1555) | (1u << GR_FORMAT_AL_88) | (1u << GR_FORMAT_AL_44) |
                               (1u << GR_FORMAT_A_8) | (1u << GR_FORMAT_DXT1) | (1u << GR_FORMAT_DXT2) |
                               (1u << GR_FORMAT_DXT3) | (1u << GR_FORMAT_DXT4) | (1u << GR_FORMAT_DXT5) |
                               (1u << GR_FORMAT_DXTA);

const unsigned NO_FORMAT = GR_FORMATS;
const unsigned RESTORE_QUIET_FRAMES = 601;
const unsigned RESTORE_HEADROOM = 0x100000;
const unsigned RAISES_PER_FRAME = 4;

bool Is16BitBackBuffer(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4;
}

// The line is passed in because __LINE__ taken here would be the same for every caller.
void LogFailure(HRESULT hr, const char* what, int line) {
    LogMsgOnceA(2, __FILE__, line, "%s failed: 0x%08x\n", what, (unsigned)hr);
}

// An estimate worked out from the description, not asked of the device. Run it again whenever
// size, levels or LOD change, since the frame sums and the budget rely on it. A 256 x 256 texture
// at 32 bits with mipmaps is 262144 bytes, times 4/3 gives 349525; at LOD 1 it is 87381.
void ComputeMemorySize(Dx9Texture* texture) {
    // The LOD drops the largest levels from video memory, so the size is counted from the first
    // level still in use.
    unsigned shift = texture->m_levels > 1 ? texture->m_lod : 0;
    unsigned width = texture->m_width >> shift;
    unsigned height = texture->m_height >> shift;
    // The product needs 64 bits: 16384 x 16384 at 32 bits per pixel is 2^33 bits. A side shifted
    // down to zero counts as one texel, as in a real mipmap chain.
    uint64_t bytes = (uint64_t)texture->m_bitsPerPixel * (width ? width : 1) * (height ? height : 1) / 8;
    // Each level has a quarter of the texels of the one before, and 1 + 1/4 + 1/16 + ...
    // approaches 4/3.
    if (texture->m_levels > 1)
        bytes = bytes * 4 / 3;
    if (texture->m_type == DDI_TEXTURE_CUBE)
        bytes *= 6;
    // Too large a size sticks at the maximum instead of wrapping to a small one that would look
    // cheap to the budget.
    texture->m_memorySize = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)bytes;
}

// Head and tail move only if they point at this texture, so unlinking one that is in no list
// changes nothing. The links are cleared at the end, which leaves it ready for ListAppend.
void ListUnlink(Dx9Context* context, Dx9Texture* texture) {
    if (texture->m_prev)
        texture->m_prev->m_next = texture->m_next;
    else if (context->texHead == texture)
        context->texHead = texture->m_next;
    if (texture->m_next)
        texture->m_next->m_prev = texture->m_prev;
    else if (context->texTail == texture)
        context->texTail = texture->m_prev;
    texture->m_prev = texture->m_next = nullptr;
}

// The texture must not be in the list already, because its old links are overwritten without
// mending its neighbours.
void ListAppend(Dx9Context* context, Dx9Texture* texture) {
    texture->m_prev = context->texTail;
    texture->m_next = nullptr;
    if (context->texTail)
        context->texTail->m_next = texture;
    else
        context->texHead = texture;
    context->texTail = texture;
}

// Together with Touch this keeps the list in order of use, the least recently used copy at the
// head.
void MoveToTail(Dx9Context* context, Dx9Texture* texture) {
    if (context->texTail == texture)
        return;
    ListUnlink(context, texture);
    ListAppend(context, texture);
}

// Makes ids 0 to count - 1 valid indices. Capacity starts at 64 and doubles: a count of 200 goes
// through 128 to 256. The array may move, so no pointer into it may be kept across a call.
bool GrowArray(Dx9Context* context, unsigned count) {
    if (count <= context->texArrayCount)
        return true;
    unsigned capacity = context->texArrayCount ? context->texArrayCount : 64;
    while (capacity < count)
        capacity *= 2;
    void* grown = realloc(context->texArray, capacity * sizeof(Dx9Texture*));
    // A failed realloc leaves the old block alive, so the table and its count stay as they were
    // and the ids already held keep working.
    if (!grown) {
        LogMsg(2, "Texture table of %u ids could not be allocated\n", capacity);
        return false;
    }
    context->texArray = static_cast<Dx9Texture**>(grown);
    // realloc does not clear what it adds, and a null entry is what tells Dx9TextureGet and
    // GetOrCreate that an id has no copy.
    memset(context->texArray + context->texArrayCount, 0,
           (capacity - context->texArrayCount) * sizeof(Dx9Texture*));
    context->texArrayCount = capacity;
    return true;
}

// Drops the Direct3D objects but keeps the copy, its id and its list place. A null m_texture
// afterwards is what the Released filter looks for when the copies are made again.
void ReleaseInterfaces(Dx9Texture* texture) {
    if (texture->m_texture) {
        texture->m_texture->Release();
        texture->m_texture = nullptr;
    }
    if (texture->m_bufferStaging) {
        texture->m_bufferStaging->Release();
        texture->m_bufferStaging = nullptr;
    }
}

// Sets no texture on every sampler that holds the id: the device keeps a
// reference of what is bound, and a new copy under the same id must be
// bound again rather than taken for the one the sampler holds.
void UnbindId(Dx9Context* context, unsigned textureId) {
    // The same id may sit on several samplers, so the scan does not stop at the first match.
    for (unsigned i = 0; i < context->samplerCount; ++i) {
        if (context->samplerIds[i] != textureId)
            continue;
        context->samplerIds[i] = DDI_INVALID_ID;
        if (context->device)
            context->device->SetTexture(i, nullptr);
    }
}

// Frees a copy and every trace of it: table entry, reduced count, sampler bindings, interfaces and
// list links. The pointer is dead afterwards, so callers that need the id must read it first.
void Destroy(Dx9Texture* texture) {
    Dx9Context* context = texture->m_context;
    // The table entry must point back at this very copy; otherwise clearing it would drop another
    // copy that has taken the id.
    if (texture->m_textureId >= context->texArrayCount || context->texArray[texture->m_textureId] != texture) {
        AssertFail("this == m_context->texArray[m_textureId]", __FILE__, __LINE__);
        return;
    }
    context->texArray[texture->m_textureId] = nullptr;
    // texReducedCount counts the copies whose LOD is above the base. One that leaves must be taken
    // off, or the restore step would go on searching for a texture that is gone.
    if (texture->m_lod > context->texBaseLod && context->texReducedCount)
        --context->texReducedCount;
    UnbindId(context, texture->m_textureId);
    ReleaseInterfaces(texture);
    ListUnlink(context, texture);
    FREE(texture);
}

// Returns true only if the LOD really changed; the memory manager counts its raises by this
// answer. Refused are copies without a texture, those flagged for full detail, those outside the
// managed pool, where Direct3D ignores SetLOD, and those no larger than 4 x 4.
bool SetLod(Dx9Texture* texture, unsigned lod) {
    if (!texture->m_texture || (texture->m_flags & GR_TEXTURE_FULL_DETAIL) || texture->m_pool != D3DPOOL_MANAGED ||
        (texture->m_width <= 4 && texture->m_height <= 4))
        return false;
    // The last level is the coarsest possible: with 5 levels a request for 7 becomes 4.
    if (texture->m_levels && lod > texture->m_levels - 1)
        lod = texture->m_levels - 1;
    if (lod == texture->m_lod)
        return false;
    Dx9Context* context = texture->m_context;
    // The copy is taken off the reduced count under its old LOD and put back under the new one, so
    // the count stays right whether the move crosses the base level or not.
    if (texture->m_lod > context->texBaseLod && context->texReducedCount)
        --context->texReducedCount;
    texture->m_texture->SetLOD(lod);
    texture->m_lod = lod;
    if (lod > context->texBaseLod)
        ++context->texReducedCount;
    ComputeMemorySize(texture);
    return true;
}

// High-detail textures stay one level finer than the setting: with a base of 2 they use 1, and
// with a base of 0 they stay at 0. The result is not limited to the levels a texture has; callers
// or SetLod do that.
unsigned BaseLodFor(const Dx9Context* context, const Dx9Texture* texture) {
    unsigned lod = context->texBaseLod;
    if ((texture->m_flags & GR_TEXTURE_HIGH_DETAIL) && lod)
        --lod;
    return lod;
}

void Touch(Dx9Context* context, Dx9Texture* texture) {
    // The size is added once per frame however often the texture is used, so texFrameBytes is the
    // sum over the distinct textures of the frame.
    if (texture->m_lastFrame != context->frameCounter) {
        texture->m_lastFrame = context->frameCounter;
        context->texFrameBytes += texture->m_memorySize;
    }
    MoveToTail(context, texture);
}

// Answers null for the invalid id, if the table cannot grow, or if no copy can be allocated. A
// copy that is returned may still have a null m_texture when the device refused to create it, so
// callers must check before they use that.
Dx9Texture* GetOrCreate(Dx9Context* context, unsigned textureId) {
    if (textureId == DDI_INVALID_ID || !GrowArray(context, textureId + 1))
        return nullptr;
    Dx9Texture* texture = context->texArray[textureId];
    return texture ? texture : Dx9TextureCreate(context, textureId);
}

// A level larger than the core's transparent block is cleared first: a
// texture whose bits are gone by the time it is filled converts only that
// 4 x 4 block, and the rest of the level must not show what the device's
// memory held.  Zero is clear in every format with alpha except DXT1,
// whose clear block is all ones.
void TextureClearLevel(const Dx9Texture* texture, unsigned level, const D3DLOCKED_RECT& locked) {
    unsigned w = texture->m_width >> level, h = texture->m_height >> level;
    w = w ? w : 1;
    h = h ? h : 1;
    if (w <= 4 && h <= 4)
        return;
    // In a block-compressed format the pitch spans one row of blocks, not of texels, so rows are
    // counted in blocks and rounded up: a height of 10 with blocks 4 high gives 3 rows.
    const Coord2u block = ImgFmtGetBlockSize(texture->m_format);
    const unsigned rows = block.y > 1 ? (h + block.y - 1) / block.y : h;
    memset(locked.pBits, texture->m_format == GR_FORMAT_DXT1 ? 0xFF : 0, (size_t)locked.Pitch * rows);
}

// Each level is locked, cleared and then written by the core straight into the locked memory at
// the device's pitch. Levels are numbered from the full size, whatever LOD is set.
bool Fill2d(Dx9Texture* texture, IDirect3DTexture9* d3dTexture) {
    for (unsigned level = 0; level < texture->m_levels; ++level) {
        D3DLOCKED_RECT locked;
        HRESULT hr = d3dTexture->LockRect(level, &locked, nullptr, 0);
        if (FAILED(hr) || !locked.pBits) {
            LogFailure(hr, "Texture LockRect", __LINE__);
            return false;
        }
        TextureClearLevel(texture, level, locked);
        DdiTextureBlt(texture->m_textureId, locked.pBits, texture->m_format, (unsigned)locked.Pitch, level);
        d3dTexture->UnlockRect(level);
    }
    return true;
}

// Works as Fill2d does, through all levels of one face before the next; the core's callback is
// told both the face and the level.
bool FillCube(Dx9Texture* texture, IDirect3DCubeTexture9* d3dTexture) {
    for (unsigned face = 0; face < 6; ++face) {
        for (unsigned level = 0; level < texture->m_levels; ++level) {
            D3DLOCKED_RECT locked;
            HRESULT hr = d3dTexture->LockRect((D3DCUBEMAP_FACES)face, level, &locked, nullptr, 0);
            if (FAILED(hr) || !locked.pBits) {
                LogFailure(hr, "Cube texture LockRect", __LINE__);
                return false;
            }
            DdiTextureCubeBlt(texture->m_textureId, face, locked.pBits, texture->m_format, (unsigned)locked.Pitch,
                              level);
            d3dTexture->UnlockRect((D3DCUBEMAP_FACES)face, level);
        }
    }
    return true;
}

// Creates the Direct3D texture of a copy; false leaves it without one.
bool CreateD3DTexture(Dx9Context* context, Dx9Texture* texture, D3DFORMAT format, DWORD usage) {
    IDirect3DDevice9* device = context->device;
    bool renderTarget = (texture->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    // Only a render target gets the second attempt, since it lives in the default pool, where room
    // has to be made by hand. For the managed pool Direct3D evicts resources itself.
    for (unsigned attempt = 0; attempt < 2; ++attempt) {
        HRESULT hr;
        if (texture->m_type == DDI_TEXTURE_CUBE) {
            IDirect3DCubeTexture9* cube = nullptr;
            hr = device->CreateCubeTexture(texture->m_width, texture->m_levels, usage, format,
                                           (D3DPOOL)texture->m_pool, &cube, nullptr);
            texture->m_texture = SUCCEEDED(hr) ? cube : nullptr;
        } else {
            IDirect3DTexture9* plain = nullptr;
            hr = device->CreateTexture(texture->m_width, texture->m_height, texture->m_levels, usage, format,
                                       (D3DPOOL)texture->m_pool, &plain, nullptr);
            texture->m_texture = SUCCEEDED(hr) ? plain : nullptr;
        }
        if (texture->m_texture)
            return true;
        LogFailure(hr, "CreateTexture", __LINE__);
        if (!renderTarget || attempt)
            break;
        // Video memory may be held by managed copies and, outside a draw
        // batch, by the dynamic buffers: give them back and try once more.
        device->EvictManagedResources();
        // Inside a batch the draw still depends on the dynamic buffers, so they are left alone
        // there.
        if (!context->drawInBatch)
            Dx9BufferRelease(context);
    }
    return false;
}

// Turns a failed read-back into a renderer error code. An internal driver error also sets
// resetPending, because the device cannot be relied on until it has been reset.
int SurfaceResultOf(Dx9Context* context, HRESULT hr) {
    if (hr == D3DERR_DEVICELOST)
        return DDI_ERR_DEVICE_LOST;
    if (hr == D3DERR_NOTAVAILABLE)
        return DDI_ERR_UNAVAILABLE;
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        context->resetPending = 1;
        return DDI_ERR_DRIVER;
    }
    LogMsg(2, "GetRenderTargetData failed: 0x%08x\n", (unsigned)hr);
    return DDI_ERR_FAILED;
}

}  // namespace

// Accepts any number: NO_FORMAT and everything above it give D3DFMT_UNKNOWN instead of reading
// past the table.
D3DFORMAT Dx9TextureD3DFormat(unsigned grFormat) {
    return grFormat < GR_FORMATS ? FORMAT_MAP[grFormat] : D3DFMT_UNKNOWN;
}

// A plain lookup that never creates; null means that the id is beyond the table or has no copy at
// present.
Dx9Texture* Dx9TextureGet(Dx9Context* context, unsigned textureId) {
    return textureId < context->texArrayCount ? context->texArray[textureId] : nullptr;
}

// Counts the one surface described, without mipmaps. A 256 x 256 DXT1 surface at 4 bits per texel
// gives 32768 bytes. A format not listed counts as 0 bytes, so a result of 0 can also mean
// unknown.
unsigned Dx9SurfaceGetBytes(const D3DSURFACE_DESC& desc) {
    unsigned bits;
    switch (desc.Format) {
        case D3DFMT_R8G8B8: bits = 24; break;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_G16R16:
        case D3DFMT_V16U16: bits = 32; break;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8P8:
        case D3DFMT_V8U8: bits = 16; break;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8: bits = 8; break;
        case D3DFMT_DXT1: bits = 4; break;
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5: bits = 8; break;
        default: bits = 0; break;
    }
    return (unsigned)((uint64_t)bits * desc.Width * desc.Height / 8);
}

// Fills the two masks from which Dx9TextureCreate picks formats, so it must run before textures
// are made and again after a reset. Results are cleared first: an early return leaves no format
// supported, and textures then become blank ones.
void Dx9TextureProbeFormats(Dx9Context* context) {
    context->texFormatMask = 0;
    context->texSupportedRenderTargets = 0;
    context->adapter.caps &= ~(unsigned)(DX9_CAP_RENDER_TARGET | DX9_CAP_RENDER_TARGET_ALPHA);
    IDirect3D9* d3d = Dx9BindGet();
    if (!d3d || !context->device)
        return;
    D3DDISPLAYMODE mode = {};
    HRESULT hr = context->device->GetDisplayMode(0, &mode);
    if (FAILED(hr)) {
        LogFailure(hr, "GetDisplayMode", __LINE__);
        return;
    }
    // The format of the depth surface in use is preferred to the one in the context, since render
    // targets are checked against it below. GetDepthStencilSurface adds a reference, which is
    // given back here.
    D3DFORMAT depthFormat = context->depthFormat;
    IDirect3DSurface9* depth = nullptr;
    if (SUCCEEDED(context->device->GetDepthStencilSurface(&depth)) && depth) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(depth->GetDesc(&desc)))
            depthFormat = desc.Format;
        depth->Release();
    }
    unsigned compat = context->adapter.compatFlags;
    D3DDEVTYPE type = (D3DDEVTYPE)context->adapter.deviceType;
    for (unsigned format = 0; format < GR_FORMATS; ++format) {
        D3DFORMAT d3dFormat = FORMAT_MAP[format];
        if (d3dFormat == D3DFMT_UNKNOWN)
            continue;
        // This skips both checks, so on such adapters the 32-bit and 24-bit formats are neither
        // textures nor render targets.
        if ((compat & COMPAT_NO_32BIT_TEXTURES) &&
            (format == GR_FORMAT_ARGB_8888 || format == GR_FORMAT_XRGB_8888 || format == GR_FORMAT_RGB_888))
            continue;
        // The answer depends on the display format, which is why the current mode is read rather
        // than assumed.
        hr = d3d->CheckDeviceFormat(context->adapter.ordinal, type, mode.Format, 0, D3DRTYPE_TEXTURE, d3dFormat);
        ASSERT(hr == D3D_OK || hr == D3DERR_NOTAVAILABLE);
        if (hr == D3D_OK)
            context->texFormatMask |= 1u << format;
        if (compat & COMPAT_NO_RENDER_TARGETS)
            continue;
        hr = d3d->CheckDeviceFormat(context->adapter.ordinal, type, mode.Format, D3DUSAGE_RENDERTARGET,
                                    D3DRTYPE_TEXTURE, d3dFormat);
        ASSERT(hr == D3D_OK || hr == D3DERR_NOTAVAILABLE);
        if (hr != D3D_OK)
            continue;
        // Being renderable is not enough: the format must also work with the depth buffer in use,
        // or drawing with depth into such a target would fail.
        hr = d3d->CheckDepthStencilMatch(context->adapter.ordinal, type, mode.Format, d3dFormat, depthFormat);
        ASSERT(hr == D3D_OK || hr == D3DERR_NOTAVAILABLE);
        if (hr != D3D_OK)
            continue;
        context->texSupportedRenderTargets |= 1u << format;
        context->adapter.caps |= DX9_CAP_RENDER_TARGET;
        if (ALPHA_FORMATS & (1u << format))
            context->adapter.caps |= DX9_CAP_RENDER_TARGET_ALPHA;
    }
}

// Builds the copy in a fixed order: description, format, Direct3D texture, LOD, bits, then table
// and list. Null is returned only without a device or memory. If the device refuses the texture,
// the copy is still entered with a null m_texture, so it is not tried again at every draw;
// Dx9TextureRecreate picks it up later.
Dx9Texture* Dx9TextureCreate(Dx9Context* context, unsigned textureId) {
    if (!context->device || !GrowArray(context, textureId + 1))
        return nullptr;
    if (context->texArray[textureId]) {
        AssertFail("!context->texArray[textureId]", __FILE__, __LINE__);
        return context->texArray[textureId];
    }
    // Zeroed memory gives the starting state the rest counts on: LOD 0, no interfaces and no list
    // links.
    Dx9Texture* texture = static_cast<Dx9Texture*>(ALLOC(sizeof(Dx9Texture), MEM_FLAG_ZERO));
    if (!texture)
        return nullptr;
    texture->m_context = context;
    texture->m_textureId = textureId;
    // A lower value is more important. Infinity lets the first draw that binds the texture set its
    // priority, and puts textures no draw has bound first in line for losing detail.
    texture->m_priority = INFINITY;
    texture->m_type = DdiTextureGetType(textureId) == DDI_TEXTURE_CUBE ? DDI_TEXTURE_CUBE : DDI_TEXTURE_2D;
    // These values hold if the callback leaves them untouched. A zero size or level count is
    // lifted to one below, because later code subtracts 1 from m_levels.
    Coord2u dims = {4, 4};
    unsigned levels = 1, flags = 0;
    DdiTextureGetDesc(textureId, &dims, &levels, &flags);
    texture->m_width = dims.x ? dims.x : 1;
    texture->m_height = dims.y ? dims.y : 1;
    texture->m_levels = levels ? levels : 1;
    texture->m_flags = flags;
    if (texture->m_type == DDI_TEXTURE_CUBE && !(context->adapter.caps & DX9_CAP_CUBE_MIPMAP))
        texture->m_levels = 1;
    bool renderTarget = (flags & DDI_TEXTURE_RENDER_TARGET) != 0;

    // The first candidate of the core's fallback list that the device takes.
    texture->m_format = NO_FORMAT;
    // Render targets choose from their own mask, as a format that can be sampled often cannot be
    // drawn into.
    unsigned mask = renderTarget ? context->texSupportedRenderTargets : context->texFormatMask;
    unsigned candidate = 0, bits = 0;
    // The callback's false ends the list. Order is preference: with candidates DXT5, ARGB_4444 and
    // ARGB_8888 on a device without DXT5, ARGB_4444 is taken although ARGB_8888 would work too.
    for (unsigned index = 0; DdiTextureGetFormat(textureId, index, &candidate, &bits); ++index) {
        if (candidate >= GR_FORMATS)
            continue;
        if (candidate == GR_FORMAT_DXT1 && (flags & GR_TEXTURE_DXT1_ALPHA) &&
            (context->adapter.compatFlags & COMPAT_NO_DXT1_ALPHA))
            continue;
        // Adapters with this flag need 16-bit targets to go with a 16-bit back buffer; on any
        // other back buffer such a candidate is passed over.
        if (renderTarget && bits == 16 && (context->adapter.compatFlags & COMPAT_RT_MATCH_16BIT) &&
            !Is16BitBackBuffer(context->bbFormat))
            continue;
        if (mask & (1u << candidate)) {
            texture->m_format = candidate;
            texture->m_bitsPerPixel = bits;
            break;
        }
    }

    bool created;
    if (texture->m_format == NO_FORMAT || FORMAT_MAP[texture->m_format] == D3DFMT_UNKNOWN) {
        // Nothing fits: a blank texture keeps drawing going.
        texture->m_format = NO_FORMAT;
        // With the flag gone, later code treats the copy as an ordinary managed texture: it is not
        // moved to the default pool, and Dx9TextureGetSurface refuses it as a target. The type is
        // kept, so a cube texture gets a blank cube.
        texture->m_flags &= ~(unsigned)DDI_TEXTURE_RENDER_TARGET;
        texture->m_pool = D3DPOOL_MANAGED;
        texture->m_width = texture->m_height = 4;
        texture->m_levels = 1;
        texture->m_bitsPerPixel = 16;
        created = CreateD3DTexture(context, texture, D3DFMT_A4R4G4B4, 0);
    } else {
        texture->m_pool = renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
        if (renderTarget)
            texture->m_levels = 1;
        created = CreateD3DTexture(context, texture, FORMAT_MAP[texture->m_format],
                                   renderTarget ? D3DUSAGE_RENDERTARGET : 0);
    }

    if (created) {
        if (flags & GR_TEXTURE_HIGH_PRIORITY) {
            texture->m_priority = 1.0f;
            texture->m_texture->SetPriority(1);
            texture->m_texture->PreLoad();
        }
        if (texture->m_pool == D3DPOOL_MANAGED && !(texture->m_width <= 4 && texture->m_height <= 4) &&
            !(texture->m_flags & GR_TEXTURE_FULL_DETAIL)) {
            // Such a LOD is never above the base, so the copy does not enter texReducedCount; that
            // counts only what the memory manager lowers.
            unsigned lod = BaseLodFor(context, texture);
            if (lod > texture->m_levels - 1)
                lod = texture->m_levels - 1;
            if (lod) {
                texture->m_texture->SetLOD(lod);
                texture->m_lod = lod;
            }
        }
        // Render targets get their content by drawing, and a blank copy has no core format the
        // bits could be converted to.
        if (texture->m_pool == D3DPOOL_MANAGED && texture->m_format != NO_FORMAT) {
            if (texture->m_type == DDI_TEXTURE_CUBE) {
                FillCube(texture, static_cast<IDirect3DCubeTexture9*>(texture->m_texture));
            } else {
                Fill2d(texture, static_cast<IDirect3DTexture9*>(texture->m_texture));
            }
            // The core's bits are released only after the fill, which reads them. The managed pool
            // keeps a system-memory copy, so the texture survives a device loss without them.
            if (texture->m_flags & DDI_TEXTURE_TRANSFER_DEVICE)
                DdiTextureReleaseBits(textureId);
        }
    }

    ComputeMemorySize(texture);
    context->frameBytes += texture->m_memorySize;
    // Entered last, when the copy is complete. ListAppend alone does not count it as used in this
    // frame; that is left to Touch.
    context->texArray[textureId] = texture;
    ListAppend(context, texture);
    GrDdiIdMarkCreated(context->deviceId, DDI_TYPE_TEXTURE, textureId);
    return texture;
}

void Dx9TextureRelease(Dx9Context* context, unsigned textureId) {
    // Releasing an id without a copy is harmless and does nothing.
    Dx9Texture* texture = Dx9TextureGet(context, textureId);
    if (!texture)
        return;
    if (textureId == context->devRenderTarget) {
        // The current target is released when its size or format changes:
        // its new copy takes its place under the same id and stays the
        // target, so that what the frame draws next still lands in it.
        Destroy(texture);
        Dx9TextureCreate(context, textureId);
        // On a lost device the target cannot be set; devRenderTarget keeps the id, and
        // Dx9TextureRecreate sets it after the reset.
        if (context->device && !context->devLost) {
            int result = Dx9SetRenderTarget(context, textureId, context->rtUseDepth != 0);
            if (result != DDI_OK)
                LogMsg(2, "Render target %u could not be made again (%d)\n", textureId, result);
        }
        return;
    }
    Destroy(texture);
    ASSERT(!Dx9TextureGet(context, textureId));
}

// Only filled 2D copies in the managed pool are updated. An id without a copy is ignored, as its
// first use will create it from the core's current bits.
void Dx9TextureUpdate(Dx9Context* context, const GrDdiCmdTextureUpdate* record) {
    Dx9Texture* texture = Dx9TextureGet(context, record->textureId);
    if (!texture || !texture->m_texture || texture->m_type != DDI_TEXTURE_2D || texture->m_format == NO_FORMAT ||
        texture->m_pool != D3DPOOL_MANAGED)
        return;
    // The rectangle runs from the first texel to one past the last and is cut to the copy's size:
    // 200 to 300 on a width of 256 becomes 200 to 256. If nothing is left, no level is locked.
    unsigned x0 = record->rect[0], y0 = record->rect[1];
    unsigned x1 = record->rect[2] < texture->m_width ? record->rect[2] : texture->m_width;
    unsigned y1 = record->rect[3] < texture->m_height ? record->rect[3] : texture->m_height;
    if (!(x0 < x1 && y0 < y1))
        return;
    IDirect3DTexture9* d3dTexture = static_cast<IDirect3DTexture9*>(texture->m_texture);
    // 16 levels are a full chain for a side of 32768 texels.
    const unsigned MAX_LEVELS = 16;
    void* bits[MAX_LEVELS];
    unsigned pitches[MAX_LEVELS];
    unsigned levels = texture->m_levels < MAX_LEVELS ? texture->m_levels : MAX_LEVELS;
    unsigned locked = 0;
    // All levels are locked together because the core's callback writes them in one call from
    // arrays of pointers and pitches. The flag keeps the lock from marking the whole texture
    // dirty, which would send all of it to video memory again.
    for (; locked < levels; ++locked) {
        D3DLOCKED_RECT lock;
        HRESULT hr = d3dTexture->LockRect(locked, &lock, nullptr, D3DLOCK_NO_DIRTY_UPDATE);
        if (FAILED(hr) || !lock.pBits) {
            LogFailure(hr, "Texture LockRect", __LINE__);
            break;
        }
        bits[locked] = lock.pBits;
        pitches[locked] = (unsigned)lock.Pitch;
    }
    // The callback is told to write every level, so it may run only if each one has a pointer.
    if (locked == levels) {
        Coord2u destPos = {x0, y0};
        Coord2u destDims = {texture->m_width, texture->m_height};
        Rect2u source = {x0, y0, x1, y1};
        DdiTextureBltRect(texture->m_textureId, bits, texture->m_format, pitches, destPos, destDims, source,
                          levels);
    }
    // Only the levels that were locked are unlocked, so a lock that fails halfway leaves none
    // behind.
    for (unsigned level = 0; level < locked; ++level)
        d3dTexture->UnlockRect(level);
    // Given in texels of level 0; Direct3D derives the matching area of the smaller levels from
    // it.
    RECT dirty = {(LONG)x0, (LONG)y0, (LONG)x1, (LONG)y1};
    d3dTexture->AddDirtyRect(&dirty);
}

// The record is a bit set of texture ids. Each set bit creates its copy if needed and counts it as
// used in this frame. An id whose copy cannot be made is passed over without failing the record.
int Dx9TextureMarkUsed(Dx9Context* context, const GrDdiCmdUsedIds* record) {
    // The number of words that really fit in the record, worked out without underflow when the
    // size is less than the header. The count in the record is checked against it before any word
    // is read.
    unsigned room = record->hdr.size >= sizeof(GrDdiCmdUsedIds)
                        ? (record->hdr.size - (unsigned)sizeof(GrDdiCmdUsedIds)) / 4
                        : 0;
    unsigned count = record->count;
    if (count > room) {
        LogMsg(2, "Used-texture record of %u words holds only %u\n", count, room);
        return DDI_ERR_FAILED;
    }
    if (count && !GrowArray(context, count * 32))
        return DDI_ERR_FAILED;
    const uint32_t* words = record->Words();
    for (unsigned w = 0; w < count; ++w) {
        uint32_t word = words[w];
        for (unsigned b = 32; b-- > 0;) {
            if (!(word & (1u << b)))
                continue;
            // Bit 5 of word 2 is texture 69.
            Dx9Texture* texture = GetOrCreate(context, w * 32 + b);
            if (texture)
                Touch(context, texture);
        }
    }
    return DDI_OK;
}

// Brings the samplers to the given ids in two passes: the first clears those this draw leaves
// empty, the second binds those that differ. Samplers beyond samplerCount are cleared too, so
// nothing of an earlier draw stays bound.
void Dx9TextureBind(Dx9Context* context, unsigned samplerCount, const unsigned* textureIds, float priority) {
    if (samplerCount > SHADER_MAX_STAGES) {
        AssertFail("samplerCount <= SHADER_MAX_STAGES", __FILE__, __LINE__);
        samplerCount = SHADER_MAX_STAGES;
    }
    IDirect3DDevice9* device = context->device;
    // New slots start as empty, so the comparisons below never read an entry that was not set.
    while (context->samplerCount < samplerCount)
        context->samplerIds[context->samplerCount++] = DDI_INVALID_ID;
    for (unsigned i = context->samplerCount; i-- > 0;) {
        // A slot that is to get another texture also counts as kept: the second pass replaces it
        // directly, without setting null in between.
        bool keep = i < samplerCount && textureIds[i] != DDI_INVALID_ID;
        if (!keep && context->samplerIds[i] != DDI_INVALID_ID) {
            context->samplerIds[i] = DDI_INVALID_ID;
            if (device)
                device->SetTexture(i, nullptr);
        }
    }
    for (unsigned i = samplerCount; i-- > 0;) {
        unsigned id = textureIds[i];
        if (id == DDI_INVALID_ID || id == context->samplerIds[i])
            continue;
        Dx9Texture* texture = GetOrCreate(context, id);
        if (!texture)
            continue;
        // The first binding in a frame replaces the priority of earlier frames, later ones can
        // only lower it. Draws at 5, 2 and 7 leave 2, the most important use. This must come
        // before Touch, which sets m_lastFrame to this frame.
        if (texture->m_lastFrame != context->frameCounter || priority < texture->m_priority)
            texture->m_priority = priority;
        Touch(context, texture);
        context->samplerIds[i] = id;
        if (device) {
            HRESULT hr = device->SetTexture(i, texture->m_texture);
            if (FAILED(hr))
                LogFailure(hr, "SetTexture", __LINE__);
        }
    }
}

// Sets the count to zero as well, so the next Dx9TextureBind starts from empty slots.
void Dx9TextureUnbindAll(Dx9Context* context) {
    for (unsigned i = 0; i < context->samplerCount; ++i) {
        if (context->samplerIds[i] != DDI_INVALID_ID && context->device)
            context->device->SetTexture(i, nullptr);
        context->samplerIds[i] = DDI_INVALID_ID;
    }
    context->samplerCount = 0;
}

// On success the caller owns one reference to the surface and must release it; on failure the
// surface is null. A render target in the default pool cannot be locked, so a system copy is read
// back into a staging texture. Other textures hand out their own level 0 even when a copy is asked
// for.
int Dx9TextureGetSurface(Dx9Context* context, unsigned textureId, bool wantSystemCopy, bool requireRenderTarget,
                         unsigned* format, unsigned dims[2], IDirect3DSurface9** surface) {
    *surface = nullptr;
    Dx9Texture* texture = GetOrCreate(context, textureId);
    if (!texture)
        return DDI_ERR_OUT_OF_VIDEO_MEMORY;
    *format = texture->m_format;
    dims[0] = texture->m_width;
    dims[1] = texture->m_height;
    bool renderTarget = (texture->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    if (requireRenderTarget && !renderTarget)
        return DDI_ERR_UNAVAILABLE;
    // The cast below is valid only for a 2D copy, and m_texture is null after a failed creation or
    // a device loss.
    if (!texture->m_texture || texture->m_type != DDI_TEXTURE_2D)
        return DDI_ERR_OUT_OF_VIDEO_MEMORY;
    IDirect3DTexture9* d3dTexture = static_cast<IDirect3DTexture9*>(texture->m_texture);
    IDirect3DSurface9* level0 = nullptr;
    HRESULT hr = d3dTexture->GetSurfaceLevel(0, &level0);
    if (FAILED(hr) || !level0)
        return DDI_ERR_OUT_OF_VIDEO_MEMORY;
    if (!wantSystemCopy || !renderTarget) {
        *surface = level0;
        return DDI_OK;
    }
    // Made at the first read-back and kept for the next. GetRenderTargetData needs a system-memory
    // surface of the same size and format. The table lookup is valid because a copy that is still
    // a render target has a real format.
    if (!texture->m_bufferStaging) {
        hr = context->device->CreateTexture(texture->m_width, texture->m_height, 1, 0,
                                            FORMAT_MAP[texture->m_format], D3DPOOL_SYSTEMMEM,
                                            &texture->m_bufferStaging, nullptr);
        if (FAILED(hr)) {
            texture->m_bufferStaging = nullptr;
            level0->Release();
            LogFailure(hr, "Staging CreateTexture", __LINE__);
            return DDI_ERR_OUT_OF_VIDEO_MEMORY;
        }
    }
    IDirect3DSurface9* staging = nullptr;
    hr = texture->m_bufferStaging->GetSurfaceLevel(0, &staging);
    if (FAILED(hr) || !staging) {
        level0->Release();
        return DDI_ERR_OUT_OF_VIDEO_MEMORY;
    }
    // Level 0 is needed only as the source, so its reference goes back whether the read succeeds
    // or not.
    hr = context->device->GetRenderTargetData(level0, staging);
    level0->Release();
    if (FAILED(hr)) {
        staging->Release();
        // Every failure answers an error: a caller given no surface and
        // success would read nothing and report the read as done.
        return SurfaceResultOf(context, hr);
    }
    *surface = staging;
    return DDI_OK;
}

bool Dx9TextureGetDims(Dx9Context* context, unsigned textureId, unsigned dims[2]) {
    Dx9Texture* texture = Dx9TextureGet(context, textureId);
    if (!texture) {
        dims[0] = dims[1] = 0;
        return false;
    }
    dims[0] = texture->m_width;
    dims[1] = texture->m_height;
    return true;
}

void Dx9TextureSetBaseLod(Dx9Context* context, unsigned setting) {
    if (setting == context->texBaseLod)
        return;
    // Must be set before the walk, since BaseLodFor and the counting in SetLod both read it.
    context->texBaseLod = setting;
    if (!context->devLost) {
        for (Dx9Texture* texture = context->texHead; texture; texture = texture->m_next)
            SetLod(texture, BaseLodFor(context, texture));
    }
    context->texReducedCount = 0;
}

namespace {

// Only textures used in this frame count toward its total, so changing any other would not bring
// that total down. Those without mipmaps have no smaller level to fall back on.
bool Candidate(const Dx9Context* context, const Dx9Texture* texture) {
    return texture->m_lastFrame == context->frameCounter && texture->m_pool == D3DPOOL_MANAGED &&
           texture->m_texture && !(texture->m_flags & (GR_TEXTURE_FULL_DETAIL | GR_TEXTURE_NO_MIPMAPS));
}

// Sorts the finest LOD first, so that loss is spread over the textures before one is lowered
// twice; among equals the larger priority value, the less important texture, goes first.
int CompareForRaise(const void* a, const void* b) {
    const Dx9Texture* x = *static_cast<Dx9Texture* const*>(a);
    const Dx9Texture* y = *static_cast<Dx9Texture* const*>(b);
    if (x->m_lod != y->m_lod)
        return x->m_lod < y->m_lod ? -1 : 1;
    if (x->m_priority != y->m_priority)
        return x->m_priority > y->m_priority ? -1 : 1;
    return 0;
}

// The exact reverse: the most reduced texture comes first, and among equals the most important
// one.
int CompareForRestore(const void* a, const void* b) {
    return CompareForRaise(b, a);
}

// Render targets come first because they need default-pool memory before managed textures take it
// up. High-priority textures follow, then larger before smaller ones. The id settles ties, so the
// order does not depend on qsort, which is not stable.
int CompareForRecreate(const void* a, const void* b) {
    const Dx9Texture* x = *static_cast<Dx9Texture* const*>(a);
    const Dx9Texture* y = *static_cast<Dx9Texture* const*>(b);
    unsigned xr = x->m_flags & DDI_TEXTURE_RENDER_TARGET, yr = y->m_flags & DDI_TEXTURE_RENDER_TARGET;
    if (xr != yr)
        return xr ? -1 : 1;
    unsigned xp = x->m_flags & GR_TEXTURE_HIGH_PRIORITY, yp = y->m_flags & GR_TEXTURE_HIGH_PRIORITY;
    if (xp != yp)
        return xp ? -1 : 1;
    if (x->m_memorySize != y->m_memorySize)
        return x->m_memorySize > y->m_memorySize ? -1 : 1;
    return x->m_textureId < y->m_textureId ? -1 : x->m_textureId > y->m_textureId;
}

// The textures of the list that pass the filter, in an array the caller
// frees.
Dx9Texture** Collect(Dx9Context* context, bool (*filter)(const Dx9Context*, const Dx9Texture*), unsigned* count) {
    // Counts first and fills second, so the array has the exact size. Null with a count of 0 means
    // no match or no memory, and the callers' loops then do nothing. As a snapshot it stays usable
    // while Dx9TextureRecreate destroys and appends copies.
    unsigned total = 0;
    for (Dx9Texture* texture = context->texHead; texture; texture = texture->m_next)
        total += filter(context, texture) ? 1 : 0;
    *count = 0;
    if (!total)
        return nullptr;
    Dx9Texture** list = static_cast<Dx9Texture**>(malloc(total * sizeof(Dx9Texture*)));
    if (!list)
        return nullptr;
    for (Dx9Texture* texture = context->texHead; texture; texture = texture->m_next)
        if (filter(context, texture))
            list[(*count)++] = texture;
    return list;
}

bool RaiseCandidate(const Dx9Context* context, const Dx9Texture* texture) {
    // One more level must exist: with 5 levels LOD 3 may still go to 4, and LOD 4 is the end.
    return Candidate(context, texture) && texture->m_lod + 1 < texture->m_levels;
}

bool RestoreCandidate(const Dx9Context* context, const Dx9Texture* texture) {
    return Candidate(context, texture) && texture->m_lod > context->texBaseLod;
}

bool Released(const Dx9Context*, const Dx9Texture* texture) {
    return !texture->m_texture;
}

}  // namespace

// Meant to run once for each frame, after its textures were touched, as it takes the frame's sum
// and sets it back to zero. A frame either raises or restores LODs, never both.
void Dx9TextureManageMemory(Dx9Context* context, unsigned otherBytes) {
    uint64_t budget = context->textureBudget;
    uint64_t total = (uint64_t)context->texFrameBytes + otherBytes;
    context->texFrameBytes = 0;
    // A zero budget turns management off. If other resources take seven eighths or more, such as
    // 56 of 64 MiB, lowering textures could not help enough, and nothing is done.
    if (!budget || (uint64_t)otherBytes * 8 >= budget * 7)
        return;
    if (total > budget) {
        // Set in every frame over budget, even if no texture can be lowered, so the quiet time
        // starts again each time.
        context->texLastReduction = context->frameCounter;
        unsigned count = 0;
        Dx9Texture** list = Collect(context, RaiseCandidate, &count);
        qsort(list, count, sizeof(Dx9Texture*), CompareForRaise);
        unsigned raised = 0;
        for (unsigned i = 0; i < count && total > budget && raised < RAISES_PER_FRAME; ++i) {
            unsigned before = list[i]->m_memorySize;
            if (!SetLod(list[i], list[i]->m_lod + 1))
                continue;
            // Keeps the total current without a new sum. Raising a 256 x 256 mipmapped 32-bit
            // texture from LOD 0 to 1 saves 262144 bytes, and the loop stops as soon as the total
            // fits.
            total = total - before + list[i]->m_memorySize;
            ++raised;
        }
        free(list);
        return;
    }
    // After a reduction in frame 1000 the first restore can come in frame 1601. The headroom test
    // here spares the sort when even an unchanged total leaves too little room.
    if (!context->texReducedCount || context->frameCounter - context->texLastReduction < RESTORE_QUIET_FRAMES ||
        total + RESTORE_HEADROOM >= budget)
        return;
    unsigned count = 0;
    Dx9Texture** list = Collect(context, RestoreCandidate, &count);
    qsort(list, count, sizeof(Dx9Texture*), CompareForRestore);
    for (unsigned i = 0; i < count; ++i) {
        // The size is tried on a copy of the record, so the real texture and its device LOD stay
        // untouched unless the result fits.
        Dx9Texture probe = *list[i];
        probe.m_lod -= 1;
        ComputeMemorySize(&probe);
        // With a budget of 100 MiB and a total of 98 MiB, a texture that grows by 0.25 MiB gives
        // 99.25 MiB with the headroom and is restored. One that does not fit is passed over for
        // the next in order.
        if (total + probe.m_memorySize - list[i]->m_memorySize + RESTORE_HEADROOM < budget) {
            SetLod(list[i], list[i]->m_lod - 1);
            break;
        }
    }
    free(list);
}

// Prepares for a reset, so the order matters: unbind, put the back buffer in place of the target,
// and only then release the default-pool copies. The copies stay in the table with a null texture,
// which is how Dx9TextureRecreate finds them.
void Dx9TextureDeviceLost(Dx9Context* context) {
    // The device holds references to what is bound and to the target; a
    // reset fails while any default-pool resource lives.
    if (context->device) {
        for (unsigned i = 0; i < context->samplerCount; ++i)
            if (context->samplerIds[i] != DDI_INVALID_ID)
                context->device->SetTexture(i, nullptr);
        if (context->devRenderTarget != DDI_INVALID_ID) {
            // GetBackBuffer adds a reference, which is released here, as the back buffer too must
            // be free for the reset. devRenderTarget is not changed, so the target can be set
            // again later.
            IDirect3DSurface9* backBuffer = nullptr;
            if (SUCCEEDED(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
                backBuffer) {
                context->device->SetRenderTarget(0, backBuffer);
                backBuffer->Release();
            }
        }
    }
    for (unsigned i = 0; i < context->samplerCount; ++i)
        context->samplerIds[i] = DDI_INVALID_ID;
    context->samplerCount = 0;
    for (Dx9Texture* texture = context->texHead; texture; texture = texture->m_next) {
        if (texture->m_pool == D3DPOOL_DEFAULT)
            ReleaseInterfaces(texture);
    }
}

// Samplers are cleared first so that the device lets go of the textures. Destroy takes the head
// off the list, which moves the loop on, and it needs the table, so the table is freed last.
void Dx9TextureDestroyAll(Dx9Context* context) {
    Dx9TextureUnbindAll(context);
    while (context->texHead)
        Destroy(context->texHead);
    free(context->texArray);
    context->texArray = nullptr;
    context->texArrayCount = 0;
    context->texReducedCount = 0;
}

// Runs after a successful reset. The formats are probed again first, since the display mode or
// depth format may have changed and the new copies choose from those masks.
void Dx9TextureRecreate(Dx9Context* context) {
    Dx9TextureProbeFormats(context);
    unsigned count = 0;
    Dx9Texture** list = Collect(context, Released, &count);
    qsort(list, count, sizeof(Dx9Texture*), CompareForRecreate);
    // Each copy is destroyed and made again under its id, in that order.
    for (unsigned i = 0; i < count; ++i) {
        // Destroy frees the copy, so the id is read beforehand.
        unsigned id = list[i]->m_textureId;
        Destroy(list[i]);
        Dx9TextureCreate(context, id);
    }
    free(list);
    // The render target is set last, when its copy exists again under the same id. A failure is
    // logged and does not stop the recovery.
    if (context->devRenderTarget != DDI_INVALID_ID && context->device && !context->devLost) {
        int result = Dx9SetRenderTarget(context, context->devRenderTarget, context->rtUseDepth != 0);
        if (result != DDI_OK)
            LogMsg(2, "Render target %u not restored after the reset (%d)\n", context->devRenderTarget, result);
    }
}
