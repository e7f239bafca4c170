// Direct3D 9 back end: the device copies of the renderer's textures and
// render targets (see dx9tex.cpp).
#pragma once
#include <windows.h>
#include <d3d9.h>

#include "engine/gr/grddi.h"

struct Dx9Context;

enum : unsigned { SHADER_MAX_STAGES = 8 };

// The device copy of one texture id on one device context.  Ordinary
// textures live in the managed pool; render targets in the default pool,
// which a device loss empties.
struct Dx9Texture {
    IDirect3DBaseTexture9* m_texture;        // 2-D or cube; null after a loss
    IDirect3DTexture9* m_bufferStaging;      // system-memory copy for read-back
    Dx9Context* m_context;
    float m_priority;                        // lowest priority bound in its last frame
    unsigned m_pool;                         // D3DPOOL_MANAGED or D3DPOOL_DEFAULT
    unsigned m_width, m_height;
    unsigned m_flags;                        // GR_TEXTURE_* and DDI_TEXTURE_*
    unsigned m_format;                       // GR format chosen, GR_FORMATS when none
    unsigned m_bitsPerPixel;
    unsigned m_lastFrame;                    // frame of its last use
    unsigned m_levels;
    unsigned m_lod;                          // top levels the device skips
    unsigned m_textureId;
    unsigned m_type;                         // DDI_TEXTURE_2D or DDI_TEXTURE_CUBE
    unsigned m_memorySize;                   // estimated bytes at the current LOD
    Dx9Texture* m_prev;                      // the context's list, least recently used first
    Dx9Texture* m_next;
};

void Dx9TextureProbeFormats(Dx9Context* context);
Dx9Texture* Dx9TextureCreate(Dx9Context* context, unsigned textureId);
void Dx9TextureRelease(Dx9Context* context, unsigned textureId);
void Dx9TextureUpdate(Dx9Context* context, const GrDdiCmdTextureUpdate* record);
int Dx9TextureMarkUsed(Dx9Context* context, const GrDdiCmdUsedIds* record);
void Dx9TextureBind(Dx9Context* context, unsigned samplerCount, const unsigned* textureIds, float priority);
void Dx9TextureUnbindAll(Dx9Context* context);
// The level-0 surface of a texture (with one reference), its GR format and
// dims.  Answers 0 with a surface, else 2 lost, 3 reset needed, 7 not a
// render target or not available, 8 no surface, 9 read-back failed.
int Dx9TextureGetSurface(Dx9Context* context, unsigned textureId, bool wantSystemCopy, bool requireRenderTarget,
                         unsigned* format, unsigned dims[2], IDirect3DSurface9** surface);
bool Dx9TextureGetDims(Dx9Context* context, unsigned textureId, unsigned dims[2]);
void Dx9TextureSetBaseLod(Dx9Context* context, unsigned setting);
void Dx9TextureManageMemory(Dx9Context* context, unsigned otherBytes);
void Dx9TextureDeviceLost(Dx9Context* context);
void Dx9TextureDestroyAll(Dx9Context* context);
void Dx9TextureRecreate(Dx9Context* context);
unsigned Dx9SurfaceGetBytes(const D3DSURFACE_DESC& desc);
// The device copy of an id, null when there is none (tests).
Dx9Texture* Dx9TextureGet(Dx9Context* context, unsigned textureId);
// The Direct3D format of a GR format, D3DFMT_UNKNOWN when it has none.
D3DFORMAT Dx9TextureD3DFormat(unsigned grFormat);
